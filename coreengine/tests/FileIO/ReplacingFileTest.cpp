// Files replaced whole: the target changes only at a successful commit, and every failure leaves
// it, and the folder, as they were.

#include "coreengine/FileIO/ReplacingFile.h"

#include "platform/win32/WinErrors.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{

// The names in a folder, to see that nothing was left behind.
std::set<std::string> Names(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ReplacingFile, ACommitReplacesTheWholeFileAndLeavesNoTemporary)
{
    const testkit::TempDir dir;
    const std::filesystem::path path = dir.WriteFile("save.dat", "an older and much longer content");
    ASSERT_TRUE(ReplaceFileContents(path.string().c_str(), "new", 3));
    EXPECT_EQ("new", testkit::ReadWholeFile(path));
    EXPECT_EQ(std::set<std::string>{"save.dat"}, Names(dir.Path()));

    // No file before, an empty one after.
    const std::filesystem::path fresh = dir.Path() / "fresh.dat";
    ASSERT_TRUE(ReplaceFileContents(fresh.string().c_str(), nullptr, 0));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(0u, std::filesystem::file_size(fresh));
}

TEST(ReplacingFile, TheTargetStaysAsItWasUntilTheCommit)
{
    const testkit::TempDir dir;
    const std::filesystem::path path = dir.WriteFile("Sub/Round.xml", "old");
    CReplacingFile file;
    // Engine paths: either separator, and the folder in any letter case.
    ASSERT_TRUE(file.Open((dir.Path().string() + "\\sub\\Round.xml").c_str()));
    EXPECT_EQ(path.string(), file.GetTargetPath());
    ASSERT_TRUE(file.Write("first ", 6));
    ASSERT_TRUE(file.Write("second", 6));
    EXPECT_EQ("old", testkit::ReadWholeFile(path));
    ASSERT_TRUE(file.Commit());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ("first second", testkit::ReadWholeFile(path));
    EXPECT_EQ(std::set<std::string>{"Round.xml"}, Names(dir.Path() / "Sub"));
}

TEST(ReplacingFile, AnAbandonedFileChangesNothing)
{
    const testkit::TempDir dir;
    const std::filesystem::path path = dir.WriteFile("save.dat", "old");
    {
        CReplacingFile file;
        ASSERT_TRUE(file.Open(path.string().c_str()));
        ASSERT_TRUE(file.Write("new", 3));
        file.Abandon();
        EXPECT_FALSE(file.Commit());
    }
    {
        // Going away uncommitted abandons too.
        CReplacingFile file;
        ASSERT_TRUE(file.Open(path.string().c_str()));
        ASSERT_TRUE(file.Write("new", 3));
    }
    EXPECT_EQ("old", testkit::ReadWholeFile(path));
    EXPECT_EQ(std::set<std::string>{"save.dat"}, Names(dir.Path()));
}

// Each way a replacement can fail keeps the old target and the folder as they were and says why.
// Folders stand in the way rather than permissions, which do not stop a process run as root.
TEST(ReplacingFile, FailuresKeepTheOldFileAndSetTheLastError)
{
    struct Case
    {
        const char* what;
        const char* target;         // relative to the folder
        const char* folderInTheWay; // made before the save; nullptr for none
        DWORD lastError;
    };
    const Case cases[] = {
        {"the temporary cannot be created", "save.dat", "save.dat.tmp", ERROR_ACCESS_DENIED},
        {"the rename cannot replace a folder", "blocked", "blocked", ERROR_ACCESS_DENIED},
        {"the folder does not exist", "missing/save.dat", nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const testkit::TempDir dir;
        dir.WriteFile("save.dat", "old");
        if (c.folderInTheWay != nullptr)
            dir.WriteFile(std::filesystem::path(c.folderInTheWay) / "keep.txt", "kept");
        const std::set<std::string> before = Names(dir.Path());

        SetLastError(ERROR_SUCCESS);
        const std::string target = (dir.Path() / c.target).string();
        EXPECT_FALSE(ReplaceFileContents(target.c_str(), "new", 3));
        EXPECT_EQ(c.lastError, GetLastError());
        EXPECT_EQ("old", testkit::ReadWholeFile(dir.Path() / "save.dat"));
        if (c.folderInTheWay != nullptr)
        {
            EXPECT_EQ("kept", testkit::ReadWholeFile(dir.Path() / c.folderInTheWay / "keep.txt"));
        }
        EXPECT_EQ(before, Names(dir.Path()));
    }
}

TEST(ReplacingFile, NothingOpenMeansNothingWritten)
{
    CReplacingFile file;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(file.Open(nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_FALSE(file.Open(""));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(ReplaceFileContents(nullptr, "x", 1));
}

} // namespace
