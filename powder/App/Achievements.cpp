/*
 * Passes achievement calls on to the current game's player profile, checking the manager before
 * its profile so that either may be null.
 */
#include "powder/App/Achievements.h"

#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"

void AwardAchievementOnce(int nIndex)
{
    if (gGlobalGameManager && gGlobalGameManager->m_pUserInformation)
        gGlobalGameManager->m_pUserInformation->AwardAchievementOnce(nIndex);
}

void ResetAchievementFlags()
{
    if (gGlobalGameManager && gGlobalGameManager->m_pUserInformation)
        gGlobalGameManager->m_pUserInformation->ResetAchievementFlags();
}
