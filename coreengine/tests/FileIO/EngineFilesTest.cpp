/*
 * Tests the engine's file helpers in a temporary folder that is also the working folder, so
 * relative names resolve there. It covers date comparison, loading and saving of text, name files,
 * and lookups inside a zip package. Loads that fail must leave the caller's string alone, and
 * saves go through a temporary file so that a failure keeps the old content.
 */
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "platform/win32/WinErrors.h"
#include "testkit/TempDir.h"
#include "testkit/ZipBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

class EngineFilesTest : public ::testing::Test
{
protected:
    void SetAge(const char* name, int secondsFromNow)
    {
        // Counts from the present; a positive value puts the file's time in the future.
        std::filesystem::last_write_time(m_Dir.Path() / name, std::filesystem::file_time_type::clock::now() +
                                                                  std::chrono::seconds(secondsFromNow));
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

TEST_F(EngineFilesTest, TheNewerOfTwoVersionsWinsAndEqualTimesGiveMinusOne)
{
    m_Dir.WriteFile("a.txt", "a");
    m_Dir.WriteFile("b.txt", "b");
    // Read once and used for both files, since two clock readings could differ.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(m_Dir.Path() / "a.txt", now);
    std::filesystem::last_write_time(m_Dir.Path() / "b.txt", now);
    // Equal times give the same result as a newer second file, so only 1 says that the first is
    // newer.
    EXPECT_EQ(-1, CompareFileDates("a.txt", "b.txt"));
    SetAge("a.txt", 10);
    EXPECT_EQ(1, CompareFileDates("a.txt", "b.txt"));
    EXPECT_EQ(-1, CompareFileDates("b.txt", "a.txt"));
    // An existing file beats a missing one, and 0 is left for the case that neither exists.
    EXPECT_EQ(1, CompareFileDates("a.txt", "missing.txt"));
    EXPECT_EQ(-1, CompareFileDates("missing.txt", "b.txt"));
    EXPECT_EQ(0, CompareFileDates("missing.txt", "gone.txt"));
}

TEST_F(EngineFilesTest, TextFilesRoundTripAndAFailedReadChangesNothing)
{
    // The \r\n must come back unchanged, so neither saving nor loading may translate line ends.
    ASSERT_EQ(1, SaveTextFile("note.txt", "first line\r\nsecond"));
    String text = "untouched";
    EXPECT_EQ(0, LoadTextFile("no-such-file.txt", text));
    EXPECT_STREQ("untouched", text.c_str());
    // Finds "note.txt" despite the different case.
    ASSERT_EQ(1, LoadTextFile("NOTE.TXT", text));
    EXPECT_STREQ("first line\r\nsecond", text.c_str());
    ASSERT_EQ(1, SaveTextFile("empty.txt", String()));
    // An empty file loads successfully and clears the string, unlike a missing one, which leaves
    // it as it was.
    ASSERT_EQ(1, LoadTextFile("empty.txt", text));
    EXPECT_TRUE(text.IsEmpty());
    // Saving does not create missing folders.
    EXPECT_EQ(0, SaveTextFile("no/such/folder/file.txt", "x"));
}

TEST_F(EngineFilesTest, ANameFileLosesTheLineEndsAfterTheNameOnly)
{
    const struct
    {
        const char* content;
        const char* name;
    } cases[] = {{"Sample\n", "Sample"},
                 {"Sunny Ramps\r\n", "Sunny Ramps"},
                 {"Two\r\nLines\n\n", "Two\r\nLines"},
                 {"Bare", "Bare"},
                 {"\r\n", ""}};
    for (const auto& c : cases)
    {
        m_Dir.WriteFile("Name.txt", c.content);
        String name = "before";
        ASSERT_EQ(1, LoadNameFile("Name.txt", name)) << c.content;
        EXPECT_STREQ(c.name, name.c_str());
    }
    String name = "before";
    EXPECT_EQ(0, LoadNameFile("Missing.txt", name));
    EXPECT_STREQ("before", name.c_str());
}

TEST_F(EngineFilesTest, ASaveReplacesTheWholeFileAndLeavesNothingElse)
{
    // Longer than the second text, so a save that did not shorten the file would leave a visible
    // tail.
    ASSERT_EQ(1, SaveTextFile("note.txt", "a first version that is rather long"));
    ASSERT_EQ(1, SaveTextFile("NOTE.TXT", "short"));
    EXPECT_EQ("short", testkit::ReadWholeFile(m_Dir.Path() / "note.txt"));
    // One entry, still in its old spelling: the other case replaced the same file, and no
    // temporary file is left.
    EXPECT_EQ(std::vector<std::string>{"note.txt"}, FolderNames());
}

TEST_F(EngineFilesTest, AFailedSaveKeepsTheOldFileAndSaysWhy)
{
    m_Dir.WriteFile("note.txt", "old");
    // A folder where the save writes its temporary file: the old file must not be written in place.
    m_Dir.WriteFile("note.txt.tmp/keep.txt", "kept");
    // Cleared first, so that the code read below can only come from the save.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, SaveTextFile("note.txt", "new"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ("old", testkit::ReadWholeFile(m_Dir.Path() / "note.txt"));

    // A folder at the file's own name: the text is written, cannot replace it, and is removed.
    m_Dir.WriteFile("folder.txt/keep.txt", "kept");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, SaveTextFile("folder.txt", "new"));
    EXPECT_NE(ERROR_SUCCESS, GetLastError());
    EXPECT_EQ("kept", testkit::ReadWholeFile(m_Dir.Path() / "folder.txt" / "keep.txt"));
    // No "folder.txt.tmp" is listed, so the failed save removed its own temporary file. The
    // "note.txt.tmp" here is the folder made above.
    EXPECT_EQ((std::vector<std::string>{"folder.txt", "note.txt", "note.txt.tmp"}), FolderNames());
}

TEST_F(EngineFilesTest, TheCurrentFolderUsesForwardSlashes)
{
    const String folder = GetCurrentFolder();
    EXPECT_EQ(std::filesystem::current_path().generic_string(), folder.c_str());
    EXPECT_EQ(-1, folder.Find('\\'));
}

TEST_F(EngineFilesTest, FoldersInsideAPackageExistBelowTheRoot)
{
    // The package is the only thing in the folder, so whatever is found below "Data" comes from
    // inside it.
    ASSERT_TRUE(testkit::ZipBuilder()
                    .Folder("Data/XML/")
                    .File("Data/XML/Colors.xml", "<Colors/>")
                    .WriteTo(m_Dir.Path() / "Data.pak"));
    ASSERT_EQ(1, OpenGameDataPackage("Data.pak"));
    const std::string root = std::filesystem::current_path().generic_string() + "/";
    // Absolute paths below this root can then be matched with the package's relative entries. The
    // root ends in a slash, so "Data/XML/" can be appended directly.
    SetBaseFolder(root);
    EXPECT_EQ(1, FileExists((root + "Data/XML/").c_str()));
    EXPECT_EQ(1, FileExists((root + "data/xml/colors.XML").c_str()));
    EXPECT_EQ(0, FileExists((root + "Data/Maps/").c_str()));
    String text;
    EXPECT_EQ(1, LoadTextFile((root + "Data/XML/Colors.xml").c_str(), text));
    EXPECT_STREQ("<Colors/>", text.c_str());
    // Base folder and open packages outlive the test object, so both are reset by hand for the
    // tests that follow.
    SetBaseFolder("");
    CloseGamePackages();
}

} // namespace
