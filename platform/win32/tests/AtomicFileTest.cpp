// A file replaced whole: the target changes only once every byte is on the disk, a commit that fails
// at any step leaves every file of the folder as it was, and the older copies a commit moves along
// move together with it.

#include "platform/win32/AtomicFile.h"
#include "testkit/FileCallRecorder.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace
{

using testkit::FileStep;

std::string Path(const testkit::TempDir& dir, const char* name)
{
    return (dir.Path() / name).string();
}

TEST(AtomicFile, ACommitReplacesTheWholeFileAndAStaleTemporaryIsReplaced)
{
    const testkit::TempDir dir;
    dir.WriteFile("save.dat", "an older and much longer content");
    dir.WriteFile("save.dat.tmp", "left by a writer that was killed");
    const std::string big(200000, 'x');
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path(dir, "save.dat")));
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ("an older and much longer content", testkit::ReadWholeFile(dir.Path() / "save.dat"))
        << "nothing changes before the commit";
    ASSERT_TRUE(file.Write(big.data(), big.size()));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ("new" + big, testkit::ReadWholeFile(dir.Path() / "save.dat"));
    EXPECT_EQ((std::map<std::string, std::string>{{"save.dat", "new" + big}}),
              testkit::ReadFolder(dir.Path().string()));
}

// The order that makes it crash-safe: data synced before the rename, the folder synced after it.
TEST(AtomicFile, TheDataIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    const testkit::TempDir dir;
    testkit::FileCallRecorder calls;
    ASSERT_TRUE(WriteFileAtomically(Path(dir, "a.dat"), "bytes", 5));
    std::vector<std::string> kinds;
    for (const FileStep& step : calls.Steps())
        kinds.push_back(testkit::FileStepName(step.kind));
    // The link is tried (there is no old file to keep) and fails harmlessly.
    EXPECT_EQ((std::vector<std::string>{"open", "write", "sync", "close", "unlink", "link", "rename",
                                        "sync folder"}),
              kinds);
    EXPECT_EQ(Path(dir, "a.dat.tmp"), calls.Steps()[0].path);
    EXPECT_EQ(dir.Path().string(), calls.Steps().back().path);
}

TEST(AtomicFile, RenamesMoveTheGenerationsAlongWithTheCommit)
{
    const testkit::TempDir dir;
    dir.WriteFile("g", "newest");
    dir.WriteFile("g.1", "older");
    dir.WriteFile("g.2", "oldest");
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path(dir, "g")));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit({{Path(dir, "g.1"), Path(dir, "g.2")}, {Path(dir, "g"), Path(dir, "g.1")}}));
    EXPECT_EQ((std::map<std::string, std::string>{{"g", "new"}, {"g.1", "newest"}, {"g.2", "older"}}),
              testkit::ReadFolder(dir.Path().string()));
}

// Whichever step fails, the folder keeps its files as they were, nothing is left behind and the
// error is the step's own; a failed sync is never retried.
TEST(AtomicFile, AFailureAtAnyStepLeavesTheFolderAsItWas)
{
    struct Case
    {
        FileStep::Kind kind;
        int nth;
        int error;
    };
    const Case cases[] = {
        {FileStep::Open, 1, EACCES}, {FileStep::Write, 1, ENOSPC},   {FileStep::SyncFile, 1, EIO},
        {FileStep::Close, 1, EIO},   {FileStep::Rename, 1, EXDEV},   {FileStep::Rename, 2, EIO},
        {FileStep::Rename, 3, EIO},  {FileStep::SyncFolder, 1, EIO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(testkit::FileStepName(c.kind)) + " #" + std::to_string(c.nth));
        const testkit::TempDir dir;
        dir.WriteFile("g", "newest");
        dir.WriteFile("g.1", "older");
        dir.WriteFile("g.2", "oldest");
        const auto before = testkit::ReadFolder(dir.Path().string());
        testkit::FileCallRecorder calls;
        calls.FailCall(c.kind, c.error, c.nth);
        CAtomicFile file;
        const bool opened = file.Open(Path(dir, "g"));
        const bool committed =
            opened && file.Write("new", 3) &&
            file.Commit({{Path(dir, "g.1"), Path(dir, "g.2")}, {Path(dir, "g"), Path(dir, "g.1")}});
        EXPECT_FALSE(committed);
        EXPECT_EQ(c.error, file.GetError());
        EXPECT_EQ(before, testkit::ReadFolder(dir.Path().string()));
        int syncs = 0;
        for (const FileStep& step : calls.Steps())
            syncs += step.kind == FileStep::SyncFile ? 1 : 0;
        EXPECT_LE(syncs, 1) << "a failed sync is not tried again";
    }
}

TEST(AtomicFile, NothingOpenMeansNothingWritten)
{
    CAtomicFile file;
    EXPECT_FALSE(file.Open(""));
    EXPECT_EQ(EINVAL, file.GetError());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
}

// What a crash leaves after each step of a commit that moves generations: under either rule for
// names, the newest complete file is the old one or the new one, never a part of either.
TEST(AtomicFile, ACrashAfterAnyStepLeavesTheOldOrTheNewFile)
{
    const testkit::TempDir dir;
    dir.WriteFile("g", "old");
    dir.WriteFile("g.1", "older");
    const auto before = testkit::ReadFolder(dir.Path().string());
    testkit::FileCallRecorder calls;
    CAtomicFile file;
    ASSERT_TRUE(file.Open(Path(dir, "g")));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit({{Path(dir, "g"), Path(dir, "g.1")}}));
    for (const testkit::CrashNames names : {testkit::CrashNames::AsLastSynced, testkit::CrashNames::AsMade})
    {
        for (std::size_t count = 0; count <= calls.Steps().size(); ++count)
        {
            SCOPED_TRACE(count);
            auto after = testkit::FolderAfterCrash(before, calls.Steps(), count, dir.Path().string(), names);
            const std::string newest = after.count("g") ? after["g"] : after["g.1"];
            EXPECT_TRUE(newest == "old" || newest == "new") << newest;
        }
    }
}

} // namespace
