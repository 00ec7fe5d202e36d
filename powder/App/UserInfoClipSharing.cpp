// Clip sharing in the profile: the run's clip uploaded as the board's new best, its handle reported
// with the event's stats once the upload ended, the player's best on the board being played kept
// track of, and one clip downloaded for watching.

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamFunctions.h"
#include "powder/Scene/GameScene.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Written into every metadata record at byte 8.
constexpr std::uint32_t kMetadataVersion = 35;
constexpr std::size_t kMetadataSize = 24;
// The profile whose transfer runs: the completions are plain functions.
CUserInformation* gpUploadingProfile = nullptr;
CUserInformation* gpDownloadingProfile = nullptr;

// Hands the result of an upload to the profile that started it; the second argument is not used.
void OnUploadDone(int nResult, int)
{
    if (gpUploadingProfile)
        gpUploadingProfile->UGCIDRequestDone(nResult);
}

void OnDownloadDone(int nResult, int)
{
    if (gpDownloadingProfile)
        gpDownloadingProfile->UGCDownloadDone(nResult);
}

// The catalogue's board names are plain ASCII.
std::string NarrowBoardName(const LBInfo& board)
{
    std::string name;
    // Stops after 200 characters. Anything outside 1 to 127 becomes '?', and the test against 0
    // matters where wchar_t is signed.
    for (const wchar_t* p = board.szName; *p && name.size() < 200; ++p)
        name += *p > 0 && *p < 0x80 ? static_cast<char>(*p) : '?';
    return name;
}

// The checksum of the level being played, or 0 when there is no manager or no level data.
std::uint32_t CurrentLevelCRC()
{
    const CGameLevelData* data = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    return data ? data->m_dwLevelCRC32 : 0;
}

// Stores the lowest byte first whatever the machine's byte order: 1000 (0x3E8) becomes E8 03 00
// 00.
void PutU32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The player's own entry on a board, looked up through the user manager's around-the-user read.
struct TOwnEntryLookup
{
    // The board asked for, as the index GetLeaderboardInfo takes. It is kept from request to
    // result because the played board may change in between.
    int nBoardIndex = -1;
    bool bRunning = false;
};
// One lookup at a time: LookUpOwnEntry starts it in one call and polls it in later ones.
TOwnEntryLookup gOwnLookup;

} // namespace

void CUserInformation::ResetClipSharing()
{
    OwnBoardEntry = TOwnBoardEntry{};
    m_LBIForCurrentSession = LBInfo{};
    // -1 means that no best is known, which differs from 0, the score of a player known to have no
    // entry.
    TrackedBestScore = -1;
    TrackedBestLevelCRC = 0;
    TrackedBestClip = kNoHandle;
    StatsPending = ReadyToFlush = HandleToReport = 0;
    UploadedClip = kNoHandle;
    UploadFlags = 0;
    m_dwLeaderboardID_ToSaveUGC = -1;
    UploadSucceeded = UploadInProgress = UploadFailed = UploadTooLarge = UploadRequested = RetryAsNewUpload =
        0;
    DownloadFinished = 0;
    DownloadedClip = RequestedClip = kNoHandle;
    DownloadedClipStream.Free();
    SharedClipsCounted = 0;
    SharedClipCount = -1;
}

// Unlike ResetClipSharing this sets ReadyToFlush, so the event's stats can go out even if no
// upload follows. The tracked best and the download are left alone.
void CUserInformation::ResetUploadState()
{
    UploadSucceeded = UploadInProgress = UploadFailed = UploadTooLarge = UploadRequested = RetryAsNewUpload =
        0;
    UploadedClip = kNoHandle;
    m_dwLeaderboardID_ToSaveUGC = -1;
    ReadyToFlush = 1;
    HandleToReport = 0;
}

// The stats still go, without a clip handle.
void CUserInformation::FailUpload()
{
    // UploadTooLarge is not touched here, so the reason that UploadCurrentGameClip recorded stays
    // readable next to the general failure.
    UploadFailed = 1;
    UploadSucceeded = UploadInProgress = UploadRequested = 0;
    UploadedClip = kNoHandle;
    m_dwLeaderboardID_ToSaveUGC = -1;
    HandleToReport = 0;
    ReadyToFlush = 1;
}

void CUserInformation::WriteClipMetadata(CMemoryStream& stream, std::uint32_t dwClipSize, int bIsBest,
                                         int nStars) const
{
    const CUserLevelPerformance* level = CurrentLevelRecord;
    unsigned char record[kMetadataSize] = {};
    // Bit 0 marks a best clip, bits 1 to 3 the stars and bits 4 to 6 the trophies. A best clip
    // with two stars and the first trophy gives 1 + 2 + 4 + 16 = 23.
    std::uint32_t flags = bIsBest ? 1u : 0u;
    for (int star = 1; star <= 3; ++star)
        if (nStars >= star)
            flags |= 1u << star;
    if (level)
        for (int trophy = 0; trophy < 3; ++trophy)
            if (level->Trophy[trophy])
                flags |= 1u << (4 + trophy);
    PutU32(record, dwClipSize);
    PutU32(record + 4, flags);
    PutU32(record + 8, kMetadataVersion);
    // Without a current level record the score, combo and stunt bytes stay 0.
    if (level)
    {
        PutU32(record + 12, level->LastScore);
        // Combo and stunts get two bytes each, low byte first: 300 is stored as 2C 01, and a value
        // above 65535 keeps only its low 16 bits.
        record[16] = static_cast<unsigned char>(level->LastCombo);
        record[17] = static_cast<unsigned char>(level->LastCombo >> 8);
        record[18] = static_cast<unsigned char>(level->LastStunts);
        record[19] = static_cast<unsigned char>(level->LastStunts >> 8);
    }
    // One byte per index, so an unselected -1 is stored as 255. Byte 23 stays 0.
    record[20] = static_cast<unsigned char>(CurrentThemeIndex);
    record[21] = static_cast<unsigned char>(CurrentStageIndex);
    record[22] = static_cast<unsigned char>(CurrentLevelIndex);
    stream.SetSize(kMetadataSize);
    std::memcpy(stream.GetData(), record, kMetadataSize);
}

// Serializes the run's clip, builds its metadata and asks for the upload. A return from here
// settles only whether the request was accepted; the outcome comes through UGCIDRequestDone. The
// theme, stage and level must still be those of the run, since they choose the board and the
// metadata.
void CUserInformation::UploadCurrentGameClip(int bIsBest)
{
    UploadedClip = kNoHandle;
    m_dwLeaderboardID_ToSaveUGC = -1;
    const LBInfo board = FindLeaderboardInfo(CurrentThemeIndex, CurrentStageIndex, CurrentLevelIndex);
    CMemoryStream clip;
    // Without a scene or recorder the clip stays empty, which the request below turns into a
    // failure.
    if (gGlobalPointerToScene && gGlobalPointerToScene->m_pRecorder)
        gGlobalPointerToScene->m_pRecorder->Serialize(clip);
    if (clip.GetSize() > kMaxSharedClipSize)
    {
        DEBUG_LOG_AT("UserInfo: the clip of %d bytes is too large to share",
                     static_cast<int>(clip.GetSize()));
        UploadTooLarge = 1;
        FailUpload();
        return;
    }
    // The stars of this run: the score screen sets its own flags only after the upload started.
    const int nStars = EvaluateLevelStars(nullptr, nullptr);
    CMemoryStream metadata;
    WriteClipMetadata(metadata, static_cast<std::uint32_t>(clip.GetSize()), bIsBest, nStars);
    // Kept until the upload ends: UGCIDRequestDone compares it with the tracked board, and
    // UpdateUGC uses it to write the clip handle.
    m_dwLeaderboardID_ToSaveUGC = board.nId;
    // The low 16 bits of the flags just written at byte 4 of the metadata. Bit 0 later tells
    // UGCIDRequestDone whether this was a best clip.
    UploadFlags = metadata.GetData()[4] | metadata.GetData()[5] << 8;
    DEBUG_LOG_AT("UserInfo: Requesting UGC Upload");

    // Each upload its own cloud file: a failure deletes only what it wrote, and the best shared
    // before stays where it is.
    char szGuid[40];
    SteamMakeGuidString(sizeof szGuid, szGuid);
    const std::string name = NarrowBoardName(board) + " " + szGuid;
    char szTags[3][24];
    // The board's part, stage and event count from 0 and the tags from 1, so part 0 is tagged
    // "Part1".
    std::snprintf(szTags[0], sizeof szTags[0], "Part%d", board.nPart + 1);
    std::snprintf(szTags[1], sizeof szTags[1], "Stage%d", board.nStage + 1);
    std::snprintf(szTags[2], sizeof szTags[2], "Event%d", board.nEvent + 1);
    TUGCTagList tags;
    for (const char* pszTag : szTags)
        InsertTag(tags, pszTag, false);
    RetryAsNewUpload = 0;
    // Set before the request, because the plain completion function finds the profile only through
    // this pointer.
    gpUploadingProfile = this;
    // An empty clip is never sent; it takes the same failure path as a request that the service
    // refuses.
    const int nResult = clip.GetSize() == 0 ? kOnlineFailed
                                            : SteamUGCUpload(0, name.c_str(), &tags, &clip, &metadata,
                                                             &UploadedClip, OnUploadDone, 0);
    if (nResult != kOnlineDone)
    {
        DEBUG_LOG_AT("UserInfo: Upload request denied on call to UGCUpload (return = %d)", nResult);
        FailUpload();
        return;
    }
    DEBUG_LOG_AT("UserInfo: UGC Upload request succesful (return = %d)", nResult);
    UploadInProgress = 1;
    UploadRequested = 0;
}

// Ends an upload in one of three ways: success makes the handle ready to report, result 2 asks for
// a new upload, and anything else goes through FailUpload so that the stats are not held back.
void CUserInformation::UGCIDRequestDone(int nResult)
{
    if (nResult == kOnlineDone)
    {
        DEBUG_LOG_AT("UserInformation/UGCIDRequestDone() - Success! Upload succeeded for UGC Item");
        HandleToReport = ReadyToFlush = UploadSucceeded = 1;
        UploadInProgress = 0;
        // The tracked best changes only if the clip went to the board being tracked; otherwise its
        // score and handle would describe another board.
        if (m_dwLeaderboardID_ToSaveUGC == m_LBIForCurrentSession.nId)
        {
            // The own entry gets the handle as well, so copying it again when its board is next
            // tracked brings the new clip.
            OwnBoardEntry.qwClipHandle = TrackedBestClip = UploadedClip;
            TrackedBestLevelCRC = CurrentLevelCRC();
            TrackedBestScore =
                CurrentLevelRecord ? static_cast<std::int32_t>(CurrentLevelRecord->LastScore) : -1;
        }
        else
            DEBUG_LOG_AT("UserInfo: the shared clip's board %d is not the tracked board %d",
                         m_dwLeaderboardID_ToSaveUGC, m_LBIForCurrentSession.nId);
        if ((UploadFlags & 1u) == 0)
            ++SharedClipCount;
        return;
    }
    if (nResult == 2)
    {
        DEBUG_LOG_AT("UGC Update FAILED! --> Converting to UGC Upload (new file)");
        // Not a failure yet: ReadyToFlush stays as it was, and a later UpdateUGC call made while
        // logged on starts the new upload.
        RetryAsNewUpload = 1;
        UploadInProgress = 0;
        UploadedClip = kNoHandle;
        m_dwLeaderboardID_ToSaveUGC = -1;
        HandleToReport = 0;
        return;
    }
    if (nResult == kOnlineTransferFailed)
        DEBUG_LOG_AT(
            "UserInformation/UGCIDRequestDone() - ERROR_NET_WRITE_FAULT! Upload failed for UGC Item");
    else
        DEBUG_LOG_AT("UserInformation/UGCIDRequestDone() - UNKNOWN ERROR! Upload failed for UGC Item");
    FailUpload();
}

// The periodic step of clip sharing. It first settles an upload cut off by a lost connection or
// starts a retry, then flushes the stats, then tracks the board being played, and last drops an
// abandoned download. The order lets an upload aborted here flush its stats in the same call.
void CUserInformation::UpdateUGC()
{
    if (!SteamIsLoggedOn())
    {
        if ((UploadRequested || UploadInProgress) && !UploadSucceeded)
        {
            DEBUG_LOG_AT(
                "UserInformation::UpdateUGC() - Upload was when disconnect found - aborting entirely!");
            // The handle flag is cleared while ReadyToFlush is set, so waiting stats go out below
            // without a clip.
            HandleToReport = UploadSucceeded = UploadInProgress = UploadRequested = 0;
            UploadFailed = ReadyToFlush = 1;
        }
        SharedClipsCounted = 0;
        SharedClipCount = -1;
    }
    else if (RetryAsNewUpload)
        UploadCurrentGameClip(1);

    // Both are needed: stats waiting to go, and an upload that no longer holds them back.
    // StatsPending alone waits for the upload to end.
    if (StatsPending && ReadyToFlush)
    {
        IUserManager* users = GetUserManager();
        // The clip handle is written only after a successful upload to a known board; without it
        // the remaining stats are still released.
        if (HandleToReport && users && m_dwLeaderboardID_ToSaveUGC != -1)
            users->WriteStat(static_cast<std::uint32_t>(m_dwLeaderboardID_ToSaveUGC), kPropertyClip,
                             UploadedClip);
        if (gGlobalGameManager)
            gGlobalGameManager->ClearPendingSerials(1);
        // Cleared together, so one event's stats and handle are flushed once and cannot leak into
        // the next event.
        StatsPending = ReadyToFlush = HandleToReport = 0;
        UploadedClip = kNoHandle;
        m_dwLeaderboardID_ToSaveUGC = -1;
    }
    TrackBoardOfPlayedEvent();
    // Bytes without a requested handle belong to a cancelled download, since CancelClipDownload
    // leaves the stream as it is. A finished clip keeps its handle and is not freed here.
    if (RequestedClip == kNoHandle && DownloadedClipStream.GetSize() != 0)
    {
        DownloadedClipStream.Free();
        DownloadFinished = 0;
    }
}

// While an event is played, the player's best on its board is known before the run ends, so that
// the end can tell a better clip.
void CUserInformation::TrackBoardOfPlayedEvent()
{
    CGameManager* manager = gGlobalGameManager;
    CGameScene* scene = gGlobalPointerToScene;
    // Tracks only during real play with a pending serial: in menus or a clip playback there is no
    // run whose result could beat the best.
    if (!manager || !manager->m_pGameMenu || manager->m_pGameMenu->GetState() != IGameMenu::kStatePlaying ||
        !scene || scene->IsClipPlayback() || !manager->HasPendingSerial(1))
        return;
    const LBInfo board = FindLeaderboardInfo(CurrentThemeIndex, CurrentStageIndex, CurrentLevelIndex);
    if (board.nId == -1)
        return;
    // The own entry may be left from another board, so it counts only when its index leads to the
    // same board id.
    const bool bKnown =
        OwnBoardEntry.bValid && GetLeaderboardInfo(OwnBoardEntry.nBoardIndex).nId == board.nId;
    // The lookup takes several calls. Until its entry arrives this branch repeats, and the next
    // call then copies the entry to the tracked best.
    if (!bKnown)
        LookUpOwnEntry(board);
    else if (board.nId != m_LBIForCurrentSession.nId)
    {
        // Copied once when the tracked board changes. Copying on every call would put the entry's
        // older score back over the one UGCIDRequestDone stored after an upload.
        TrackedBestClip = OwnBoardEntry.qwClipHandle;
        TrackedBestScore = static_cast<std::int32_t>(OwnBoardEntry.dwScore);
        TrackedBestLevelCRC = OwnBoardEntry.dwLevelCRC;
        m_LBIForCurrentSession = board;
    }
}

// The own entry comes from a read around the player; a player without an entry has score 0 and
// no clip. Only a lookup writes the own entry.
void CUserInformation::LookUpOwnEntry(const LBInfo& board)
{
    IUserManager* users = GetUserManager();
    if (!users)
        return;
    if (!gOwnLookup.bRunning)
    {
        // If the read is not accepted as pending, bRunning stays false and the next call tries
        // again.
        if (users->ReadStatsAroundUser(static_cast<std::uint32_t>(board.nId), 0, 0, nullptr) ==
            kOnlinePending)
            gOwnLookup = TOwnEntryLookup{board.nId - 1, true};
        return;
    }
    TStatsReadResults* results = nullptr;
    std::uint32_t size = 0;
    const int nResult = users->GetReadStatsResults(&results, &size);
    if (nResult == kOnlinePending)
        return;
    // Cleared before the result is judged, so a failed read or an unexpected number of views leads
    // to a new lookup instead of endless polling.
    gOwnLookup.bRunning = false;
    if (nResult != kOnlineDone || !results || results->dwViewCount != 1)
        return;
    const TStatsReadView& view = results->pViews[0];
    TOwnBoardEntry entry;
    entry.bValid = 1;
    // The index of the board that was asked for, not of the board passed now. If they differ, the
    // caller finds the entry unknown and looks up again.
    entry.nBoardIndex = gOwnLookup.nBoardIndex;
    entry.qwClipHandle = 0;
    if (view.dwRowCount > 0)
    {
        const TStatsReadRow& row = view.pRows[0];
        entry.dwScore = static_cast<std::uint32_t>(row.nRating);
        entry.dwRank = row.dwRank;
        for (std::uint32_t c = 0; c < row.dwColumnCount; ++c)
        {
            // Column 5 carries the level checksum and column 32 the clip handle; a row without
            // them leaves both at 0.
            if (row.pColumns[c].wColumnId == 5)
                entry.dwLevelCRC = static_cast<std::uint32_t>(row.pColumns[c].nValue);
            if (row.pColumns[c].wColumnId == 32)
                entry.qwClipHandle = static_cast<std::uint64_t>(row.pColumns[c].nValue);
        }
    }
    OwnBoardEntry = entry;
}

int CUserInformation::RequestClipDownload(std::uint64_t qwHandle)
{
    // RequestedClip stays set after a successful download too, so a finished clip blocks a new
    // request until ReleaseDownloadedClip is called.
    if (RequestedClip != kNoHandle)
        return 0;
    DownloadedClipStream.Free();
    DownloadedClip = kNoHandle;
    DownloadFinished = 0;
    gpDownloadingProfile = this;
    // The service fills the member stream directly, so the stream must stay untouched while the
    // transfer runs. The handle is recorded only once the request is accepted, so a refusal leaves
    // the profile free for another try.
    if (SteamUGCDownload(0, qwHandle, &DownloadedClipStream, OnDownloadDone, 0) != kOnlineDone)
    {
        DownloadedClipStream.Free();
        return 0;
    }
    RequestedClip = qwHandle;
    return 1;
}

void CUserInformation::UGCDownloadDone(int nResult)
{
    DEBUG_LOG_AT("Download done with result = %d", nResult);
    // Set for failures as well: a waiting caller sees the end and tells the two apart by the
    // stream, which is empty after a failure.
    DownloadFinished = 1;
    // A result that arrives after CancelClipDownload finds no requested handle and is treated like
    // a failure.
    if (nResult == kOnlineDone && RequestedClip != kNoHandle)
    {
        DownloadedClip = RequestedClip;
        return;
    }
    DownloadedClipStream.Free();
    DownloadedClip = RequestedClip = kNoHandle;
}

CMemoryStream* CUserInformation::GetDownloadedClip()
{
    // The stream still belongs to the profile; ReleaseDownloadedClip or the next accepted request
    // empties it under the caller's pointer.
    return DownloadFinished ? &DownloadedClipStream : nullptr;
}

void CUserInformation::ReleaseDownloadedClip()
{
    DownloadedClipStream.Free();
    DownloadFinished = 0;
    // Clearing the handle is what lets RequestClipDownload accept the next clip.
    RequestedClip = kNoHandle;
}

void CUserInformation::CancelClipDownload()
{
    SteamUGCCancelDownload();
    // Forgetting the handle makes UGCDownloadDone discard a late result and lets UpdateUGC free
    // any bytes already received.
    RequestedClip = kNoHandle;
}
