#include "platform/steam/LocalService.h"

#include "platform/steam/CallbackDispatch.h"
#include "platform/steam/LocalServiceAccess.h"
#include "platform/steam/SteamAPI.h"

#include <cstring>
#include <memory>

namespace
{

// A plain pointer, never destroyed at exit: the game's own objects shut the service down from their
// destructors, which may run after this file's statics are gone.
CLocalService* gpService = nullptr;
std::string gProblem;

constexpr char kUnknownName[] = "[unknown]";

} // namespace

bool CLocalService::Start(const TLocalServiceConfig& config, std::string& error)
{
    m_Config = config;
    m_Config.nLatency = std::max(m_Config.nLatency, 1);
    if (!m_Store.Open(config.root, config.bInMemoryDatabase, error))
        return false;
    if (!m_Store.GetDamagedDatabase().empty())
        Warn("online.db was damaged: moved aside to " + m_Store.GetDamagedDatabase() + ", a new one made");
    std::optional<TOnlineUser> user = m_Store.FindUser(config.user);
    if (!user)
        user = m_Store.AddUser(config.user);
    if (!user)
    {
        error = "the account \"" + config.user + "\" cannot be made";
        return false;
    }
    m_User = *user;
    m_bLoggedOn = config.state == EOnlineState::Online;
    return true;
}

void CLocalService::Warn(const std::string& text)
{
    if (m_pWarningHook)
        m_pWarningHook(1, text.c_str());
    else
        m_Warnings.push_back(text);
}

void CLocalService::SetWarningMessageHook(SteamAPIWarningMessageHook_t pFunction)
{
    m_pWarningHook = pFunction;
    if (!pFunction)
        return;
    for (const std::string& warning : m_Warnings)
        pFunction(1, warning.c_str());
    m_Warnings.clear();
}

void CLocalService::ReportOverlay(bool bActive)
{
    GameOverlayActivated_t activated{};
    activated.m_bActive = bActive ? 1 : 0;
    GetCallbackDispatch().QueueCallback(activated, m_Config.nLatency);
}

EOnlineFailure CLocalService::FailureOf(const char* kind) const
{
    const auto found = m_Config.failures.find(kind);
    return found == m_Config.failures.end() ? EOnlineFailure::None : found->second;
}

std::uint32_t CLocalService::KnownAccount(CSteamID steamID)
{
    if ((steamID.ConvertToUint64() & ~0xFFFFFFFFull) != CSteamID::kIndividualPublicBase)
        return 0;
    return m_Store.FindUser(steamID.GetAccountID()) ? steamID.GetAccountID() : 0;
}

const char* CLocalService::GetFriendPersonaName(CSteamID steamIDFriend)
{
    const std::uint32_t account = KnownAccount(steamIDFriend);
    const std::optional<TOnlineUser> user = account ? m_Store.FindUser(account) : std::nullopt;
    m_strFriendName = user ? user->name : kUnknownName;
    return m_strFriendName.c_str();
}

int CLocalService::GetFriendCount(int iFriendFlags)
{
    if ((iFriendFlags & k_EFriendFlagImmediate) == 0)
        return 0;
    return static_cast<int>(m_Store.ListFriends(m_User.accountId).size());
}

CSteamID CLocalService::GetFriendByIndex(int iFriend, int iFriendFlags)
{
    if ((iFriendFlags & k_EFriendFlagImmediate) == 0 || iFriend < 0)
        return CSteamID();
    const std::vector<std::uint32_t> friends = m_Store.ListFriends(m_User.accountId);
    return static_cast<std::size_t>(iFriend) < friends.size()
               ? CSteamID::FromAccountID(friends[static_cast<std::size_t>(iFriend)])
               : CSteamID();
}

bool CLocalService::SetRichPresence(const char* pchKey, const char* pchValue)
{
    if (!m_bLoggedOn || !pchKey || !*pchKey || std::strlen(pchKey) > kMaxPresenceKey ||
        FailureOf("presence") != EOnlineFailure::None)
        return false;
    const std::string value = pchValue ? pchValue : "";
    return value.size() <= kMaxPresenceValue && m_Store.SetPresence(m_User.accountId, pchKey, value);
}

const char* CLocalService::GetFriendRichPresence(CSteamID steamIDFriend, const char* pchKey)
{
    const std::uint32_t account = KnownAccount(steamIDFriend);
    m_strPresence = account && pchKey ? m_Store.GetPresence(account, pchKey) : std::string();
    return m_strPresence.c_str();
}

void CLocalService::ActivateGameOverlay(const char*)
{
    ReportOverlay(true);
    // Closed again one latency later.
    GameOverlayActivated_t closed{};
    GetCallbackDispatch().QueueCallback(closed, m_Config.nLatency + 1);
}

bool SteamAPI_Init()
{
    if (gpService)
        return true;
    gProblem.clear();
    TLocalServiceConfig config;
    if (!GetLocalServiceConfig(config, gProblem))
        return false;
    if (config.state == EOnlineState::Offline)
    {
        gProblem = "the online service is offline (RE_ONLINE_STATE)";
        return false;
    }
    auto service = std::make_unique<CLocalService>();
    if (!service->Start(config, gProblem))
        return false;
    gpService = service.release();
    return true;
}

void SteamAPI_Shutdown()
{
    GetCallbackDispatch().DropQueued();
    delete gpService;
    gpService = nullptr;
}

void SteamAPI_RunCallbacks()
{
    if (gpService)
        GetCallbackDispatch().Pump();
}

CLocalService* GetLocalService()
{
    return gpService;
}

ISteamClient* SteamClient()
{
    return gpService;
}

ISteamUser* SteamUser()
{
    return gpService;
}

ISteamFriends* SteamFriends()
{
    return gpService;
}

ISteamUtils* SteamUtils()
{
    return gpService;
}

ISteamUserStats* SteamUserStats()
{
    return gpService;
}

ISteamRemoteStorage* SteamRemoteStorage()
{
    return gpService;
}

const std::string& GetLocalServiceProblem()
{
    return gProblem;
}

COnlineStore* GetRunningOnlineStore()
{
    return gpService ? &gpService->GetStore() : nullptr;
}

bool SetRunningOverlayActive(bool bActive)
{
    if (!gpService)
        return false;
    gpService->ReportOverlay(bActive);
    return true;
}

bool SetRunningOnlineFailure(const std::string& kind, EOnlineFailure mode)
{
    if (!gpService)
        return false;
    gpService->SetFailure(kind, mode);
    return true;
}

int GetQueuedOnlineResults()
{
    return GetCallbackDispatch().GetQueuedCount();
}
