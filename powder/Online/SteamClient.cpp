/*
 * Starts and stops the service, pumps it once per Update and answers the direct requests for
 * achievements, cloud files, user data and the overlay. Initialize sets m_bInitialized and Destroy
 * clears it; without a running service the queries answer 0, null or "!!" instead of failing
 * harder. Call results and the overlay callback arrive while Update runs SteamAPI_RunCallbacks, so
 * leaderboards and shared files advance only as long as Update keeps being called. Destroy drops
 * the calls in flight before it shuts the service down.
 */
#include "powder/Online/SteamClient.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceAccess.h"

CSteamClient gSteamClient;

namespace
{

// A free function, because the hook takes a plain function pointer. The first argument is dropped
// and a null text is logged as an empty one.
void LogServiceWarning(int, const char* pszText)
{
    DEBUG_LOG_AT("Steam warning: %s", pszText ? pszText : "");
}

} // namespace

CSteamClient::CSteamClient() : m_OverlayCallback(this, &CSteamClient::OnGameOverlayActivated) {}

CSteamClient::~CSteamClient()
{
    Destroy();
}

int CSteamClient::Initialize()
{
    // A repeated call succeeds without starting the service again, so one Destroy is enough to
    // stop it.
    if (m_bInitialized)
        return 1;
    DEBUG_LOG_AT("Initializing steam...");
    m_bInitialized = SteamAPI_Init() ? 1 : 0;
    // The warning hook needs a running service: nothing is installed when the start failed.
    if (!m_bInitialized)
    {
        DEBUG_LOG_AT("Steam API not available: %s", GetLocalServiceProblem().c_str());
        return 0;
    }
    if (ISteamClient* client = SteamClient())
        client->SetWarningMessageHook(LogServiceWarning);
    DEBUG_LOG_AT("Steam API initialized!");
    return m_bInitialized;
}

int CSteamClient::Destroy()
{
    // The destructor calls this too, so after an explicit Destroy the second call must do nothing.
    if (!m_bInitialized)
        return 0;
    m_bInitialized = 0;
    m_bOverlayActive = 0;
    // Before the shutdown, so that no call result stays registered with a service that has ended.
    ForgetCallsInFlight();
    DEBUG_LOG_AT("Shutting down steam");
    SteamAPI_Shutdown();
    return 1;
}

int CSteamClient::Update()
{
    if (!m_bInitialized)
        return 0;
    // Before the callbacks run, so that the share's result comes in as many pumps as any other call's.
    ShareCompressedUpload();
    SteamAPI_RunCallbacks();
    // After the callbacks: a find, upload or attach answered in this pump has freed its slot, and
    // the next one can start at once.
    UpdateLeaderboards();
    return 1;
}

// Nothing in flight will be answered: every slot is idle again, the boards are found anew and the
// transfers end without their completions.
void CSteamClient::ForgetCallsInFlight()
{
    m_FindResult.Cancel();
    m_UploadResult.Cancel();
    m_AttachResult.Cancel();
    m_DownloadResult.Cancel();
    m_ShareResult.Cancel();
    m_UGCDownloadResult.Cancel();
    m_DeleteResult.Cancel();
    m_PendingUpload = TUGCUpload{};
    // A compression still running is waited for here, and its result dropped.
    m_UploadCompression = {};
    m_PendingDownload = TUGCDownload{};
    m_PriorityLeaderboards.clear();
    m_bDownloadReady = false;
    // Scores and clips still waiting go with the records, and pointers from FindLeaderboard end
    // here. GrowLeaderboards builds new records from the catalogue at the next signed-on update.
    m_Leaderboards.clear();
}

void CSteamClient::OnGameOverlayActivated(GameOverlayActivated_t* pActivated)
{
    m_bOverlayActive = pActivated->m_bActive ? 1 : 0;
    DEBUG_LOG_AT("Steam overlay now %s", m_bOverlayActive ? "active" : "inactive");
}

int CSteamClient::AwardAchievement(const char* pszName)
{
    return StoreAchievement(pszName, true);
}

int CSteamClient::ClearAchievement(const char* pszName)
{
    return StoreAchievement(pszName, false);
}

// The change's own result is not looked at: the store says whether it reached the service.
int CSteamClient::StoreAchievement(const char* pszName, bool bUnlock)
{
    ISteamUserStats* stats = m_bInitialized ? SteamUserStats() : nullptr;
    if (!stats)
        return 0;
    if (bUnlock)
        stats->SetAchievement(pszName);
    else
        stats->ClearAchievement(pszName);
    if (!stats->StoreStats())
    {
        DEBUG_LOG_AT("StoreStats failed!%s", bUnlock ? "" : " (clear achievement)");
        return 0;
    }
    return 1;
}

int CSteamClient::GetAchievement(const char* pszName)
{
    ISteamUserStats* stats = m_bInitialized ? SteamUserStats() : nullptr;
    bool bAchieved = false;
    // The flag starts false and the query must succeed as well, so an unknown name reads as
    // locked.
    return stats && stats->GetAchievement(pszName, &bAchieved) && bAchieved ? 1 : 0;
}

int CSteamClient::ReadCloudFile(const char* pszName, CMemoryStream* pStream)
{
    ISteamRemoteStorage* storage = m_bInitialized ? SteamRemoteStorage() : nullptr;
    if (!storage || !pszName || !pStream)
        return 0;
    if (!storage->FileExists(pszName))
    {
        DEBUG_LOG_AT("File '%s' does not exist", pszName);
        return 0;
    }
    const std::int32_t size = storage->GetFileSize(pszName);
    // The size is signed: a negative one has to be refused before the cast below turns it into a
    // huge unsigned number. Exactly 16 MB still passes.
    if (size <= 0 || size > kMaxCloudFileSize)
    {
        DEBUG_LOG_AT("Bad file size '%s': %d", pszName, size);
        return 0;
    }
    DEBUG_LOG_AT("Reading '%s': %d bytes", pszName, size);
    if (!pStream->SetSize(static_cast<std::size_t>(size)))
        return 0;
    // A short read counts as a failure, and the stream is freed so that the caller cannot take a
    // partly filled buffer for the file.
    if (storage->FileRead(pszName, pStream->GetData(), size) != size)
    {
        DEBUG_LOG_AT("File read error!");
        pStream->Free();
        return 0;
    }
    pStream->SetPosition(0);
    return 1;
}

int CSteamClient::WriteCloudFile(const char* pszName, CMemoryStream* pStream)
{
    return WriteCloudFileAfterRenames(pszName, pStream, nullptr, 0);
}

int CSteamClient::WriteCloudFileAfterRenames(const char* pszName, CMemoryStream* pStream,
                                             const ISteamRemoteStorage::Rename_t* pRenames, int nRenames)
{
    ISteamRemoteStorage* storage = m_bInitialized ? SteamRemoteStorage() : nullptr;
    // The same limit as for reading, so a file written here can be read back; it also keeps the
    // size within int32 for the cast below.
    if (!storage || !pszName || !pStream || pStream->GetSize() == 0 || pStream->GetSize() > kMaxCloudFileSize)
        return 0;
    DEBUG_LOG_AT("Writing '%s': %d bytes", pszName, static_cast<int>(pStream->GetSize()));
    if (!storage->FileWriteAfterRenames(pszName, pStream->GetData(), static_cast<int32>(pStream->GetSize()),
                                        pRenames, nRenames))
    {
        DEBUG_LOG_AT("File write error!");
        return 0;
    }
    return 1;
}

int CSteamClient::GetLocalUser(std::uint64_t* pId)
{
    // Zeroed before the service is asked, so the caller does not keep an old id when there is no
    // user.
    if (pId)
        *pId = 0;
    ISteamUser* user = m_bInitialized ? SteamUser() : nullptr;
    if (!user)
        return 0;
    if (pId)
        *pId = user->GetSteamID().ConvertToUint64();
    return user->BLoggedOn() ? 1 : 0;
}

int CSteamClient::IsLoggedOn()
{
    ISteamUser* user = m_bInitialized ? SteamUser() : nullptr;
    return user && user->BLoggedOn() ? 1 : 0;
}

const char* CSteamClient::GetFriendName(std::uint64_t id)
{
    ISteamFriends* friends = m_bInitialized ? SteamFriends() : nullptr;
    return friends ? friends->GetFriendPersonaName(CSteamID(id)) : nullptr;
}

const char* CSteamClient::GetIPCountry()
{
    ISteamUtils* utils = m_bInitialized ? SteamUtils() : nullptr;
    return utils ? utils->GetIPCountry() : "!!";
}

int CSteamClient::SetRichPresence(const char* pszKey, const char* pszValue)
{
    ISteamFriends* friends = m_bInitialized ? SteamFriends() : nullptr;
    if (!friends)
        return 0;
    // The service's own answer is not passed on: the 1 below says only that the friends interface
    // was there.
    friends->SetRichPresence(pszKey, pszValue);
    return 1;
}

void CSteamClient::ShowAchievementsOverlay()
{
    if (ISteamFriends* friends = SteamFriends())
        friends->ActivateGameOverlay("Achievements");
}

void CSteamClient::IO_FAILED()
{
    DEBUG_LOG_AT("Network error!");
}
