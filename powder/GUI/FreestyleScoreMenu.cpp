/*
 * Fills the score panel with a score that grows as the moves are revealed. OpenOwnParts stores
 * whether the event is a Combo Rush, and Layout and Render both choose by that flag. The figures
 * come from the run's record on each draw, and a missing record shows as zero.
 */
#include "powder/GUI/FreestyleScoreMenu.h"

#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/MenuText.h"

namespace
{
constexpr float kComboRushValueScale = 0.85f;
constexpr float kComboRushLabelScale = 0.75f;
} // namespace

TScorePanelLayout CFreestyleScoreMenu::Layout() const
{
    const char* pszPanel = m_bComboRush ? "Score\\Score_Combo_Rush.bik" : "Score\\Score_FreeStyle.bik";
    return TScorePanelLayout{pszPanel, 475, 250, "Score\\Score_Drobble_Girls.bik", 800, 245, 340};
}

void CFreestyleScoreMenu::OpenOwnParts()
{
    m_bComboRush = CurrentEventType() == kComboRushType ? 1 : 0;
}

std::uint32_t CFreestyleScoreMenu::ShownScore() const
{
    const CUserLevelPerformance* pRecord = RunRecord();
    const std::uint64_t nLast = pRecord ? pRecord->LastScore : 0;
    const int nCount = MoveCount();
    const int nShown = ShownMoves();
    // With a score of 1000 and 3 moves, one shown move gives 333 and two give 666. The full score
    // is then returned undivided, so no rounding remains. The count test also prevents a division
    // by zero, and the product is formed in 64 bits so that it cannot overflow 32.
    if (nCount > 0 && nShown < nCount)
        return static_cast<std::uint32_t>(nLast * static_cast<std::uint64_t>(nShown) /
                                          static_cast<std::uint64_t>(nCount));
    return static_cast<std::uint32_t>(nLast);
}

void CFreestyleScoreMenu::Render(float fAlpha)
{
    DrawValue(NumberWithCommas(ShownScore()), 805, 125, fAlpha);
    DrawLabel(String("Views"), 805, 150, fAlpha);
    if (m_bComboRush)
        RenderComboRushCounts(fAlpha);
    else
    {
        DrawValue(NumberWithCommas(static_cast<std::uint64_t>(ShownMoves())), 475, 125, fAlpha);
        DrawLabel(String("Stunts"), 475, 150, fAlpha);
    }
    CBaseScoreMenu::Render(fAlpha);
}

void CFreestyleScoreMenu::RenderComboRushCounts(float fAlpha)
{
    const float fCount = DrawValue(NumberWithCommas(static_cast<std::uint64_t>(ShownMoves())), 420, 125,
                                   fAlpha, kComboRushValueScale, kMenuTextLeft);
    // The label follows the number's returned width with a gap of 10: a width of 60 puts it at
    // 490.
    DrawLabel(String("Stunts"), 430 + static_cast<int>(fCount), 125, fAlpha, kComboRushLabelScale,
              kMenuTextLeft);
    const float fBest =
        DrawLabel(String("Best Combo"), 395, 150, fAlpha, kComboRushLabelScale, kMenuTextLeft);
    const CUserLevelPerformance* pRecord = RunRecord();
    String combo;
    combo.Format("x%s", NumberWithCommas(pRecord ? pRecord->LastCombo : 0).c_str());
    DrawValue(combo, 405 + static_cast<int>(fBest), 150, fAlpha, kComboRushValueScale, kMenuTextLeft);
}
