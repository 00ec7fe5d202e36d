// The local service's shared files: sharing a copy, downloading and reading it as another user,
// deleting, a damaged copy on the disk and injected failures.

#include "CallResultRecorder.h"
#include "LocalServiceFixture.h"

#include "platform/steam/OnlineStore.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class SharedFileServiceTest : public LocalServiceTest
{
protected:
    void SetUp() override { config.bInMemoryDatabase = false; }
    std::optional<RemoteStorageFileShareResult_t> Share(const char* name)
    {
        CCallResultRecorder<RemoteStorageFileShareResult_t> shared;
        shared.Set(SteamRemoteStorage()->FileShare(name));
        Pump(config.nLatency);
        return shared.value;
    }
    std::optional<RemoteStorageDownloadUGCResult_t> Fetch(UGCHandle_t handle)
    {
        CCallResultRecorder<RemoteStorageDownloadUGCResult_t> downloaded;
        downloaded.Set(SteamRemoteStorage()->UGCDownload(handle, 0));
        Pump(config.nLatency);
        return downloaded.value;
    }
    std::string ReadAll(UGCHandle_t handle, int32 size)
    {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const int32 read = SteamRemoteStorage()->UGCRead(handle, bytes.data(), size, 0,
                                                         k_EUGCRead_ContinueReadingUntilFinished);
        bytes.resize(static_cast<std::size_t>(read));
        return bytes;
    }
};

TEST_F(SharedFileServiceTest, AnotherUserDownloadsTheCopyAsItWasShared)
{
    ASSERT_TRUE(Start());
    const std::uint64_t owner = SteamUser()->GetSteamID().ConvertToUint64();
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("Event 7 {guid}", "clip bytes", 10));
    const std::optional<RemoteStorageFileShareResult_t> shared = Share("Event 7 {guid}");
    ASSERT_TRUE(shared && shared->m_eResult == k_EResultOK);
    EXPECT_NE(0u, shared->m_hFile);
    EXPECT_NE(k_UGCHandleInvalid, shared->m_hFile);
    EXPECT_STREQ("Event 7 {guid}", shared->m_rgchFilename);
    // A later write of the cloud file does not reach the shared copy.
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("Event 7 {guid}", "other", 5));

    config.user = "Rival";
    ASSERT_TRUE(Start());
    const std::optional<RemoteStorageDownloadUGCResult_t> fetched = Fetch(shared->m_hFile);
    ASSERT_TRUE(fetched && fetched->m_eResult == k_EResultOK);
    EXPECT_EQ(10, fetched->m_nSizeInBytes);
    EXPECT_EQ(owner, fetched->m_ulSteamIDOwner);
    EXPECT_STREQ("Event 7 {guid}", fetched->m_pchFileName);
    char* name = nullptr;
    int32 size = 0;
    CSteamID who;
    ASSERT_TRUE(SteamRemoteStorage()->GetUGCDetails(shared->m_hFile, nullptr, &name, &size, &who));
    EXPECT_STREQ("Event 7 {guid}", name);
    EXPECT_EQ(owner, who.ConvertToUint64());

    char part[4] = {};
    EXPECT_EQ(4, SteamRemoteStorage()->UGCRead(shared->m_hFile, part, 4, 5, k_EUGCRead_ContinueReading));
    EXPECT_EQ("byte", std::string(part, 4));
    EXPECT_EQ("clip bytes", ReadAll(shared->m_hFile, 64));
    // Read to the end: the bytes are let go.
    EXPECT_EQ(0, SteamRemoteStorage()->UGCRead(shared->m_hFile, part, 4, 0, k_EUGCRead_ContinueReading));
}

TEST_F(SharedFileServiceTest, EachShareIsItsOwnFileAndOnlyTheOwnerDeletesIt)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "first", 5));
    const UGCHandle_t first = Share("clip")->m_hFile;
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "second", 6));
    const UGCHandle_t second = Share("clip")->m_hFile;
    ASSERT_NE(first, second);
    EXPECT_EQ(k_EResultFileNotFound, Share("missing")->m_eResult);
    EXPECT_EQ(k_uAPICallInvalid, SteamRemoteStorage()->FileShare("../escape"));

    const auto remove = [this](PublishedFileId_t id)
    {
        CCallResultRecorder<RemoteStorageDeletePublishedFileResult_t> deleted;
        deleted.Set(SteamRemoteStorage()->DeletePublishedFile(id));
        Pump();
        return deleted.value ? deleted.value->m_eResult : EResult{};
    };
    config.user = "Rival";
    ASSERT_TRUE(Start());
    EXPECT_EQ(k_EResultAccessDenied, remove(first));
    config.user = "Player";
    ASSERT_TRUE(Start());
    EXPECT_EQ(k_EResultOK, remove(first));
    EXPECT_EQ(k_EResultFileNotFound, remove(first));
    EXPECT_EQ(k_EResultFileNotFound, Fetch(first)->m_eResult);
    EXPECT_FALSE(std::filesystem::exists(GetRunningOnlineStore()->SharedFilePath(first)));
    ASSERT_EQ(k_EResultOK, Fetch(second)->m_eResult);
    EXPECT_EQ("second", ReadAll(second, 6));
}

TEST_F(SharedFileServiceTest, ACopyOfAnotherSizeThanRecordedIsNotServed)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "0123456789", 10));
    const UGCHandle_t handle = Share("clip")->m_hFile;
    const std::string path = GetRunningOnlineStore()->SharedFilePath(handle);
    for (const char* damaged : {"01234", "0123456789AB", ""})
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        const std::optional<RemoteStorageDownloadUGCResult_t> fetched = Fetch(handle);
        ASSERT_TRUE(fetched) << damaged;
        EXPECT_EQ(k_EResultFail, fetched->m_eResult) << damaged;
        EXPECT_EQ(0, SteamRemoteStorage()->UGCRead(handle, nullptr, 0, 0, k_EUGCRead_Close));
    }
    std::filesystem::remove(path);
    EXPECT_EQ(k_EResultFail, Fetch(handle)->m_eResult);
    EXPECT_EQ(k_uAPICallInvalid, SteamRemoteStorage()->UGCDownload(0, 0));
    EXPECT_EQ(k_uAPICallInvalid, SteamRemoteStorage()->UGCDownload(k_UGCHandleInvalid, 0));
}

TEST_F(SharedFileServiceTest, AnInjectedShareOrDownloadFailureSharesAndServesNothing)
{
    for (const EOnlineFailure mode : {EOnlineFailure::IOFailure, EOnlineFailure::BadResult,
                                      EOnlineFailure::NeverDelivered, EOnlineFailure::NoCall})
    {
        config.failures = {{"fileshare", mode}, {"ugcdownload", mode}};
        ASSERT_TRUE(Start());
        ASSERT_TRUE(SteamRemoteStorage()->FileWrite("clip", "bytes", 5));
        const std::size_t before = GetRunningOnlineStore()->ListSharedFiles().size();
        const std::optional<RemoteStorageFileShareResult_t> shared = Share("clip");
        EXPECT_FALSE(shared && shared->m_eResult == k_EResultOK);
        EXPECT_EQ(before, GetRunningOnlineStore()->ListSharedFiles().size());

        const std::optional<TSharedFile> file = GetRunningOnlineStore()->ShareCloudFile(1, "clip", 0);
        ASSERT_TRUE(file);
        const std::optional<RemoteStorageDownloadUGCResult_t> fetched = Fetch(file->handle);
        EXPECT_FALSE(fetched && fetched->m_eResult == k_EResultOK);
        char byte = 0;
        EXPECT_EQ(0, SteamRemoteStorage()->UGCRead(file->handle, &byte, 1, 0, k_EUGCRead_Close));
    }
}

} // namespace
