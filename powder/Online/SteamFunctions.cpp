/*
 * Puts a flat call surface over the single gSteamClient object, which holds the state these calls
 * share; the functions here keep none of their own between calls. The forwarding ones hand their
 * arguments on and return the client's result, dropping a user index where the signature has one.
 * A group of listing, vote and tag queries gets fixed answers without reaching the client. The
 * rest are self-contained helpers that convert country codes, GUIDs, ids, bytes and dates, and the
 * ones that fill a text buffer respect its capacity.
 */
#include "powder/Online/SteamFunctions.h"

#include "platform/shell/Guid.h"
#include "platform/win32/SystemTime.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

// 1970-01-01 in 100 ns ticks since 1601-01-01, where FILETIME starts: 11644473600 seconds times
// 10000000.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000ll;
constexpr std::int64_t kFileTimeTicksPerSecond = 10000000ll;

// Gives 0 to 15 for a digit of either case and -1 for other characters, so a caller must test the
// sign before shifting the value.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int SteamInitialize()
{
    return gSteamClient.Initialize();
}

int SteamShutdown()
{
    return gSteamClient.Destroy();
}

int SteamUpdate()
{
    return gSteamClient.Update();
}

int SteamIsOverlayActive()
{
    return gSteamClient.IsOverlayActive();
}

int SteamAwardAchievement(const char* pszName)
{
    return gSteamClient.AwardAchievement(pszName);
}

int SteamClearAchievement(const char* pszName)
{
    return gSteamClient.ClearAchievement(pszName);
}

int SteamGetAchievement(const char* pszName)
{
    return gSteamClient.GetAchievement(pszName);
}

int SteamGetLocalUser(std::uint64_t* pId)
{
    return gSteamClient.GetLocalUser(pId);
}

int SteamIsLoggedOn()
{
    return gSteamClient.IsLoggedOn();
}

const char* SteamGetFriendName(std::uint64_t id)
{
    return gSteamClient.GetFriendName(id);
}

const char* SteamGetIPCountry()
{
    return gSteamClient.GetIPCountry();
}

int SteamSetRichPresence(const char* pszKey, const char* pszValue)
{
    return gSteamClient.SetRichPresence(pszKey, pszValue);
}

void SteamShowAchievementsOverlay(int)
{
    gSteamClient.ShowAchievementsOverlay();
}

int SteamReadCloudFile(const char* pszName, CMemoryStream* pStream)
{
    return gSteamClient.ReadCloudFile(pszName, pStream);
}

int SteamWriteCloudFile(const char* pszName, CMemoryStream* pStream)
{
    return gSteamClient.WriteCloudFile(pszName, pStream);
}

int SteamWriteCloudFileAfterRenames(const char* pszName, CMemoryStream* pStream,
                                    const ISteamRemoteStorage::Rename_t* pRenames, int nRenames)
{
    return gSteamClient.WriteCloudFileAfterRenames(pszName, pStream, pRenames, nRenames);
}

int SteamUploadLeaderboard(std::uint32_t dwLeaderboardID, std::int32_t nScore, const std::int32_t* pDetails,
                           int nDetails, std::uint64_t qwClip)
{
    return gSteamClient.UploadLeaderboard(dwLeaderboardID, nScore, pDetails, nDetails, qwClip);
}

int SteamDownloadLeaderboard(std::uint32_t dwLeaderboardID, int nKind, int nStart, int nEnd)
{
    return gSteamClient.DownloadLeaderboard(dwLeaderboardID, nKind, nStart, nEnd);
}

int SteamIsSignedIn()
{
    return gSteamClient.IsSignedIn();
}

TLeaderboardDownload* SteamTakeLeaderboardDownload()
{
    return gSteamClient.TakeLeaderboardDownload();
}

int SteamUGCUpload(int, const char* pszFileName, const TUGCTagList* pTags, CMemoryStream* pData,
                   CMemoryStream* pMetadata, std::uint64_t* pResult, UGCCompletionCallback pCallback,
                   int nUserData)
{
    return gSteamClient.UGCUpload(pszFileName, pTags, pData, pMetadata, pResult, pCallback, nUserData);
}

int SteamUGCDownload(int, std::uint64_t qwFile, CMemoryStream* pStream, UGCCompletionCallback pCallback,
                     int nUserData)
{
    return gSteamClient.UGCDownload(qwFile, pStream, pCallback, nUserData);
}

void SteamUGCCancelDownload()
{
    gSteamClient.CancelUGCDownload();
}

int SteamUGCDelete(int, std::uint64_t qwFile)
{
    return gSteamClient.UGCDelete(qwFile);
}

const TUGCResult* SteamGetUGCResults(std::uint32_t* pCount, std::uint32_t* pStart, std::uint32_t* pTotal)
{
    return gSteamClient.GetUGCResults(pCount, pStart, pTotal);
}

std::uint32_t SteamGetUGCTotal()
{
    return gSteamClient.GetUGCTotal();
}

int SteamCanUploadUGC()
{
    return gSteamClient.CanUploadUGC();
}

// The answer here and in the four functions below is constant, and pointer arguments are left
// untouched: after SteamUGCGetVote the caller's *pValue still holds what it held before.
int SteamUGCEnumerate(int, int, int, int)
{
    return kOnlineFailed;
}

int SteamUGCRequestPage(int)
{
    return kOnlineFailed;
}

int SteamUGCGetVote(int, std::uint64_t, int*, int, int)
{
    return kOnlineFailed;
}

int SteamUGCSetVote(int, std::uint64_t, int)
{
    return kOnlineFailed;
}

int SteamUGCQueryTagged(int, int, const TUGCTagList*, int)
{
    return kOnlineFailed;
}

int SteamUGCIsReady(std::uint64_t)
{
    return 1;
}

std::uint32_t SteamPackedIPCountry()
{
    const char* country = SteamGetIPCountry();
    const auto first = static_cast<unsigned char>(country[0]);
    // The second letter is read only when the first is not the terminating zero, so an empty
    // string is not read past its end and packs to 0. "US" gives 0x55 | 0x53 << 8 = 0x5355.
    const auto second = first ? static_cast<unsigned char>(country[1]) : 0u;
    return first | second << 8;
}

void SteamMakeGuidString(std::size_t capacity, char* pszBuffer)
{
    if (!pszBuffer || capacity == 0)
        return;
    pszBuffer[0] = '\0';
    GUID guid{};
    LPOLESTR wide = nullptr;
    if (CoCreateGuid(&guid) != S_OK || StringFromCLSID(guid, &wide) != S_OK)
        return;
    std::size_t i = 0;
    // Testing i + 1 keeps the last byte for the terminating zero: capacity 10 takes nine
    // characters, capacity 1 none. The narrowing cast loses nothing, since GUID text is plain
    // ASCII.
    for (; wide[i] && i + 1 < capacity; ++i)
        pszBuffer[i] = static_cast<char>(wide[i]);
    pszBuffer[i] = '\0';
    // StringFromCLSID allocates the text with the COM task allocator and leaves it to the caller
    // to free.
    CoTaskMemFree(wide);
}

void SteamFormatSteamID(char* pszBuffer, std::size_t capacity, std::uint64_t id)
{
    // The largest 64-bit id has 20 digits, so 21 bytes hold any id uncut.
    if (pszBuffer && capacity > 0)
        std::snprintf(pszBuffer, capacity, "%" PRIu64, id);
}

void HexEncode(const void* pBytes, std::size_t n, char* pszBuffer, std::size_t capacity)
{
    // The limit on n is tested before the capacity, so 2 * n + 1 cannot wrap round to a small
    // number and pass. Three bytes need a capacity of 7.
    if (!pBytes || !pszBuffer || n == 0 || n > (std::numeric_limits<std::size_t>::max() - 1) / 2 ||
        capacity < 2 * n + 1)
        return;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(pBytes);
    for (std::size_t i = 0; i < n; ++i)
    {
        // The high half goes first: 0x4A becomes '4' then 'A', the order HexDecode expects.
        pszBuffer[2 * i] = kDigits[bytes[i] >> 4];
        pszBuffer[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    pszBuffer[2 * n] = '\0';
}

std::size_t HexDecode(const char* pszText, void* pOut, std::size_t capacity)
{
    if (!pszText || !pOut)
        return 0;
    const std::size_t length = std::strlen(pszText);
    // An empty text passes this test and also returns 0, so the result alone does not tell it from
    // a refused text.
    if (length % 2 != 0 || capacity < length / 2)
        return 0;
    auto* out = static_cast<unsigned char*>(pOut);
    for (std::size_t i = 0; i < length / 2; ++i)
    {
        const int high = HexValue(pszText[2 * i]);
        const int low = HexValue(pszText[2 * i + 1]);
        // Bytes decoded before the bad character stay in pOut, so the caller must go by the return
        // value and not by the buffer.
        if (high < 0 || low < 0)
            return 0;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return length / 2;
}

std::int64_t SystemTimeToUnixTime(const SYSTEMTIME* pTime, std::uint32_t* pOutPair)
{
    FILETIME fileTime{};
    std::int64_t seconds = 0;
    if (pTime && SystemTimeToFileTime(pTime, &fileTime))
    {
        // The words are joined unsigned, so the high word can be shifted without touching a sign
        // bit.
        const auto ticks = static_cast<std::int64_t>(
            static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32 | fileTime.dwLowDateTime);
        // Integer division drops the fraction toward zero: 1.5 s before 1970 gives -1, and half a
        // second before gives 0.
        seconds = (ticks - kUnixEpochAsFileTime) / kFileTimeTicksPerSecond;
    }
    // The pair is written after a failed conversion too, as two zeros. A result of -1 fills both
    // words with 0xFFFFFFFF.
    if (pOutPair)
    {
        pOutPair[0] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
        pOutPair[1] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) >> 32);
    }
    return seconds;
}

int UnixTimeToSystemTime(std::int64_t seconds, SYSTEMTIME* pTime)
{
    // The bounds are -11644473600 (the start of 1601) and 910692730085. Checking them before the
    // multiplication below keeps it from overflowing and keeps the tick count from going negative.
    constexpr std::int64_t kFirst = -kUnixEpochAsFileTime / kFileTimeTicksPerSecond;
    constexpr std::int64_t kLast =
        (std::numeric_limits<std::int64_t>::max() - kUnixEpochAsFileTime) / kFileTimeTicksPerSecond;
    if (!pTime || seconds < kFirst || seconds > kLast)
        return FALSE;
    // The reverse of SystemTimeToUnixTime: 0 seconds becomes 116444736000000000 ticks, and kFirst
    // becomes 0.
    const auto ticks = static_cast<std::uint64_t>(seconds * kFileTimeTicksPerSecond + kUnixEpochAsFileTime);
    const FILETIME fileTime{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return FileTimeToSystemTime(&fileTime, pTime);
}
