// The score screens' star timeline: the stars appear one after another from m_fStarStart, the trophies
// won in the run flash after them, the commit and the first unlock check follow, and afterwards the
// star slots spin every 7 s and the earned stars twinkle at random.

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/BaseScoreMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Trophies/TrophyList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Turns one start time, m_fStarStart, into the score screen's whole schedule.
// UpdateStarsAndTrophies runs once a frame and does nothing until that time is set; it then steps
// the slot spin, the trophy flashes and the twinkle, and calls ShowStar for each earned star that
// has fallen due. Stars and flashes are timed on ScoreClock, while the spin and the twinkle run on
// timers of their own. The shown and flashed flags make each star and each trophy fire once,
// however often the update runs.
constexpr float kStarSpacing = 0.15f;
constexpr float kFirstFlashDelay = 0.7f;
constexpr float kFlashSpacing = 0.5f;
constexpr float kCommitAfterFlashes = 0.25f;
constexpr float kUnlockAfterFlashes = 0.35f;
constexpr float kTwinkleAfterStars = 1.3f;
constexpr float kSpinPeriod = 7.0f;
constexpr int kMasterShots = 20;
constexpr int kStarAchievement = 18;

// Eases with zero slope at both ends: 0 gives 0, 0.25 gives 0.156, 0.5 gives 0.5, 1 gives 1. It
// doesn't clamp, so the caller must pass 0 to 1.
float Smoothstep(float x)
{
    return x * x * (3.0f - 2.0f * x);
}

CGameTimer& ScoreClock()
{
    return gGameTimers[kTimerScoreMenu4];
}

const CGameLevelData* CurrentEvent()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
}

IUserInformation* Profile()
{
    return gGlobalGameManager ? gGlobalGameManager->GetUserInfo() : nullptr;
}

// The stars the run earns: 1, 2 or 3 (star 1 always).
int EarnedStars()
{
    IUserInformation* pProfile = Profile();
    if (!pProfile)
        return 1;
    int nStar2 = 0;
    int nStar3 = 0;
    pProfile->EvaluateLevelStars(&nStar2, &nStar3);
    // Star 3 counts only on top of star 2: flags 0 and 1 give 1 star, not 2, so the shown stars
    // never leave a gap.
    return 1 + (nStar2 ? 1 : 0) + (nStar2 && nStar3 ? 1 : 0);
}

} // namespace

void CBaseScoreMenu::UpdateStarsAndTrophies()
{
    if (m_fStarStart == kScoreTimeUnset)
        return;
    const int nStars = EarnedStars();
    UpdateSlotSpin();
    UpdateTrophyFlashes();
    UpdateTwinkle(nStars);
    for (int d = 0; d < nStars; ++d)
    {
        // The stars fall due at 0, 0.15 and 0.30 s after the start; after a long frame several may
        // appear in one call, still in order.
        if (!m_abStarShown[d] && ScoreClock().HasPassed(m_fStarStart + kStarSpacing * static_cast<float>(d)))
            ShowStar(d, nStars);
    }
}

void CBaseScoreMenu::UpdateSlotSpin()
{
    CGameTimer& spin = gGameTimers[kTimerScoreMenu1];
    if (!spin.IsStarted())
        return;
    const float fElapsed = spin.GetElapsedTime();
    for (int i = 0; i < m_StatSlots.GetSize(); ++i)
    {
        CGUILayer* pSlot = m_StatSlots[i];
        if (!pSlot || pSlot->m_bFading || pSlot->m_bAnimating)
            continue;
        // Each slot starts 0.1 s after the one before it and takes 2 s for its turn, so slot 5
        // ends at 2.5 s, well before the timer restarts at 7 s.
        const float c = std::clamp(fElapsed - 0.1f * static_cast<float>(i), 0.0f, 2.0f) / 2.0f;
        // The doubled easing softens the start and stop further; the turn ends on a full circle,
        // where the slot points as it did at first.
        const float fAngle = 2.0f * std::numbers::pi_v<float> * Smoothstep(Smoothstep(c));
        pSlot->m_vTurn[0] = std::cos(fAngle);
        pSlot->m_vTurn[1] = -std::sin(fAngle);
        if (CTextObject* pObject = pSlot->GetRenderObject())
        {
            const D3DXVECTOR3 vDirection(pSlot->m_vTurn[0], pSlot->m_vTurn[1], 0.0f);
            pObject->SetPosition(pSlot->m_vPosition, &vDirection);
        }
    }
    if (fElapsed >= kSpinPeriod)
        spin.Start(0.0f, 1);
}

void CBaseScoreMenu::UpdateTrophyFlashes()
{
    const CTrophyList* pTrophies = gGlobalGameManager ? gGlobalGameManager->m_pTrophyList : nullptr;
    float b = m_fStarStart + kFirstFlashDelay;
    float afFlash[CGameLevelData::kTrophySlots] = {};
    int abWon[CGameLevelData::kTrophySlots] = {};
    for (int i = 0; i < CGameLevelData::kTrophySlots; ++i)
    {
        abWon[i] = pTrophies && pTrophies->IsTrophyAchieved(i);
        if (!abWon[i])
            continue;
        // Only won trophies take up time: with slots 1 and 3 won, they flash at 0.7 and 1.2 s
        // after the star start and b ends at 1.7.
        afFlash[i] = b;
        b += kFlashSpacing;
    }
    // Set once, so later frames don't move the two times. In the same example the commit falls at
    // 1.95 s and the unlock check at 2.05 s; with no trophy won, at 0.95 and 1.05 s.
    if (m_fCommitTime == kScoreTimeUnset)
    {
        m_fCommitTime = b + kCommitAfterFlashes;
        m_fUnlockTime = b + kUnlockAfterFlashes;
    }
    for (int i = 0; i < CGameLevelData::kTrophySlots; ++i)
    {
        if (abWon[i] && !m_abTrophyFlashed[i] && ScoreClock().HasPassed(afFlash[i]))
        {
            m_abTrophyFlashed[i] = 1;
            AddTrophyFlash(i);
        }
    }
}

void CBaseScoreMenu::UpdateTwinkle(int nStars)
{
    CGameTimer& twinkle = gGameTimers[kTimerScoreMenu2];
    if (ScoreClock().GetElapsedTime() > m_fStarStart + kTwinkleAfterStars &&
        (!twinkle.IsStarted() || twinkle.IsExpired()))
        twinkle.Start(4.5f + 3.0f * DCR_GetRandomUnit(), 1);
    if (!twinkle.IsStarted())
        return;
    for (int d = 0; d < nStars; ++d)
    {
        // The stars go in turn at 3.0, 3.25 and 3.5 s of the twinkle timer.
        if (m_pStarLayers[d] && twinkle.HasPassed(3.0f + 0.25f * static_cast<float>(d)))
        {
            m_pStarLayers[d]->PlayVideoSegment(0, 0);
            m_pStarLayers[d]->PlayToNextMarker(0);
        }
    }
}

void CBaseScoreMenu::ShowStar(int nStar, int nStars)
{
    m_abStarShown[nStar] = 1;
    // The first star also plays one sound chosen by the total the run will reach; sound 154
    // accompanies every star.
    if (nStar == 0)
        PlaySceneSound(nStars == 3 ? 153 : nStars == 2 ? 152 : 151, 1.0f, 1.0f);
    PlaySceneSound(154, 1.0f, 1.0f);
    if (CGUILayer* pStar = m_pStarLayers[nStar])
    {
        pStar->Show();
        pStar->PlayVideo(0, 0);
        pStar->SetVideoSegmentEnd(0, 0);
    }
    IUserInformation* pProfile = Profile();
    CUserLevelPerformance* pRecord = pProfile ? pProfile->GetCurrentLevelRecord() : nullptr;
    if (pRecord)
    {
        // The run's star must be written before MergeLevelStars is called, so that the merge can
        // take it in.
        int* apRunStar[kScoreStarCount] = {&pRecord->RunStar1, &pRecord->RunStar2, &pRecord->RunStar3};
        *apRunStar[nStar] = 1;
        pProfile->MergeLevelStars();
    }
    const CGameLevelData* pEvent = CurrentEvent();
    // A set pRecord implies a set pProfile. The target is raised to at least 0 before the cast, as
    // -1 would become 4294967295, a score no run could beat.
    if (nStar == 2 && pEvent && pEvent->m_nTargetType == kMasterShots && pEvent->m_nDifficulty >= 2 &&
        pRecord && pRecord->LastScore > static_cast<std::uint32_t>(std::max(0, pEvent->m_nScoreTarget[2])))
        pProfile->AwardAchievementOnce(kStarAchievement);
    // The indexes below reach 5, so the row is touched only at its full count; the record and the
    // achievement are already dealt with by then.
    if (m_StatSlots.GetSize() != kStatSlotCount)
        return;
    GameMenu* pMenu = GetGameMenu();
    CTextureHandle* pLit = pMenu ? pMenu->GetTexture(GUITEX_SMALL_GOLD_STAR) : nullptr;
    // The slots form groups of one, two and three: star 1 lights slot 0, star 2 slots 1 and 2,
    // star 3 slots 3 to 5.
    const int nFirst = nStar == 0 ? 0 : nStar == 1 ? 1 : 3;
    const int nLast = nStar == 0 ? 0 : nStar == 1 ? 2 : 5;
    for (int i = nFirst; i <= nLast; ++i)
    {
        m_StatSlots[i]->SetTexture(pLit);
        m_StatSlots[i]->Show();
    }
}
