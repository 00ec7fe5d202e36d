/*
 * Moves clips between the recorder and its files. Save serializes into a memory stream and
 * replaces the file in the user folder; Load fetches the first file it can find and hands the
 * bytes to Parse. Parse reads into a second recorder and swaps it in only when the whole clip was
 * accepted, then drops the events if their identity does not fit. File names come from the game's
 * current place and a round number, so saving and loading meet only at the same place.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/EndianSwap.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "powder/Clips/ClipGameLink.h"
#include "powder/Clips/ClipReader.h"
#include "powder/Clips/ClipUserFolder.h"
#include "powder/Clips/ClipWriter.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

constexpr char kClipFolder[] = "Clips_W32";

// The scene's current round number; round 0 without a scene.
int SceneRoundNumber()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene ? pScene->m_nCurrentRound : 0;
}

// The identity a round clip must carry: the round CRC of the scene's current round.
bool CurrentRoundCRC(std::uint32_t* pCRC)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    // On false the caller's value is left untouched and must not be compared.
    if (!pScene || !pScene->m_pCurrentRound)
        return false;
    *pCRC = pScene->m_pCurrentRound->m_dwCurrentCRC;
    return true;
}

bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    // The error code is tested instead of the result, because create_directories also returns
    // false when the folder already exists, which is fine here.
    std::filesystem::create_directories(folder, error);
    if (!error)
        return true;
    DEBUG_LOG_AT("Event Recorder: cannot make the folder %s: %s", folder.c_str(), error.message().c_str());
    return false;
}

} // namespace

String CEventRecorder::BuildClipName(int nRound) const
{
    const TClipPlace place = GetClipGameLink().GetPlace();
    String name;
    // Rounds count from 0 in the game and from 1 in the name: theme 1, stage 2, event 3 and round
    // 0 give HowTo_W1S2E3R1.BIN.
    name.Format("%s%s\\%s_W%uS%uE%uR%d.BIN", GetClipGameLink().GetDataFolder().c_str(), kClipFolder,
                m_bCinematic ? "Cinematic" : "HowTo", place.nTheme, place.nStage, place.nEvent, nRound + 1);
    return name;
}

String CEventRecorder::BuildUserClipName(int nRound) const
{
    const std::string folder = GetClipUserFolder();
    // Without this the name would begin at Clips_W32 and point into the working directory.
    if (folder.empty())
        return String();
    const TClipPlace place = GetClipGameLink().GetPlace();
    String name;
    name.Format("%s%s/%s_W%uS%uE%uR%d.BIN", folder.c_str(), kClipFolder, m_bCinematic ? "Cinematic" : "HowTo",
                place.nTheme, place.nStage, place.nEvent, nRound + 1);
    return name;
}

int CEventRecorder::Save(String* pSavedPath)
{
    CMemoryStream stream;
    Serialize(stream);
    const String path = BuildUserClipName(SceneRoundNumber());
    // Serialize reports failure only by leaving the stream as it was, here empty. A clip that was
    // written holds at least its header, so size 0 can only mean failure.
    if (stream.GetSize() == 0)
    {
        DEBUG_LOG_AT("Event Recorder: no memory to write the clip");
        return 0;
    }
    if (path.IsEmpty())
    {
        DEBUG_LOG_AT("Event Recorder: there is no user folder to save the clip in");
        return 0;
    }
    // The user folder ends in '/', so the clip folder's name can be appended directly.
    if (!MakeFolder(GetClipUserFolder() + kClipFolder))
        return 0;
    if (!ReplaceFileContents(path.c_str(), stream.GetData(), stream.GetSize()))
    {
        DEBUG_LOG_AT("Event Recorder: cannot save %s: %s", path.c_str(), std::strerror(errno));
        return 0;
    }
    if (pSavedPath)
        *pSavedPath = path;
    return 1;
}

void CEventRecorder::Load(int nRound)
{
    CMemoryStream stream;
    // The user folder is tried only when this load fails. A clip that loads here but is refused by
    // Parse does not lead to a second try.
    if (!LoadGameFile(BuildClipName(nRound).c_str(), stream, 0))
    {
        const String userPath = BuildUserClipName(nRound);
        if (userPath.IsEmpty() || !LoadGameFile(userPath.c_str(), stream, 0))
            return;
    }
    if (stream.GetSize() > 0)
        Parse(stream);
}

void CEventRecorder::LoadForRound(int nRound)
{
    Load(nRound == -1 ? SceneRoundNumber() : nRound);
}

void CEventRecorder::RefreshHeader()
{
    const TClipPlace place = GetClipGameLink().GetPlace();
    m_nTheme = place.nTheme;
    m_nStage = place.nStage;
    m_nEvent = place.nEvent;
    m_dwReservedA = 0xFFFFFFFFu;
    // Without a scene the score already held is kept.
    if (const CGameScene* pScene = gGlobalPointerToScene)
        m_nScore = static_cast<std::uint32_t>(pScene->m_nScore);
    // Flags taken at the start of recording or read from a file belong to that play, and a replay
    // needs them, so the player's present flags must not overwrite them.
    if (!m_bHasProfileFlags)
        TakeProfileFlags();
}

void CEventRecorder::TakeProfileFlags()
{
    const TClipProfileFlags flags = GetClipGameLink().GetProfileFlags();
    // The lengths are those of the recorder's arrays, so the arrays in TClipProfileFlags must be
    // at least as long.
    std::memcpy(m_HasStunt, flags.aHasStunt, sizeof m_HasStunt);
    std::memcpy(m_HasTalent, flags.aHasTalent, sizeof m_HasTalent);
    m_bHasProfileFlags = true;
}

void CEventRecorder::Serialize(CMemoryStream& stream)
{
    RefreshHeader();
    const std::uint64_t nSize = ClipByteSize(*this);
    // Built in a stream of its own, so that the caller's contents survive when memory runs out.
    CMemoryStream written;
    // The first test matters where size_t has 32 bits: the cast would cut the size, and WriteClip
    // would run past the buffer.
    if (nSize > SIZE_MAX || !written.SetSize(static_cast<std::size_t>(nSize)))
    {
        DEBUG_LOG_AT("Event Recorder: no memory for a clip of %llu bytes",
                     static_cast<unsigned long long>(nSize));
        return;
    }
    WriteClip(*this, written.GetData());
    stream = std::move(written);
}

void CEventRecorder::Parse(CMemoryStream& stream)
{
    m_Refusal.clear();
    gSwapBytes = 0;
    const std::size_t nPosition = stream.GetPosition();
    const std::uint8_t* pData = stream.GetData() ? stream.GetData() + nPosition : nullptr;
    // ReadClip needs an empty recorder and may leave it half filled on a refusal. After a refusal
    // the partial clip goes away with this local; after the swap it is the old clip that does.
    CEventRecorder read(static_cast<int>(m_bLevelClip), static_cast<int>(m_bCinematic));
    m_Refusal = pData ? ReadClip(pData, stream.GetSize() - nPosition, static_cast<int>(m_bCinematic), read)
                      : std::string("there is no data");
    gSwapBytes = 0;
    if (!m_Refusal.empty())
    {
        DEBUG_LOG_AT("Event Recorder: clip refused: %s", m_Refusal.c_str());
        return;
    }
    SwapClip(read);
    // Must follow SwapClip, which exchanges this flag too and would otherwise overwrite it with
    // the local recorder's.
    m_bHasProfileFlags = true;
    // The cursors, the limit and the last aim still refer to the events just swapped out.
    m_nCursor = 0;
    m_nStuntCursor = 0;
    m_nPlayLimit = kClipNoLimit;
    m_LastAim = CRecorderEvent();
    KeepOnlyMatchingClip();
}

void CEventRecorder::KeepOnlyMatchingClip()
{
    std::uint32_t dwExpected = 0;
    const bool bKnown =
        m_bLevelClip ? GetClipGameLink().GetLevelCRC(&dwExpected) : CurrentRoundCRC(&dwExpected);
    // Relies on m_Refusal being empty on entry, as Parse ensures; the first reason that applies is
    // kept. Only the events and snapshots are dropped, while the header values of the clip stay.
    if (!bKnown)
        m_Refusal = m_bLevelClip ? "no level is current" : "the scene has no current round";
    else if (m_Events.IsEmpty() || m_Events[0].GetType() != CLIP_EVENT_IDENTITY)
        m_Refusal = "the clip does not begin with its identity";
    else if (m_Events[0].GetKey() != dwExpected)
        m_Refusal = m_bLevelClip ? "the clip belongs to another level" : "the clip belongs to another round";
    if (m_Refusal.empty())
        return;
    DEBUG_LOG_AT("Event Recorder: clip events dropped: %s", m_Refusal.c_str());
    ClearEvents();
}

int CEventRecorder::IsVersionAbove0D() const
{
    // Strictly above: a clip with exactly this format word gives 0, and so does a recorder that
    // has read no clip, whose format is 0.
    return m_dwFormat > kClipFormatWithBoards ? 1 : 0;
}

int CEventRecorder::IsVersionAbove0E() const
{
    return m_dwFormat > kClipFormatWithCamera ? 1 : 0;
}
