#pragma once

#include "platform/steam/SteamTypes.h"
#include "platform/win32/SystemTime.h"

#include <cstdint>

class CMemoryStream;

// Told how a shared-file transfer ended: 0 done, 88 failed, 2 an update of a shared file failed.
using UGCCompletionCallback = void (*)(int nResult, int nUserData);

// Up to 16 tags of a shared file.
struct TUGCTagList
{
    static constexpr std::uint32_t kMaxTags = 16;
    const char* m_pszTags[kMaxTags] = {};
    std::uint32_t m_dwCount = 0;
};

// Copies the pointers, at most 16 (a null source gives none).
void CopyTagList(const TUGCTagList* pSource, TUGCTagList& target);
// Makes room for one more (at most 16 in all) and puts the tag first or last.
void InsertTag(TUGCTagList& list, const char* pszTag, bool bAtFront);

// The upload in flight; zeroed when it ends.
struct TUGCUpload
{
    UGCHandle_t hShared = 0;
    UGCCompletionCallback pCallback = nullptr;
    int nUserData = 0;
    // Where the handle goes on success; set while an upload is pending.
    std::uint64_t* pResult = nullptr;
    char szFileName[256] = {};
};

// The download in flight (hFile 0: none).
struct TUGCDownload
{
    UGCHandle_t hFile = 0;
    CMemoryStream* pTarget = nullptr;
    UGCCompletionCallback pCallback = nullptr;
    int nUserData = 0;
};

// One entry of the shared-file listing.
struct TUGCResult
{
    static constexpr int kListingSize = 50;
    static constexpr std::uint32_t kMetadataSize = 32;

    std::uint32_t dwReserved0 = 0;
    std::uint32_t dwMetadataSize = 0;
    std::uint8_t* pMetadata = nullptr;
    std::uint32_t dwReserved1 = 0;
    std::uint64_t qwOwner = 0;
    UGCHandle_t hFile = 0;
    SYSTEMTIME Time{};
    char szTitle[64] = {};
};
