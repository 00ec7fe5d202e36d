#pragma once

#include "platform/steam/SteamInterfaces.h"
#include "powder/Online/SteamLeaderboardTypes.h"
#include "powder/Online/SteamUGCTypes.h"

#include <cstddef>
#include <cstdint>

class CMemoryStream;
struct SYSTEMTIME;

// The flat functions through which the game reaches the online service; each forwards to
// gSteamClient and, unless said otherwise, returns its failure value at once while the service does
// not run.
int SteamInitialize();
int SteamShutdown();
int SteamUpdate();
// No check: 0 while the service does not run.
int SteamIsOverlayActive();
int SteamAwardAchievement(const char* pszName);
int SteamClearAchievement(const char* pszName);
int SteamGetAchievement(const char* pszName);
int SteamGetLocalUser(std::uint64_t* pId);
int SteamIsLoggedOn();
const char* SteamGetFriendName(std::uint64_t id);
const char* SteamGetIPCountry();
int SteamSetRichPresence(const char* pszKey, const char* pszValue);
void SteamShowAchievementsOverlay(int nUserIndex);
int SteamReadCloudFile(const char* pszName, CMemoryStream* pStream);
int SteamWriteCloudFile(const char* pszName, CMemoryStream* pStream);
// The stream as the file after renaming other cloud files in order; every change or none.
int SteamWriteCloudFileAfterRenames(const char* pszName, CMemoryStream* pStream,
                                    const ISteamRemoteStorage::Rename_t* pRenames, int nRenames);

// Leaderboards (CSteamClient's members of the same names).
int SteamUploadLeaderboard(std::uint32_t dwLeaderboardID, std::int32_t nScore, const std::int32_t* pDetails,
                           int nDetails, std::uint64_t qwClip);
int SteamDownloadLeaderboard(std::uint32_t dwLeaderboardID, int nKind, int nStart, int nEnd);
int SteamIsSignedIn();
TLeaderboardDownload* SteamTakeLeaderboardDownload();

// Shared files: results in OnlineResults.h (0 started, 1 bad request or busy, 1229 not logged on,
// 1627 refused or failed). The user index is not used.
int SteamUGCUpload(int nUserIndex, const char* pszFileName, const TUGCTagList* pTags, CMemoryStream* pData,
                   CMemoryStream* pMetadata, std::uint64_t* pResult, UGCCompletionCallback pCallback,
                   int nUserData);
int SteamUGCDownload(int nUserIndex, std::uint64_t qwFile, CMemoryStream* pStream,
                     UGCCompletionCallback pCallback, int nUserData);
void SteamUGCCancelDownload();
int SteamUGCDelete(int nUserIndex, std::uint64_t qwFile);
const TUGCResult* SteamGetUGCResults(std::uint32_t* pCount, std::uint32_t* pStart, std::uint32_t* pTotal);
std::uint32_t SteamGetUGCTotal();
int SteamCanUploadUGC();
// The listing, votes and tag queries the service does not offer: always 1627 (SteamUGCIsReady: 1).
int SteamUGCEnumerate(int nUserIndex, int nStart, int nCount, int bRefresh);
int SteamUGCRequestPage(int nStart);
int SteamUGCGetVote(int nUserIndex, std::uint64_t qwFile, int* pValue, int, int);
int SteamUGCSetVote(int nUserIndex, std::uint64_t qwFile, int nState);
int SteamUGCQueryTagged(int, int, const TUGCTagList* pTags, int);
int SteamUGCIsReady(std::uint64_t qwFile);

// The IP country packed for a stat: first letter in bits 0..7, second in bits 8..15.
std::uint32_t SteamPackedIPCountry();

// A new GUID in its registry text form ("{...}", 38 characters), cut to fit `capacity` bytes with
// its terminating zero; the buffer is emptied first and stays empty when no GUID can be made.
void SteamMakeGuidString(std::size_t capacity, char* pszBuffer);
// The id in decimal, cut to fit `capacity` bytes with its terminating zero.
void SteamFormatSteamID(char* pszBuffer, std::size_t capacity, std::uint64_t id);
// Each byte as two upper-case hexadecimal digits and a terminating zero; nothing at all when the
// bytes or the buffer are missing, n is 0 or the capacity is below 2n + 1.
void HexEncode(const void* pBytes, std::size_t n, char* pszBuffer, std::size_t capacity);
// The bytes of a hexadecimal text (either case); 0 when the text is missing, its length is odd, a
// character is not a hexadecimal digit or it needs more than `capacity` bytes; else the byte count.
std::size_t HexDecode(const char* pszText, void* pOut, std::size_t capacity);
// Seconds since 1970-01-01 (negative before it), also into pOutPair (low, high words) when given;
// 0 for a time SystemTimeToFileTime refuses.
std::int64_t SystemTimeToUnixTime(const SYSTEMTIME* pTime, std::uint32_t* pOutPair);
// The UTC date of seconds since 1970 (a 64-bit count: dates after 2038 are right); FALSE for a
// time before 1601 or beyond what FILETIME holds.
int UnixTimeToSystemTime(std::int64_t seconds, SYSTEMTIME* pTime);
