#include "platform/steam/CallbackDispatch.h"
#include "platform/steam/LocalService.h"
#include "platform/steam/SteamCallbacks.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{

std::int64_t SecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool CLocalService::RequestCurrentStats()
{
    const EOnlineFailure failure = FailureOf("requeststats");
    if (!m_bLoggedOn || failure == EOnlineFailure::NoCall)
        return false;
    if (failure == EOnlineFailure::NeverDelivered)
        return true;
    UserStatsReceived_t received{};
    received.m_nGameID = kAppId;
    received.m_eResult = failure == EOnlineFailure::None ? k_EResultOK : k_EResultFail;
    received.m_steamIDUser = GetSteamID();
    GetCallbackDispatch().QueueCallback(received, m_Config.nLatency);
    return true;
}

SteamAPICall_t CLocalService::RequestUserStats(CSteamID steamIDUser)
{
    const EOnlineFailure failure = FailureOf("userstats");
    if (!m_bLoggedOn || failure == EOnlineFailure::NoCall)
        return k_uAPICallInvalid;
    CCallbackDispatch& dispatch = GetCallbackDispatch();
    const SteamAPICall_t call = dispatch.NewCall();
    if (failure == EOnlineFailure::NeverDelivered)
        return call;
    UserStatsReceived_t received{};
    received.m_nGameID = kAppId;
    received.m_steamIDUser = steamIDUser;
    received.m_eResult =
        failure == EOnlineFailure::BadResult || !KnownAccount(steamIDUser) ? k_EResultFail : k_EResultOK;
    dispatch.QueueCallResult(call, received, failure == EOnlineFailure::IOFailure, m_Config.nLatency);
    return call;
}

bool CLocalService::IsValidAchievementName(const char* pchName) const
{
    return pchName && *pchName && std::strlen(pchName) <= kMaxAchievementName;
}

bool CLocalService::ChangeAchievement(const char* pchName, bool bAchieved)
{
    if (!m_bLoggedOn || !IsValidAchievementName(pchName))
        return false;
    const std::string name = pchName;
    auto pending = std::find_if(m_PendingAchievements.begin(), m_PendingAchievements.end(),
                                [&name](const auto& change) { return change.first == name; });
    if (pending != m_PendingAchievements.end())
        pending->second = bAchieved;
    else
        m_PendingAchievements.emplace_back(name, bAchieved);
    return true;
}

bool CLocalService::SetAchievement(const char* pchName)
{
    return ChangeAchievement(pchName, true);
}

bool CLocalService::ClearAchievement(const char* pchName)
{
    return ChangeAchievement(pchName, false);
}

bool CLocalService::GetAchievement(const char* pchName, bool* pbAchieved)
{
    if (!IsValidAchievementName(pchName) || !pbAchieved)
        return false;
    const std::string name = pchName;
    const auto pending = std::find_if(m_PendingAchievements.begin(), m_PendingAchievements.end(),
                                      [&name](const auto& change) { return change.first == name; });
    *pbAchieved =
        pending != m_PendingAchievements.end() ? pending->second : m_Store.IsAchieved(m_User.accountId, name);
    return true;
}

bool CLocalService::GetUserAchievement(CSteamID steamIDUser, const char* pchName, bool* pbAchieved)
{
    if (steamIDUser == GetSteamID())
        return GetAchievement(pchName, pbAchieved);
    const std::uint32_t account = KnownAccount(steamIDUser);
    if (!account || !IsValidAchievementName(pchName) || !pbAchieved)
        return false;
    *pbAchieved = m_Store.IsAchieved(account, pchName);
    return true;
}

// The changes go to the database in one transaction; UserStatsStored_t reports the outcome, and
// UserAchievementStored_t each unlock.
bool CLocalService::StoreStats()
{
    const EOnlineFailure failure = FailureOf("storestats");
    if (!m_bLoggedOn || failure == EOnlineFailure::NoCall || failure == EOnlineFailure::IOFailure)
        return false;
    const bool stored = failure == EOnlineFailure::BadResult ||
                        m_Store.StoreAchievements(m_User.accountId, m_PendingAchievements, SecondsNow());
    if (!stored)
        return false;
    CCallbackDispatch& dispatch = GetCallbackDispatch();
    if (failure == EOnlineFailure::None)
    {
        for (const auto& [name, achieved] : m_PendingAchievements)
        {
            if (!achieved)
                continue;
            UserAchievementStored_t unlocked{};
            unlocked.m_nGameID = kAppId;
            std::strncpy(unlocked.m_rgchAchievementName, name.c_str(),
                         sizeof unlocked.m_rgchAchievementName - 1);
            dispatch.QueueCallback(unlocked, m_Config.nLatency);
        }
    }
    if (failure != EOnlineFailure::BadResult)
        m_PendingAchievements.clear();
    if (failure != EOnlineFailure::NeverDelivered)
    {
        UserStatsStored_t done{};
        done.m_nGameID = kAppId;
        done.m_eResult = failure == EOnlineFailure::BadResult ? k_EResultFail : k_EResultOK;
        dispatch.QueueCallback(done, m_Config.nLatency);
    }
    return true;
}
