// The local service's shared files: sharing copies a cloud file of the user into the root's "ugc"
// folder under a new handle, so that any user of the root can download it.

#include "platform/steam/LocalService.h"
#include "platform/steam/SteamCallbacks.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace
{

std::int64_t SecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

template <std::size_t N> void CopyName(char (&target)[N], const std::string& name)
{
    std::memset(target, 0, N);
    std::memcpy(target, name.data(), std::min(name.size(), N - 1));
}

} // namespace

SteamAPICall_t CLocalService::FileShare(const char* pchFile)
{
    if (!pchFile || !COnlineStore::IsValidCloudFileName(pchFile))
        return k_uAPICallInvalid;
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("fileshare", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    RemoteStorageFileShareResult_t shared{};
    shared.m_eResult = k_EResultFail;
    CopyName(shared.m_rgchFilename, pchFile);
    if (failure == EOnlineFailure::None)
    {
        if (m_Store.CloudFileSize(m_User.accountId, pchFile) < 0)
            shared.m_eResult = k_EResultFileNotFound;
        else if (const std::optional<TSharedFile> file =
                     m_Store.ShareCloudFile(m_User.accountId, pchFile, SecondsNow()))
        {
            shared.m_eResult = k_EResultOK;
            shared.m_hFile = file->handle;
        }
    }
    Deliver(call, failure, shared);
    return call;
}

CLocalService::TFileDownload* CLocalService::FindFileDownload(UGCHandle_t hContent)
{
    const auto found = std::find_if(m_FileDownloads.begin(), m_FileDownloads.end(),
                                    [hContent](const TFileDownload& d) { return d.file.handle == hContent; });
    return found == m_FileDownloads.end() ? nullptr : &*found;
}

SteamAPICall_t CLocalService::UGCDownload(UGCHandle_t hContent, uint32)
{
    if (hContent == 0 || hContent == k_UGCHandleInvalid)
        return k_uAPICallInvalid;
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("ugcdownload", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    RemoteStorageDownloadUGCResult_t downloaded{};
    downloaded.m_eResult = k_EResultFail;
    downloaded.m_hFile = hContent;
    downloaded.m_nAppID = kAppId;
    if (failure == EOnlineFailure::None)
    {
        const std::optional<TSharedFile> file = m_Store.FindSharedFile(hContent);
        TFileDownload download;
        if (!file)
            downloaded.m_eResult = k_EResultFileNotFound;
        else if (file->size <= std::numeric_limits<int32>::max() &&
                 m_Store.ReadSharedFile(*file, download.bytes))
        {
            download.file = *file;
            download.name = file->name;
            downloaded.m_eResult = k_EResultOK;
            downloaded.m_nSizeInBytes = static_cast<int32>(file->size);
            downloaded.m_ulSteamIDOwner = CSteamID::FromAccountID(file->ownerId).ConvertToUint64();
            CopyName(downloaded.m_pchFileName, file->name);
            if (TFileDownload* earlier = FindFileDownload(hContent))
                *earlier = std::move(download);
            else
                m_FileDownloads.push_back(std::move(download));
        }
    }
    Deliver(call, failure, downloaded);
    return call;
}

int32 CLocalService::UGCRead(UGCHandle_t hContent, void* pvData, int32 cubDataToRead, uint32 cOffset,
                             EUGCReadAction eAction)
{
    TFileDownload* download = FindFileDownload(hContent);
    if (!download || cubDataToRead < 0 || (cubDataToRead > 0 && !pvData))
        return 0;
    const std::size_t size = download->bytes.size();
    const std::size_t offset = std::min<std::size_t>(cOffset, size);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(cubDataToRead), size - offset);
    if (count > 0)
        std::memcpy(pvData, download->bytes.data() + offset, count);
    const bool bFinished = offset + count == size;
    if (eAction == k_EUGCRead_Close || (eAction == k_EUGCRead_ContinueReadingUntilFinished && bFinished))
        m_FileDownloads.erase(m_FileDownloads.begin() + (download - m_FileDownloads.data()));
    return static_cast<int32>(count);
}

bool CLocalService::GetUGCDetails(UGCHandle_t hContent, AppId_t* pnAppID, char** ppchName,
                                  int32* pnFileSizeInBytes, CSteamID* pSteamIDOwner)
{
    TFileDownload* download = FindFileDownload(hContent);
    if (!download)
        return false;
    if (pnAppID)
        *pnAppID = kAppId;
    if (ppchName)
        *ppchName = download->name.data();
    if (pnFileSizeInBytes)
        *pnFileSizeInBytes = static_cast<int32>(download->bytes.size());
    if (pSteamIDOwner)
        *pSteamIDOwner = CSteamID::FromAccountID(download->file.ownerId);
    return true;
}

SteamAPICall_t CLocalService::DeletePublishedFile(PublishedFileId_t unPublishedFileId)
{
    EOnlineFailure failure = EOnlineFailure::None;
    const SteamAPICall_t call = NewCall("deleteshared", &failure);
    if (call == k_uAPICallInvalid)
        return call;
    RemoteStorageDeletePublishedFileResult_t deleted{};
    deleted.m_eResult = k_EResultFail;
    deleted.m_nPublishedFileId = unPublishedFileId;
    if (failure == EOnlineFailure::None)
    {
        const std::optional<TSharedFile> file = m_Store.FindSharedFile(unPublishedFileId);
        if (!file)
            deleted.m_eResult = k_EResultFileNotFound;
        else if (file->ownerId != m_User.accountId)
            deleted.m_eResult = k_EResultAccessDenied;
        else if (m_Store.DeleteSharedFile(unPublishedFileId, m_User.accountId))
            deleted.m_eResult = k_EResultOK;
    }
    Deliver(call, failure, deleted);
    return call;
}
