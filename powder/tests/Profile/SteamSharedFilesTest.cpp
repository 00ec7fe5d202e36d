// The client's shared files over the local service: the size bound, one transfer of each kind at a
// time, failures ending in 88 with only the upload's own file deleted, a 3 MB clip round trip into
// an empty stream, a cancelled download, and the listing that stays empty.

#include "ProfileFixture.h"

#include "powder/Online/OnlineResults.h"
#include "powder/Online/SteamClient.h"

#include <string>
#include <vector>

namespace
{

// Completions in the order they arrive. The list is a global because the callback is a plain
// function, so SetUp must empty it or one test would see the calls of another.
std::vector<int> gCompletions;

void NoteCompletion(int nResult, int nUserData)
{
    // Packs both values into one number: a result of 88 for user data 2 reads 88002, and a
    // success, whose result is 0, leaves the bare user data. This works while user data stays
    // below 1000.
    gCompletions.push_back(nResult * 1000 + nUserData);
}

class SteamSharedFilesTest : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        gCompletions.clear();
    }
    static void Fill(CMemoryStream& stream, std::size_t size, unsigned seed = 1)
    {
        // The same size and seed give the same bytes, so a test can rebuild the expected clip
        // later instead of keeping the one it sent.
        stream.SetSize(size);
        // Bytes zlib cannot shrink much, like a real clip's.
        unsigned value = seed;
        for (std::size_t i = 0; i < size; ++i)
        {
            value = value * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so the byte comes from
            // bits 16 to 23. Seed 1 starts with 198.
            stream.GetData()[i] = static_cast<unsigned char>(value >> 16);
        }
    }
    int Upload(const char* name, std::size_t size, std::uint64_t* pHandle, int nUserData = 1)
    {
        // This stream is gone when the function returns, while the transfer ends in a later
        // Update, so the tests also rely on the upload not needing the caller's stream after the
        // call.
        CMemoryStream data;
        Fill(data, size);
        return SteamUGCUpload(0, name, nullptr, &data, nullptr, pHandle, NoteCompletion, nUserData);
    }
    // Each pump as the game's, once the upload's worker has compressed its clip.
    void Update(int count = 1)
    {
        // Without this wait a pump could run before the worker is done, and the number of pumps a
        // test needs would depend on thread timing.
        gSteamClient.WaitForUploadCompression();
        for (int i = 0; i < count; ++i)
            SteamUpdate();
    }
    std::size_t CloudFileCount() { return CloudFiles().size(); }
};

TEST_F(SteamSharedFilesTest, AClipOfThreeMegabytesIsSharedAndDownloadedIntoAnEmptyStreamWhole)
{
    // 3 * 1024 * 1024 bytes. The bound is inclusive: this size is accepted and one byte more is
    // refused.
    constexpr std::size_t kLimit = 3145728;
    std::uint64_t handle = 0;
    EXPECT_EQ(kOnlineFailed, Upload("too big", kLimit + 1, &handle));
    EXPECT_EQ(0u, CloudFileCount()) << "nothing written";
    ASSERT_EQ(kOnlineDone, Upload("Part 1 - Stage 1 - Event 7 {a}", kLimit, &handle));
    EXPECT_EQ(0u, CloudFileCount()) << "compressed on a worker, written by a later pump";
    EXPECT_EQ(kOnlineFailed, Upload("second", 10, &handle)) << "one upload at a time";
    Update();
    ASSERT_EQ((std::vector<int>{1}), gCompletions);
    EXPECT_NE(0u, handle);
    // A download refuses both 0 and this value, so a real handle may be neither.
    EXPECT_NE(k_UGCHandleInvalid, handle);

    CMemoryStream target;
    ASSERT_EQ(kOnlineDone, SteamUGCDownload(0, handle, &target, NoteCompletion, 2));
    EXPECT_EQ(kOnlineBadRequest, SteamUGCDownload(0, handle, &target, NoteCompletion, 3)) << "busy";
    Update();
    ASSERT_EQ((std::vector<int>{1, 2}), gCompletions);
    CMemoryStream expected;
    // Upload fills with the default seed too, so these are the bytes that were sent.
    Fill(expected, kLimit);
    // Must stop the test on a mismatch, because the comparison below reads kLimit bytes from both
    // streams.
    ASSERT_EQ(kLimit, target.GetSize());
    EXPECT_EQ(0, std::memcmp(expected.GetData(), target.GetData(), kLimit));
}

TEST_F(SteamSharedFilesTest, RequestsRefusedAtOnceChangeNothingAndCallNoCompletion)
{
    CMemoryStream target;
    struct Case
    {
        const char* what;
        int result;
        int expected;
    };
    // The calls run here, in the order listed, while the table is being filled; the loop below
    // just compares the stored results. The stream is still empty at the upload row, which makes
    // it the empty clip.
    const Case cases[] = {
        {"handle 0", SteamUGCDownload(0, 0, &target, NoteCompletion, 1), kOnlineBadRequest},
        {"handle all ones", SteamUGCDownload(0, k_UGCHandleInvalid, &target, NoteCompletion, 1),
         kOnlineBadRequest},
        {"no stream", SteamUGCDownload(0, 5, nullptr, NoteCompletion, 1), kOnlineBadRequest},
        {"an empty clip", SteamUGCUpload(0, "x", nullptr, &target, nullptr, nullptr, NoteCompletion, 1),
         kOnlineFailed},
        {"delete: the listing is empty", SteamUGCDelete(0, 5), kOnlineBadRequest},
        {"enumerate", SteamUGCEnumerate(0, 0, 10, 1), kOnlineFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.what;
    // Starting from 7 shows that the call writes the zeros itself.
    std::uint32_t count = 7, total = 7;
    EXPECT_EQ(nullptr, SteamGetUGCResults(&count, nullptr, &total));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, total);
    EXPECT_EQ(1, SteamCanUploadUGC());

    SteamShutdown();
    // Changed between the shutdown and the new start, so that the service comes up logged off.
    config.state = EOnlineState::LoggedOff;
    SetLocalServiceConfig(&config);
    ASSERT_EQ(1, SteamInitialize());
    std::uint64_t handle = 0;
    EXPECT_EQ(kOnlineNotLoggedOn, Upload("x", 10, &handle));
    EXPECT_EQ(kOnlineNotLoggedOn, SteamUGCDownload(0, 5, &target, NoteCompletion, 1));
    // The same call gave kOnlineBadRequest while logged on, so the login is judged before the
    // handle.
    EXPECT_EQ(kOnlineNotLoggedOn, SteamUGCDelete(0, 5));
    EXPECT_EQ(0, SteamCanUploadUGC());
    // Several pumps give a stray completion time to arrive; the list has not been cleared since
    // SetUp, so the requests before the restart are covered too.
    Update(3);
    EXPECT_TRUE(gCompletions.empty());
}

TEST_F(SteamSharedFilesTest, AFailedShareDeletesOnlyItsOwnFileAndTheEarlierBestStaysDownloadable)
{
    std::uint64_t best = 0;
    ASSERT_EQ(kOnlineDone, Upload("Board {1}", 1000, &best));
    Update();
    // Set after the first upload has finished, so that one keeps its shared file.
    SetRunningOnlineFailure("fileshare", EOnlineFailure::BadResult);
    std::uint64_t next = 0;
    ASSERT_EQ(kOnlineDone, Upload("Board {2}", 1000, &next, 2));
    Update();
    EXPECT_EQ((std::vector<int>{1, 88002}), gCompletions);
    EXPECT_EQ(0u, next);
    EXPECT_EQ(1u, CloudFiles().count("Board {1}"));
    EXPECT_EQ(0u, CloudFiles().count("Board {2}"));

    SetRunningOnlineFailure("fileshare", EOnlineFailure::NoCall);
    // The call still answers kOnlineDone, since the share is tried in a later pump; its refusal
    // therefore has to come through the completion.
    ASSERT_EQ(kOnlineDone, Upload("Board {3}", 1000, &next, 3));
    Update();
    EXPECT_EQ(88003, gCompletions.back()) << "a share refused at once";
    EXPECT_EQ(0u, CloudFiles().count("Board {3}"));

    CMemoryStream target;
    ASSERT_EQ(kOnlineDone, SteamUGCDownload(0, best, &target, NoteCompletion, 4));
    Update();
    EXPECT_EQ(4, gCompletions.back());
    EXPECT_EQ(1000u, target.GetSize());
}

TEST_F(SteamSharedFilesTest, ADownloadThatCannotBeReadOrUncompressedEndsIn88)
{
    std::uint64_t me = 0;
    SteamGetLocalUser(&me);
    COnlineStore& store = *GetRunningOnlineStore();
    // Goes straight to the store, past the compression an upload would do. The 15 bytes are the
    // text without its terminator.
    ASSERT_TRUE(store.WriteCloudFile(static_cast<std::uint32_t>(me), "raw", "not zlib at all", 15));
    const std::uint64_t raw = store.ShareCloudFile(static_cast<std::uint32_t>(me), "raw", 0)->handle;
    struct Case
    {
        const char* what;
        std::uint64_t handle;
        const char* failure;
    };
    const Case cases[] = {
        {"bytes that are not a compressed clip", raw, nullptr},
        {"a handle nobody shared", raw + 1, nullptr},
        {"an I/O failure", raw, "io"},
    };
    for (const Case& c : cases)
    {
        gCompletions.clear();
        // Set for each case, with None as well, so that the failure of one case cannot leak into
        // another.
        SetRunningOnlineFailure("ugcdownload", c.failure ? EOnlineFailure::IOFailure : EOnlineFailure::None);
        CMemoryStream target;
        ASSERT_EQ(kOnlineDone, SteamUGCDownload(0, c.handle, &target, NoteCompletion, 9)) << c.what;
        Update();
        EXPECT_EQ((std::vector<int>{88009}), gCompletions) << c.what;
        // A download slot left taken would make the next case fail with kOnlineBadRequest.
        EXPECT_FALSE(gSteamClient.IsUGCDownloadPending()) << c.what;
    }
}

TEST_F(SteamSharedFilesTest, ACancelledDownloadsLateResultReachesNobody)
{
    std::uint64_t handle = 0;
    ASSERT_EQ(kOnlineDone, Upload("clip", 100, &handle));
    Update();
    gCompletions.clear();
    CMemoryStream first;
    ASSERT_EQ(kOnlineDone, SteamUGCDownload(0, handle, &first, NoteCompletion, 1));
    // The slot is free at once: the second download starts with no pump in between, while the
    // first result may still be on its way.
    SteamUGCCancelDownload();
    CMemoryStream second;
    ASSERT_EQ(kOnlineDone, SteamUGCDownload(0, handle, &second, NoteCompletion, 2));
    Update(3);
    EXPECT_EQ((std::vector<int>{2}), gCompletions);
    EXPECT_EQ(100u, second.GetSize());
}

TEST_F(SteamSharedFilesTest, WithoutANameAGuidNamesTheCloudFile)
{
    std::uint64_t handle = 0;
    ASSERT_EQ(kOnlineDone, Upload(nullptr, 10, &handle));
    Update();
    const auto files = CloudFiles();
    ASSERT_EQ(1u, files.size());
    const std::string name = files.begin()->first;
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    EXPECT_EQ(38u, name.size());
    EXPECT_EQ('{', name.front());
    EXPECT_EQ('}', name.back());
}

} // namespace
