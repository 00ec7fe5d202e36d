/*
 * Connects a headless level to the online service in two ways. CCommitObserver follows an attempt:
 * it prepares the manager before update 0, pumps the service before each update, and at the score
 * menu commits the results and waits for the uploads. WatchBoardClip reads a board row, downloads
 * its shared clip and replays it. Both need a COnlineSession that has been started, and because
 * answers arrive by pumping, their waits are loops bounded by kMostPumps. Report text collects in
 * `lines` for the caller to print.
 */
#include "PlayEventOnline.h"

#include "coreengine/Checksum/Crc32.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceAccess.h"
#include "powder/App/GameClipLink.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserInfo.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingAppServices.h"

#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{

// Pumps wait this long between them once the play is over (the service's answers come by pumps).
constexpr auto kPumpPause = std::chrono::milliseconds(2);
// With the 2 ms pause, a wait that uses all 5000 pumps sleeps for at least 10 seconds.
constexpr int kMostPumps = 5000;

std::string Format(const char* pszFormat, ...)
{
    char szText[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return szText;
}

// A front end that plays the event; the game manager owns it.
IGameMenu* NewPlayingMenu()
{
    auto* menu = new CRecordingGameMenu;
    menu->SetState(IGameMenu::kStatePlaying, 0);
    return menu;
}

// The profile's records of the event the manager plays.
void SelectPlayedEvent(CGameManager& manager)
{
    CUserInformation& profile = manager.m_UserInfo;
    profile.SelectTheme(manager.m_nCurrentTheme);
    profile.SelectStage(manager.m_nCurrentStage);
    profile.SelectLevel(manager.m_nCurrentEvent);
}

std::string Bytes(const CMemoryStream& stream)
{
    return Format("%u bytes, CRC-32 %08X", static_cast<unsigned>(stream.GetSize()),
                  static_cast<unsigned>(ComputeCRC32(stream.GetData(), stream.GetSize())));
}

LBInfo EventBoard(const CGameManager& manager)
{
    return FindLeaderboardInfo(manager.m_nCurrentTheme, manager.m_nCurrentStage, manager.m_nCurrentEvent);
}

} // namespace

COnlineSession::COnlineSession() = default;

// Undoes Start in reverse: the previous user manager goes back in before the service stops.
// m_Users is destroyed only after this body, when it is no longer the registered manager. A failed
// Start leaves nothing to undo.
COnlineSession::~COnlineSession()
{
    if (!m_bStarted)
        return;
    SetUserManager(m_pPrevious);
    SteamShutdown();
}

bool COnlineSession::Start(std::string& error)
{
    if (!SteamInitialize())
    {
        error = "the online service does not start: " + GetLocalServiceProblem();
        return false;
    }
    m_bStarted = true;
    m_pPrevious = SetUserManager(&m_Users);
    m_Users.Update();
    return true;
}

void COnlineSession::Pump(CGameManager& manager)
{
    m_Users.Update();
    manager.m_UserInfo.UpdateUGC();
}

void CCommitObserver::Begin(CHeadlessLevel& level)
{
    CGameManager& manager = level.Manager();
    SelectPlayedEvent(manager);
    // The front end plays the event and the attempt's stats are open, as when the game starts one.
    delete manager.m_pGameMenu;
    manager.m_pGameMenu = NewPlayingMenu();
    manager.m_nStatsSessionSerial = 1;
    manager.m_nPendingAttemptSerial = -1;
    manager.m_SessionLBInfo = EventBoard(manager);
    const CGameLevelData* data = manager.GetCurrentLevelData();
    manager.m_dwSessionLevelCRC = data ? data->m_dwLevelCRC32 : 0;
    m_Session.Users().BeginStatsSession(1);
    std::uint64_t qwUser = 0;
    SteamGetLocalUser(&qwUser);
    lines.push_back(Format("commit: %s, board %d, level CRC %08X", SteamGetFriendName(qwUser),
                           manager.m_SessionLBInfo.nId, static_cast<unsigned>(manager.m_dwSessionLevelCRC)));
}

// Begin has to come before the first pump, so that the pump already finds the event selected and
// the stats session open.
void CCommitObserver::BeforeUpdate(CHeadlessLevel& level, int nUpdate)
{
    if (nUpdate == 0)
        Begin(level);
    m_Session.Pump(level.Manager());
}

// Work can wait in the profile, among the user manager's properties, on a board or in a request
// under way; one busy place is enough for false. A pending score of -1 counts as none.
bool CCommitObserver::IsEverythingSent(CGameManager& manager)
{
    const CUserInformation& profile = manager.m_UserInfo;
    if (profile.StatsPending || profile.UploadInProgress || m_Session.Users().GetPendingPropertyCount() != 0)
        return false;
    for (const TSteamLeaderboard& board : gSteamClient.GetLeaderboards())
        if (board.m_nPendingScore != -1 || board.HasPendingUGC())
            return false;
    return !gSteamClient.IsUploadOrAttachInFlight();
}

// The order matters: load the profile, select the event, add the run's totals, finish the event,
// set the stars, commit, and only then pump until everything is sent. The wait is bounded, so
// bFlushed may end up false; main then returns 1 without replaying.
void CCommitObserver::AtScoreMenu(CHeadlessLevel& level)
{
    CGameManager& manager = level.Manager();
    CUserInformation& profile = manager.m_UserInfo;
    // The saved profile comes in only now: the player's own progress would change the scripted
    // play (its talents), and the headless replay plays with the tool's.
    profile.Load();
    // Repeats the selection made in Begin, because Load has since brought in the saved profile and
    // the record fetched below must be that of the played event.
    SelectPlayedEvent(manager);
    // The game counts the run's stunts and pods into the profile as they happen; here the tool's
    // recording profile stood in during the play.
    profile.TotalStunts += static_cast<std::uint32_t>(level.Scene().m_nStuntsPerformed);
    profile.TotalBombs += static_cast<std::uint32_t>(level.Scene().m_nPops);
    if (CEventRecorder* recorder = level.Scene().m_pRecorder)
    {
        CMemoryStream clip;
        recorder->Serialize(clip);
        lines.push_back("serialized clip: " + Bytes(clip));
    }
    profile.OnEventFinished();
    int bStar2 = 0;
    int bStar3 = 0;
    const int nStars = profile.EvaluateLevelStars(&bStar2, &bStar3);
    CUserLevelPerformance& record = *profile.GetCurrentLevelRecord();
    int* const runStars[3] = {&record.RunStar1, &record.RunStar2, &record.RunStar3};
    // The first star is granted regardless, the others by EvaluateLevelStars. With bStar2 = 0 and
    // bStar3 = 1 the loop sets RunStar1 and RunStar3 and merges twice, once after each.
    const int earned[3] = {1, bStar2, bStar3};
    for (int i = 0; i < 3; ++i)
    {
        if (!earned[i])
            continue;
        *runStars[i] = 1;
        profile.MergeLevelStars();
    }
    // Comes after the star loop, so the run's stars are in the record when the results are
    // committed.
    const int bNewBest = profile.CommitLevelResults(1);
    manager.UpdateProgress();
    lines.push_back(Format("results: score %u, stunts %u, combo %u, time %u ms, stars %d, new best %d",
                           record.LastScore, record.LastStunts, record.LastCombo, record.LastTime, nStars,
                           bNewBest));
    for (int i = 0; i < kMostPumps && !IsEverythingSent(manager); ++i)
    {
        m_Session.Pump(manager);
        std::this_thread::sleep_for(kPumpPause);
    }
    // Asked once more because the loop also ends when its count runs out.
    bFlushed = IsEverythingSent(manager);
    if (profile.UploadSucceeded)
    {
        qwSharedClip = profile.TrackedBestClip;
        lines.push_back(Format("clip shared: %016" PRIX64, qwSharedClip));
    }
    else
        lines.push_back(profile.UploadFailed ? "clip not shared: the upload failed"
                                             : "clip not shared: not better than the board's best");
    lines.push_back(bFlushed ? "stats flushed" : "stats NOT flushed");
}

// Each step depends on the one before: read the row, check that its clip fits this level, download
// it, replay it. `lines` keeps what was learned up to a failure, and Watch prints it before the
// error.
bool WatchBoardClip(COnlineSession& session, const THeadlessLevelOptions& options, int nRank,
                    std::vector<std::string>& lines, std::string& error)
{
    CMemoryStream bytes;
    std::unique_ptr<CEventRecorder> pClip;
    {
        // This level serves to look up the board and the CRC and to load the clip; it is destroyed
        // at the end of the block, before ReplayRoundsEvent runs.
        CHeadlessLevel level(options);
        if (!level.Load(error))
            return false;
        CGameManager& manager = level.Manager();
        const LBInfo board = EventBoard(manager);
        const CGameLevelData* data = manager.GetCurrentLevelData();
        const std::uint32_t dwLevelCRC = data ? data->m_dwLevelCRC32 : 0;
        CSteamUserManager& users = session.Users();
        // Starting from kOnlineFailed makes the loop run at least once. The read is issued again
        // after each pump until it returns kOnlinePending, which means it is under way.
        int nRead = kOnlineFailed;
        for (int i = 0; i < kMostPumps && nRead != kOnlinePending; ++i)
        {
            nRead = users.ReadStatsByRank(static_cast<std::uint32_t>(board.nId),
                                          static_cast<std::uint32_t>(nRank), 1, 0, nullptr);
            session.Pump(manager);
            std::this_thread::sleep_for(kPumpPause);
        }
        TStatsReadResults* results = nullptr;
        std::uint32_t size = 0;
        int nResult = kOnlinePending;
        for (int i = 0; i < kMostPumps && nResult == kOnlinePending; ++i)
        {
            session.Pump(manager);
            nResult = users.GetReadStatsResults(&results, &size);
        }
        // The row count has to be checked before pRows[0] is touched, since a read can finish
        // without finding a row at that rank.
        if (nResult != kOnlineDone || !results || results->pViews[0].dwRowCount == 0)
        {
            error = Format("board %d has no row at rank %d (read result %d)", board.nId, nRank, nResult);
            return false;
        }
        const TStatsReadRow& row = results->pViews[0].pRows[0];
        // A row without column 32 keeps kNoHandle and so ends up as not watchable.
        std::uint64_t qwClip = CUserInformation::kNoHandle;
        std::uint32_t dwRowCRC = 0;
        for (std::uint32_t c = 0; c < row.dwColumnCount; ++c)
        {
            if (row.pColumns[c].wColumnId == 32)
                qwClip = static_cast<std::uint64_t>(row.pColumns[c].nValue);
            if (row.pColumns[c].wColumnId == 5)
                dwRowCRC = static_cast<std::uint32_t>(row.pColumns[c].nValue);
        }
        // The clip has to belong to the level loaded here, so the CRC in the row must equal that
        // level's CRC.
        const bool bWatchable =
            qwClip != 0 && qwClip != CUserInformation::kNoHandle && dwRowCRC == dwLevelCRC;
        lines.push_back(Format("board %d rank %u: %s, score %lld, level CRC %08X, clip %016" PRIX64 ", %s",
                               board.nId, row.dwRank, row.szName, static_cast<long long>(row.nRating),
                               static_cast<unsigned>(dwRowCRC), qwClip,
                               bWatchable ? "watchable" : "not watchable"));
        if (!bWatchable)
        {
            error = "the row's clip cannot be watched on this level";
            return false;
        }
        CUserInformation& profile = manager.m_UserInfo;
        if (!profile.RequestClipDownload(qwClip))
        {
            error = "the download was refused";
            return false;
        }
        for (int i = 0; i < kMostPumps && !profile.GetDownloadedClip(); ++i)
        {
            session.Pump(manager);
            std::this_thread::sleep_for(kPumpPause);
        }
        CMemoryStream* pDownloaded = profile.GetDownloadedClip();
        if (!pDownloaded || pDownloaded->GetSize() == 0)
        {
            error = "the clip did not download";
            return false;
        }
        lines.push_back("downloaded clip: " + Bytes(*pDownloaded));
        // Back to the first byte, so that LoadGameClip reads the clip from its start.
        pDownloaded->SetPosition(0);
        if (!LoadGameClip(manager, *pDownloaded))
        {
            error = "the downloaded bytes are not a clip of this level";
            return false;
        }
        // Takes the clip out of the manager while the level still exists; pClip owns it from here
        // on and carries it past the end of the block.
        pClip.reset(TakeCuedGameClip(manager));
        profile.ReleaseDownloadedClip();
    }
    // 7200 updates, two minutes at 60 updates a second.
    constexpr int kLongestReplay = 60 * 120;
    TRoundsEventReplay replay;
    if (!ReplayRoundsEvent(options, std::move(pClip), kLongestReplay, replay, error, true))
        return false;
    lines.push_back(
        Format("replay: %d updates, desync %u", static_cast<int>(replay.hashes.size()), replay.bDesync));
    // A replay that ran but drifted also counts as a failure; its desync value is already in
    // `lines`.
    return replay.bDesync == 0;
}
