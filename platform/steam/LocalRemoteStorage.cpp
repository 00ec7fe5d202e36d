#include "platform/steam/LocalService.h"

#include <limits>

namespace
{

bool IsName(const char* pchFile)
{
    return pchFile && COnlineStore::IsValidCloudFileName(pchFile);
}

} // namespace

bool CLocalService::FileWrite(const char* pchFile, const void* pvData, int32 cubData)
{
    return FileWriteAfterRenames(pchFile, pvData, cubData, nullptr, 0);
}

bool CLocalService::FileWriteAfterRenames(const char* pchFile, const void* pvData, int32 cubData,
                                          const Rename_t* pRenames, int nRenames)
{
    if (!IsName(pchFile) || cubData < 0 || (cubData > 0 && !pvData) || nRenames < 0 ||
        (nRenames > 0 && !pRenames) || FailureOf("cloudwrite") != EOnlineFailure::None)
        return false;
    std::vector<std::pair<std::string, std::string>> renames;
    for (int i = 0; i < nRenames; ++i)
    {
        if (!IsName(pRenames[i].m_pchFrom) || !IsName(pRenames[i].m_pchTo))
            return false;
        renames.emplace_back(pRenames[i].m_pchFrom, pRenames[i].m_pchTo);
    }
    return m_Store.WriteCloudFile(m_User.accountId, pchFile, pvData, cubData, renames);
}

int32 CLocalService::FileRead(const char* pchFile, void* pvData, int32 cubDataToRead)
{
    if (!IsName(pchFile) || cubDataToRead < 0 || (cubDataToRead > 0 && !pvData) ||
        FailureOf("cloudread") != EOnlineFailure::None)
        return 0;
    const std::int64_t read = m_Store.ReadCloudFile(m_User.accountId, pchFile, pvData, cubDataToRead);
    return read < 0 ? 0 : static_cast<int32>(read);
}

bool CLocalService::FileExists(const char* pchFile)
{
    return IsName(pchFile) && m_Store.CloudFileSize(m_User.accountId, pchFile) >= 0;
}

int32 CLocalService::GetFileSize(const char* pchFile)
{
    const std::int64_t size = IsName(pchFile) ? m_Store.CloudFileSize(m_User.accountId, pchFile) : -1;
    if (size < 0)
        return 0;
    return size > std::numeric_limits<int32>::max() ? std::numeric_limits<int32>::max()
                                                    : static_cast<int32>(size);
}

bool CLocalService::FileDelete(const char* pchFile)
{
    return IsName(pchFile) && FailureOf("clouddelete") == EOnlineFailure::None &&
           m_Store.DeleteCloudFile(m_User.accountId, pchFile);
}

int32 CLocalService::GetFileCount()
{
    return static_cast<int32>(m_Store.ListCloudFiles(m_User.accountId).size());
}

const char* CLocalService::GetFileNameAndSize(int iFile, int32* pnFileSizeInBytes)
{
    const std::vector<TCloudFileInfo> files = m_Store.ListCloudFiles(m_User.accountId);
    if (pnFileSizeInBytes)
        *pnFileSizeInBytes = 0;
    if (iFile < 0 || static_cast<std::size_t>(iFile) >= files.size())
        return "";
    const TCloudFileInfo& file = files[static_cast<std::size_t>(iFile)];
    if (pnFileSizeInBytes)
        *pnFileSizeInBytes =
            static_cast<int32>(std::min<std::int64_t>(file.size, std::numeric_limits<int32>::max()));
    m_strFileName = file.name;
    return m_strFileName.c_str();
}
