/*
 * Hands out the loaded clips and icons by index, with null for one that is missing. Titles, unlock
 * videos and level-complete videos go through a few shared players that are pointed at the wanted
 * clip, while the other getters return the table's own entry. Two separate helpers replace the
 * event recorder from a stream and log how the available memory changed between calls.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "platform/win32/AssertReport.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/Clips/EventRecorder.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

namespace
{

constexpr char kSource[] = "GameManager";
// Indices into m_apTitleClipPlayers. Titles on different players can be up together; two titles on
// the same player replace each other.
constexpr int kCaptionPlayer = 0;
constexpr int kRoundsPlayer = 1;
constexpr int kDigitPlayerA = 2;
constexpr int kDigitPlayerB = 3;
constexpr int kTitleRoundsToGo = 10;
constexpr int kTitleTimesUp = 12;
constexpr int kTitleFinalRound = 13;
constexpr int kTitleTryAgain = 14;
constexpr int kTitleGetReady = 15;
constexpr int kTitleWatchThis = 20;
constexpr int kTitleYoureUp = 21;
constexpr int kLastLevelCompleteVideo = 3;

template <typename T> T* EntryOrNull(const DynArray<T*>& table, int i)
{
    return i >= 0 && i < table.GetSize() ? table[i] : nullptr;
}

// Points the player at another loaded clip; null when either is missing.
CVideoWrapper* PointPlayerAt(CVideoWrapper* pPlayer, CVideoWrapper* pClip)
{
    if (!pPlayer || !pClip)
        return nullptr;
    // The same player is returned each time, so a pointer from an earlier cue shows the new clip
    // after this.
    pPlayer->CreateInstance(pClip, 0);
    return pPlayer;
}

} // namespace

CVideoWrapper* CGameManager::CueTitle(int nPlayer, int nTitle)
{
    RUNTIME_ASSERT_AT(m_aTitleClips.GetSize() > 0, "pArray", kSource);
    // nPlayer is used unchecked and must be one of the four player constants; a title index
    // outside the table gives null.
    return PointPlayerAt(m_apTitleClipPlayers[nPlayer], EntryOrNull(m_aTitleClips, nTitle));
}

CVideoWrapper* CGameManager::CueRoundsToGoTitle()
{
    // Has a player of its own, so it does not take the clip away from a caption on player 0.
    return CueTitle(kRoundsPlayer, kTitleRoundsToGo);
}

CVideoWrapper* CGameManager::CueFinalRoundTitle()
{
    return CueTitle(kCaptionPlayer, kTitleFinalRound);
}

CVideoWrapper* CGameManager::CueTryAgainTitle()
{
    return CueTitle(kCaptionPlayer, kTitleTryAgain);
}

CVideoWrapper* CGameManager::CueGetReadyTitle()
{
    return CueTitle(kCaptionPlayer, kTitleGetReady);
}

CVideoWrapper* CGameManager::CueTimesUpTitle()
{
    return CueTitle(kCaptionPlayer, kTitleTimesUp);
}

CVideoWrapper* CGameManager::CueWatchThisTitle()
{
    return CueTitle(kCaptionPlayer, kTitleWatchThis);
}

CVideoWrapper* CGameManager::CueYoureUpTitle()
{
    return CueTitle(kCaptionPlayer, kTitleYoureUp);
}

CVideoWrapper* CGameManager::CueDigitTitleA(int nDigit)
{
    // The digit is itself the table index, so it must stay within 0 to 9: 10 would already be the
    // rounds-to-go title.
    return CueTitle(kDigitPlayerA, nDigit);
}

CVideoWrapper* CGameManager::CueDigitTitleB(int nDigit)
{
    // The second player allows two digits at once, even the same one twice.
    return CueTitle(kDigitPlayerB, nDigit);
}

CVideoWrapper* CGameManager::GetUnlockVideo(int i)
{
    if (i < 0 || i >= kUnlockVideoCount)
        return nullptr;
    return PointPlayerAt(m_pUnlockPlayer, m_apUnlockVideos[i]);
}

CVideoWrapper* CGameManager::GetLevelCompleteVideo(int i)
{
    // Clamped instead of refused: -2 gives entry 0 and 7 gives entry 3.
    const int entry = i < 0 ? 0 : (i > kLastLevelCompleteVideo ? kLastLevelCompleteVideo : i);
    return PointPlayerAt(m_pLevelCompletePlayer, m_apLevelCompleteVideos[entry]);
}

CTextureHandle* CGameManager::GetStuntIcon(int i) const
{
    return EntryOrNull(m_aFloatingStuntIcons, i);
}

CTextureHandle* CGameManager::GetControlIcon(int i) const
{
    return EntryOrNull(m_aControlIcons, i);
}

CVideoWrapper* CGameManager::GetComboClip(int i) const
{
    return EntryOrNull(m_aComboClips, i);
}

CVideoWrapper* CGameManager::GetStuntCountClip(int i) const
{
    return EntryOrNull(m_aStuntCountVideos, i);
}

CVideoWrapper* CGameManager::GetTargetClip(int i) const
{
    return EntryOrNull(m_aTargetVideos, i);
}

CVideoWrapper* CGameManager::NextFloatingStuntVideo(int)
{
    // The floating stunt videos were never given clips: icons float instead.
    return nullptr;
}

int CGameManager::LoadGameClip(CMemoryStream& stream)
{
    // The old recorder goes before the new one is read, so after a clip without events there is
    // none at all and the result is 0.
    delete m_pEventRecorder;
    m_pEventRecorder = nullptr;
    auto* recorder = new CEventRecorder(0, 1);
    recorder->Parse(stream);
    if (recorder->GetEventCount() == 0)
    {
        delete recorder;
        return 0;
    }
    m_pEventRecorder = recorder;
    return 1;
}

// Returns the bytes taken since the last call, negative when memory was freed. The first call only
// stores the starting value and returns 0. A drop from 500 to 480 MiB returns 20971520.
int LogMemoryChange()
{
    static long long lastAvailable = -1;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kilobytes = 0;
    long long available = 0;
    // Reads the name and the number of each entry; the unit after it is dropped by the ignore
    // below. If the file cannot be opened the loop does not run and available stays 0.
    while (meminfo >> key >> kilobytes)
    {
        if (key == "MemAvailable:")
        {
            available = kilobytes * 1024;
            break;
        }
        meminfo.ignore(256, '\n');
    }
    if (lastAvailable < 0)
    {
        lastAvailable = available;
        return 0;
    }
    const long long taken = lastAvailable - available;
    if (taken >= 0)
        DebugLog("*** MEM_TAKEN - %lld ***\n", taken);
    else
        DebugLog("*** MEM_FREE  - %lld ***\n", -taken);
    lastAvailable = available;
    // Limited before narrowing, so a change beyond the range of int gives its nearest end and not
    // a wrapped number.
    return static_cast<int>(std::clamp<long long>(taken, INT_MIN, INT_MAX));
}
