/*
 * Times the score screen's stars against its move reveal. Open resets the clock and builds the
 * layers; the first Update starts the clock, and the star time is fixed once, after the reveal
 * ends.
 */
#include "powder/GUI/GenericScoreMenu.h"

#include "powder/App/GameTimer.h"

#include <algorithm>

void CGenericScoreMenu::Open()
{
    // A fresh clock for this screen, and fresh idle timers for the reveal's companions.
    for (int nTimer : {kTimerScoreMenu4, kTimerScoreMenuAnimation1, kTimerScoreMenuAnimation2})
        ResetAt(gGameTimers, nTimer);
    CBaseScoreMenu::Open();
    CreateStars();
    CreateTrophyRow();
    CreateMoveRevealLayers();
    ShowScreenLayers();
    Hide();
}

int CGenericScoreMenu::Update()
{
    CGameTimer& clock = gGameTimers[kTimerScoreMenu4];
    if (!clock.IsStarted())
    {
        clock.Start(0.0f, 1);
        clock.UpdateElapsed();
        m_fRevealStart = kRevealStart;
    }
    const int bRevealing = UpdateMoveReveal();
    if (!bRevealing && m_fStarStart == kScoreTimeUnset)
    {
        // With no moves the stars start at 0.5. A reveal ending at 1.0 gives 1.2; one ending at
        // 0.25 gives 0.45, raised to 0.5.
        const float fRevealEnd = m_ScoreMoves.IsEmpty() ? 0.0f : clock.GetElapsedTime() + kStarsAfterReveal;
        m_fStarStart = std::max(kStarTime, fRevealEnd);
    }
    UpdateStarsAndTrophies();
    return CBaseScoreMenu::Update();
}

CBaseMenu* MakeGenericScoreMenu(int)
{
    return new CGenericScoreMenu();
}
