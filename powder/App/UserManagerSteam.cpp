/*
 * Connects the user manager interface to the Steam wrapper functions for start, stop,
 * achievements, presence and the local user's name. Update is the heartbeat: it pumps the service,
 * refreshes the cached overlay, logon and user state that the getters return, and retries stats
 * left over by a failed flush. Achievements are given by number and turned into service names
 * through gAchievementNames, where a null entry marks a number without a name.
 */
#include "powder/App/UserManagerSteam.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/MessageBoxManager.h"
#include "powder/Online/AchievementNames.h"
#include "powder/Online/SteamFunctions.h"

#include <cstring>

namespace
{

constexpr int kNameBufferSize = 64;
char gUserNameBuffer[kNameBufferSize] = {};

constexpr const char* kPresenceTexts[] = {"Idle", "In the Menus", "Watching Drobble TV", "Having a blast"};
constexpr int kLastPresence = 3;

const char* AchievementName(int nAchievement)
{
    return nAchievement >= 0 && nAchievement < kAchievementSlots ? gAchievementNames[nAchievement] : nullptr;
}

} // namespace

CSteamUserManager::CSteamUserManager()
{
    // The buffer belongs to the file, not to the object, so a name fetched earlier survives into a
    // newly made manager instead of being reset to the default.
    if (gUserNameBuffer[0] == '\0')
        std::strcpy(gUserNameBuffer, kDefaultUserName);
    m_pszUserName = gUserNameBuffer;
}

void CSteamUserManager::Initialize()
{
    SteamInitialize();
}

void CSteamUserManager::Shutdown()
{
    SteamShutdown();
}

void CSteamUserManager::Update()
{
    GetMessageBoxMgr()->Update();
    m_bServiceOverlayActive = SteamIsOverlayActive();
    SteamUpdate();
    std::uint64_t qwId = 0;
    m_bLoggedOn = SteamGetLocalUser(&qwId);
    // The order of the tests matters: the countdown moves only when a flush left something and no
    // session is open. After a failed flush, the 60th such update tries again.
    if (m_bFlushLeftViews && !m_bStatsSessionOpen && --m_nUpdatesToFlushRetry <= 0)
        FlushStats();
    if (qwId == m_qwLocalUserId)
        return;
    m_qwLocalUserId = qwId;
    const char* pszName = SteamGetFriendName(qwId);
    CopyNameCut(gUserNameBuffer, kUserNameBytes + 1, pszName ? pszName : kDefaultUserName);
}

void CSteamUserManager::AwardAchievement(int nAchievement)
{
    const char* pszName = AchievementName(nAchievement);
    if (!pszName)
        return;
    DEBUG_LOG_AT("Awarding achievement '%s'", pszName);
    if (!SteamAwardAchievement(pszName))
        DEBUG_LOG_AT("Failed to award achievement '%s'", pszName);
}

void CSteamUserManager::ClearAllAchievements()
{
    for (const char* pszName : gAchievementNames)
    {
        if (!pszName)
            continue;
        DEBUG_LOG_AT("Clearing achievement '%s'", pszName);
        if (!SteamClearAchievement(pszName))
            DEBUG_LOG_AT("Failed to clear achievement '%s'", pszName);
    }
}

void CSteamUserManager::GetAchievementCounts(std::uint32_t* pAchieved, std::uint32_t* pTotal)
{
    std::uint32_t achieved = 0;
    std::uint32_t total = 0;
    for (const char* pszName : gAchievementNames)
    {
        // Numbers without a name count neither as achieved nor toward the total.
        if (!pszName)
            continue;
        ++total;
        achieved += SteamGetAchievement(pszName) ? 1 : 0;
    }
    if (pAchieved)
        *pAchieved = achieved;
    if (pTotal)
        *pTotal = total;
}

void CSteamUserManager::SetUserPresence(int nMode, int, int)
{
    // Clamps the index into the table: -1 shows "Idle" and 9 shows "Having a blast".
    const char* pszText = kPresenceTexts[nMode < 0 ? 0 : nMode > kLastPresence ? kLastPresence : nMode];
    DEBUG_LOG_AT("Rich Presence: %s", pszText);
    SteamSetRichPresence("status", pszText);
}
