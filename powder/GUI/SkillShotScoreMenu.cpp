/*
 * Gives the panel score screen its clips and icon place for these events, and draws the views and
 * the stunt count above what the base class draws. Both numbers follow how many moves have been
 * revealed so far.
 */
#include "powder/GUI/SkillShotScoreMenu.h"

#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Scoring/Stunt.h"

#include <algorithm>

TScorePanelLayout CSkillShotScoreMenu::Layout() const
{
    return TScorePanelLayout{
        "Score\\Score_Master_Shots.bik", 475, 233, "Score\\Score_Sensei.bik", 800, 230, 325};
}

void CSkillShotScoreMenu::OpenOwnParts()
{
    if (m_pIconLayer)
        m_pIconLayer->SetPixelCentre(838, 265, 0.6f);
}

std::uint32_t CSkillShotScoreMenu::ShownScore() const
{
    const int nShown = ShownMoves();
    // With 2 of 5 moves revealed, entry 2 is the next one and its score at that moment is shown. A
    // negative score becomes 0, since the cast to unsigned would make it huge.
    if (nShown < MoveCount() && nShown < m_Stunts.GetSize() && m_Stunts[nShown])
        return static_cast<std::uint32_t>(std::max(0, m_Stunts[nShown]->m_nScoreAtPerform));
    const CUserLevelPerformance* pRecord = RunRecord();
    return pRecord ? pRecord->LastScore : 0;
}

void CSkillShotScoreMenu::Render(float fAlpha)
{
    DrawValue(NumberWithCommas(ShownScore()), 805, 135, fAlpha);
    DrawLabel(String("Views"), 805, 160, fAlpha);
    DrawValue(NumberWithCommas(static_cast<std::uint64_t>(ShownMoves())), 475, 135, fAlpha);
    DrawLabel(String("Stunts"), 475, 160, fAlpha);
    CBaseScoreMenu::Render(fAlpha);
}
