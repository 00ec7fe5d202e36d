// The client's shared files: one upload (compressed, written as a cloud file, then shared) and one
// download (fetched, read, uncompressed) at a time, each ending with its caller's completion; and
// the shared-file listing, which no operation of the game fills.

#include "powder/Online/SteamClient.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamFunctions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// The largest clip shared, before compression: also what an empty download target is sized to.
constexpr std::size_t kMaxSharedClipSize = 3145728;

bool IsUsableHandle(UGCHandle_t hFile)
{
    return hFile != 0 && hFile != k_UGCHandleInvalid;
}

} // namespace

// Copies the pointers, not the texts, so the source's strings must outlive the target. The count
// is limited first, which keeps the copy inside the target's array.
void CopyTagList(const TUGCTagList* pSource, TUGCTagList& target)
{
    target = TUGCTagList{};
    if (!pSource)
        return;
    target.m_dwCount = std::min(pSource->m_dwCount, TUGCTagList::kMaxTags);
    std::copy_n(pSource->m_pszTags, target.m_dwCount, target.m_pszTags);
}

// A full list loses its last tag to make room. Putting x in front of a, b gives x, a, b. As in
// CopyTagList, only the pointer is stored.
void InsertTag(TUGCTagList& list, const char* pszTag, bool bAtFront)
{
    list.m_dwCount = std::min(list.m_dwCount, TUGCTagList::kMaxTags - 1);
    if (bAtFront)
    {
        // The ranges overlap by all but one slot, so the copy has to run from the back to avoid
        // overwriting tags not yet moved.
        std::copy_backward(list.m_pszTags, list.m_pszTags + list.m_dwCount,
                           list.m_pszTags + list.m_dwCount + 1);
        list.m_pszTags[0] = pszTag;
    }
    else
        list.m_pszTags[list.m_dwCount] = pszTag;
    ++list.m_dwCount;
}

// Checks the request, copies the clip and starts its compression. The rest happens in the pump:
// ShareCompressedUpload writes and shares the file, then OnShareUGC or ClearPendingUpload calls
// the completion. When this returns anything but kOnlineDone, nothing is pending and the
// completion is not called.
int CSteamClient::UGCUpload(const char* pszFileName, const TUGCTagList* pTags, CMemoryStream* pData,
                            CMemoryStream* pMetadata, std::uint64_t* pResult, UGCCompletionCallback pCallback,
                            int nUserData)
{
    std::uint64_t qwUser = 0;
    if (!GetLocalUser(&qwUser))
        return kOnlineNotLoggedOn;
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    if (!storage || !pData || pData->GetSize() == 0 || pData->GetSize() > kMaxSharedClipSize ||
        IsUGCUploadPending())
        return kOnlineFailed;
    DEBUG_LOG_AT("Uploading data %d, blob %d", static_cast<int>(pData->GetSize()),
                 pMetadata ? static_cast<int>(pMetadata->GetSize()) : 0);
    m_PendingUpload = TUGCUpload{};
    if (pszFileName && *pszFileName)
        std::snprintf(m_PendingUpload.szFileName, sizeof m_PendingUpload.szFileName, "%s", pszFileName);
    else
    {
        SteamMakeGuidString(sizeof m_PendingUpload.szFileName, m_PendingUpload.szFileName);
        DEBUG_LOG_AT("No filename supplied! Using guid '%s' as filename.", m_PendingUpload.szFileName);
    }
    // A non-null pResult is what marks an upload as pending, so a caller who wants no handle gets
    // the upload's own field as the target. A pointer passed in must stay valid until the
    // completion.
    m_PendingUpload.pResult = pResult ? pResult : &m_PendingUpload.hShared;
    m_PendingUpload.pCallback = pCallback;
    m_PendingUpload.nUserData = nUserData;
    // The service keeps neither tags nor metadata of a shared file: they are counted for the log.
    TUGCTagList tags;
    CopyTagList(pTags, tags);
    char szUser[24];
    SteamFormatSteamID(szUser, sizeof szUser, qwUser);
    // The list now points into szUser, so it must not be kept beyond this function.
    InsertTag(tags, szUser, true);
    DEBUG_LOG_AT("Compressing file: '%s', data %d, tags %d", m_PendingUpload.szFileName,
                 static_cast<int>(pData->GetSize()), static_cast<int>(tags.m_dwCount));
    // The worker compresses its own copy: the caller's clip may go as soon as this returns.
    auto clip = std::make_shared<CMemoryStream>();
    // The upload is already marked as pending here. Without the reset a failed allocation would
    // block later uploads.
    if (!clip->SetSize(pData->GetSize()))
    {
        m_PendingUpload = TUGCUpload{};
        return kOnlineFailed;
    }
    std::memcpy(clip->GetData(), pData->GetData(), pData->GetSize());
    // The async policy is needed: a deferred task would never report ready to the zero wait in
    // ShareCompressedUpload. The worker shares ownership of the copy and touches no member of the
    // client, so it needs no lock.
    m_UploadCompression = std::async(std::launch::async,
                                     [clip]
                                     {
                                         auto compressed = std::make_unique<CMemoryStream>();
                                         // A null result carries the failure over to the main
                                         // thread, where the upload is then ended.
                                         if (!ZipCompress(*compressed, *clip))
                                             compressed.reset();
                                         return compressed;
                                     });
    return kOnlineDone;
}

void CSteamClient::WaitForUploadCompression() const
{
    // Waiting leaves the future valid, so the pump can still collect the result.
    if (m_UploadCompression.valid())
        m_UploadCompression.wait();
}

// Once the worker is done: the cloud file written and shared, or the upload failed with only its own
// file deleted.
void CSteamClient::ShareCompressedUpload()
{
    // A wait of zero only polls, so the pump does not stall while the worker runs.
    if (!m_UploadCompression.valid() ||
        m_UploadCompression.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // Taking the result makes the future invalid, so later pumps stop at the test above and the
    // clip is shared once.
    const std::unique_ptr<CMemoryStream> compressed = m_UploadCompression.get();
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    if (!compressed || !storage || !WriteCloudFile(m_PendingUpload.szFileName, compressed.get()))
    {
        DEBUG_LOG_AT("Failed to write the shared file '%s'", m_PendingUpload.szFileName);
        ClearPendingUpload(1);
        return;
    }
    // The service shares a file by its cloud name, so the write has to come first.
    const SteamAPICall_t call = storage->FileShare(m_PendingUpload.szFileName);
    if (call == k_uAPICallInvalid)
    {
        DEBUG_LOG_AT("Failed to upload!");
        ClearPendingUpload(1);
        return;
    }
    // The upload stays pending until this answers, which keeps a second one from reusing its file
    // name and completion.
    m_ShareResult.Set(call, this, &CSteamClient::OnShareUGC);
}

void CSteamClient::OnShareUGC(RemoteStorageFileShareResult_t* pResult, bool bIOFailure)
{
    if (bIOFailure || pResult->m_eResult != k_EResultOK)
    {
        DEBUG_LOG_AT("Share ERROR! failing upload");
        IO_FAILED();
        ClearPendingUpload(1);
        return;
    }
    DEBUG_LOG_AT("Successfully shared file '%s' (id = %lld)", m_PendingUpload.szFileName,
                 static_cast<long long>(pResult->m_hFile));
    // Copied and cleared before the completion runs, so that the completion can start the next
    // upload without being refused as busy.
    const TUGCUpload upload = m_PendingUpload;
    m_PendingUpload = TUGCUpload{};
    *upload.pResult = pResult->m_hFile;
    if (upload.pCallback)
        upload.pCallback(kOnlineDone, upload.nUserData);
}

// Ends the pending upload. Reason 0 clears it silently; for another reason the cloud file is
// deleted and the completion told. Reason 2 is passed on as 2, while the 1 used for write and
// share failures becomes kOnlineTransferFailed.
void CSteamClient::ClearPendingUpload(int nReason)
{
    const TUGCUpload upload = m_PendingUpload;
    m_PendingUpload = TUGCUpload{};
    if (nReason != 0)
    {
        DEBUG_LOG_AT("Upload failed! Trying to delete the UGC item..");
        if (ISteamRemoteStorage* storage = m_bInitialized ? SteamRemoteStorage() : nullptr)
        {
            // Uses the copy, because the pending upload is already blank at this point.
            storage->FileDelete(upload.szFileName);
            if (IsUsableHandle(upload.hShared))
                m_DeleteResult.Set(storage->DeletePublishedFile(upload.hShared), this,
                                   &CSteamClient::OnDeleteUGC);
        }
        if (upload.pCallback)
            upload.pCallback(nReason == 2 ? 2 : kOnlineTransferFailed, upload.nUserData);
    }
}

// Nothing waits for this result, so it is only logged.
void CSteamClient::OnDeleteUGC(RemoteStorageDeletePublishedFileResult_t* pResult, bool bIOFailure)
{
    if (!bIOFailure && pResult->m_eResult == k_EResultOK)
        DEBUG_LOG_AT("Successfully deleted UGC item");
    else
        DEBUG_LOG_AT("Delete ERROR!");
}

// Returns kOnlineDone once the service has taken the request; the content comes through
// OnDownloadUGC. The stream's pointer is kept, so the stream must live until the completion runs
// or the download is cancelled.
int CSteamClient::UGCDownload(UGCHandle_t hFile, CMemoryStream* pStream, UGCCompletionCallback pCallback,
                              int nUserData)
{
    if (!m_bInitialized || !IsLoggedOn())
        return kOnlineNotLoggedOn;
    if (!IsUsableHandle(hFile) || !pStream || IsUGCDownloadPending())
        return kOnlineBadRequest;
    DEBUG_LOG_AT("Downloading UGC id %llu", static_cast<unsigned long long>(hFile));
    // Room for the largest clip an upload accepts; trimmed to what was inflated.
    if (pStream->GetSize() == 0 && !pStream->SetSize(kMaxSharedClipSize))
        return kOnlineBadRequest;
    const SteamAPICall_t call = SteamRemoteStorage()->UGCDownload(hFile, 0);
    if (call == k_uAPICallInvalid)
    {
        DEBUG_LOG_AT("Download failed!");
        return kOnlineFailed;
    }
    // Recorded only after the service took the call, so a refusal leaves nothing pending and the
    // return value is the caller's only answer.
    m_PendingDownload = TUGCDownload{hFile, pStream, pCallback, nUserData};
    m_UGCDownloadResult.Set(call, this, &CSteamClient::OnDownloadUGC);
    return kOnlineDone;
}

// The completion is not called. After this the client no longer holds the caller's stream.
void CSteamClient::CancelUGCDownload()
{
    m_UGCDownloadResult.Cancel();
    m_PendingDownload = TUGCDownload{};
}

// Clears the download before calling back, for the same reason as OnShareUGC: the completion may
// start another one.
void CSteamClient::FinishUGCDownload(int nResult)
{
    const TUGCDownload download = m_PendingDownload;
    m_PendingDownload = TUGCDownload{};
    if (download.pCallback)
        download.pCallback(nResult, download.nUserData);
}

void CSteamClient::OnDownloadUGC(RemoteStorageDownloadUGCResult_t* pResult, bool bIOFailure)
{
    ISteamRemoteStorage* storage = m_bInitialized ? SteamRemoteStorage() : nullptr;
    if (bIOFailure || pResult->m_eResult != k_EResultOK || !storage)
    {
        DEBUG_LOG_AT("Download done with results - IOFail (%d) | eResult (%d)", bIOFailure ? 1 : 0,
                     static_cast<int>(pResult->m_eResult));
        DEBUG_LOG_AT("Download failed!");
        FinishUGCDownload(kOnlineTransferFailed);
        IO_FAILED();
        return;
    }
    DEBUG_LOG_AT("Downloading file '%s': %d bytes", pResult->m_pchFileName, pResult->m_nSizeInBytes);
    // Holds the compressed bytes, so the caller's stream is not written to until the whole file
    // has been read.
    CMemoryStream scratch;
    if (pResult->m_nSizeInBytes <= 0 || !scratch.SetSize(static_cast<std::size_t>(pResult->m_nSizeInBytes)))
    {
        // Reads no bytes; the call is made for its close flag, which releases the downloaded file
        // on the service's side.
        storage->UGCRead(pResult->m_hFile, nullptr, 0, 0, k_EUGCRead_Close);
        FinishUGCDownload(kOnlineTransferFailed);
        return;
    }
    // Asks for the whole file in one read that also closes it, so the failure path below has
    // nothing left to release. A short count is a failure.
    if (storage->UGCRead(pResult->m_hFile, scratch.GetData(), pResult->m_nSizeInBytes, 0, k_EUGCRead_Close) !=
        pResult->m_nSizeInBytes)
    {
        DEBUG_LOG_AT("Error reading downloaded file!");
        FinishUGCDownload(kOnlineTransferFailed);
        return;
    }
    DEBUG_LOG_AT("Successfully downloaded %d bytes", pResult->m_nSizeInBytes);
    // The download must still be pending here, as the target stream is reached through it.
    if (!ZipUncompress(*m_PendingDownload.pTarget, scratch))
    {
        DEBUG_LOG_AT("Error uncompressing!");
        FinishUGCDownload(kOnlineTransferFailed);
        return;
    }
    // Has to come before FinishUGCDownload, which clears the target pointer and runs the
    // completion; that way the completion reads from the start of the clip.
    m_PendingDownload.pTarget->SetPosition(0);
    FinishUGCDownload(kOnlineDone);
}

int CSteamClient::UGCDelete(UGCHandle_t)
{
    if (!m_bInitialized || !IsLoggedOn())
        return kOnlineNotLoggedOn;
    // Only a file of the listing can be deleted, and no operation of the game fills the listing.
    DEBUG_LOG_AT("ID not found in mirror entry, DownloadMetadata was not called, unable to delete!");
    return kOnlineBadRequest;
}

int CSteamClient::CanUploadUGC()
{
    return m_bInitialized && IsLoggedOn() ? 1 : 0;
}

// While logged off the three outputs are left untouched. Otherwise those given are filled even
// when the listing is empty and null is returned.
const TUGCResult* CSteamClient::GetUGCResults(std::uint32_t* pCount, std::uint32_t* pStart,
                                              std::uint32_t* pTotal)
{
    if (!CanUploadUGC())
        return nullptr;
    if (pTotal)
        *pTotal = m_dwTotalResults;
    if (pCount)
        *pCount = m_dwNumResults;
    if (pStart)
        *pStart = m_dwStartIndex;
    return m_dwTotalResults != 0 && m_dwNumResults != 0 ? m_UGCResults : nullptr;
}

std::uint32_t CSteamClient::GetUGCTotal()
{
    return CanUploadUGC() ? m_dwTotalResults : 0;
}
