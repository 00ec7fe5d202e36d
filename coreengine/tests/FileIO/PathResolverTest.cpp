/*
 * Checks how paths with either separator and any letter case are mapped to the names that really
 * exist on disk. A small tree is made in a temporary folder that is also the working folder, so
 * relative paths resolve inside it. The same mapping is then tested through file writes, folder
 * queries and wildcard searches, and the wildcard matcher is tested by itself.
 */
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/DiskFile.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

namespace
{

class PathResolverTest : public ::testing::Test
{
protected:
    PathResolverTest()
    {
        m_dir.WriteFile("Data/XML/GameSetup.XML", "setup");
        m_dir.WriteFile("Data/Worlds/Theme1/S01_notes.txt", "a file, not a level folder");
        std::filesystem::create_directories(m_dir.Path() / "Data/Worlds/Theme1/S01_Town");
        std::filesystem::create_directories(m_dir.Path() / "Data/Worlds/Theme1/s01_Beach");
        std::filesystem::create_directories(m_dir.Path() / "Data/Worlds/Theme1/.S01_hidden");
    }

    // Has to be declared before m_cwd, whose initialiser uses its path.
    testkit::TempDir m_dir;
    testkit::ScopedWorkingDir m_cwd{m_dir.Path()};
};

TEST_F(PathResolverTest, ResolvesAnySeparatorAndCaseToTheRealName)
{
    const char* spellings[] = {"Data/XML/GameSetup.XML", "Data\\XML\\GameSetup.XML", "data/xml/gamesetup.xml",
                               "DATA\\Xml/GAMESETUP.xml", "./data//XML/gamesetup.XML"};
    for (const char* path : spellings)
    {
        SCOPED_TRACE(path);
        const std::string resolved = ResolveDiskPath(path);
        EXPECT_EQ(testkit::ReadWholeFile(resolved), "setup");
        EXPECT_TRUE(DiskPathExists(path));
    }
    // Only the part below the temporary folder changes case here, to show that absolute paths are
    // resolved too.
    const std::string absolute = (m_dir.Path() / "DATA/xml/GameSetup.xml").string();
    EXPECT_EQ(testkit::ReadWholeFile(ResolveDiskPath(absolute)), "setup");
}

TEST_F(PathResolverTest, KeepsUnmatchedComponentsForNewFiles)
{
    // The two folders take their spelling from disk, while New.xml matches nothing and keeps the
    // one given. This lets a new file land in the existing folder.
    EXPECT_EQ(ResolveDiskPath("data\\xml\\New.xml"), "Data/XML/New.xml");
    EXPECT_EQ(ResolveDiskPath("nowhere/At/All.txt"), "nowhere/At/All.txt");
    EXPECT_FALSE(DiskPathExists("data/xml/New.xml"));
}

TEST_F(PathResolverTest, WritesLandInTheExistingFolderWhateverTheCase)
{
    CDiskFile file;
    ASSERT_EQ(file.Open("DATA\\xml\\Saved.bin", CDiskFile::kWrite), 1);
    ASSERT_EQ(file.Write("abc", 3), 1);
    ASSERT_EQ(file.Close(), 1);
    EXPECT_EQ(testkit::ReadWholeFile(m_dir.Path() / "Data/XML/Saved.bin"), "abc");
    // Rewriting under another case replaces the same file instead of making a twin.
    ASSERT_EQ(file.Open("data/XML/saved.BIN", CDiskFile::kWrite), 1);
    ASSERT_EQ(file.Write("xy", 2), 1);
    file.Close();
    EXPECT_EQ(testkit::ReadWholeFile(m_dir.Path() / "Data/XML/Saved.bin"), "xy");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "Data/XML/saved.BIN"));
}

TEST_F(PathResolverTest, FolderQueries)
{
    EXPECT_TRUE(DiskFolderExists("data/worlds/"));
    EXPECT_TRUE(DiskFolderExists("DATA\\Worlds\\theme1"));
    // The path exists, but as a file, which does not count as a folder.
    EXPECT_FALSE(DiskFolderExists("data/xml/gamesetup.xml"));
    EXPECT_FALSE(DiskFolderExists(""));
}

TEST_F(PathResolverTest, FindsTheFirstMatchingFolderAndSkipsFilesAndHiddenNames)
{
    // "S01_notes.txt" is a file and ".S01_hidden" is hidden: neither is a level folder. Of the two
    // folders, "s01_Beach" comes first in case-insensitive order.
    EXPECT_EQ(FindFirstDiskFolder("data/worlds/theme1/S01_*").value_or("<none>"), "s01_Beach");
    // The longer pattern rules out s01_Beach, which would otherwise come first.
    EXPECT_EQ(FindFirstDiskFolder("Data\\Worlds\\Theme1\\s01_t*").value_or("<none>"), "S01_Town");
    EXPECT_FALSE(FindFirstDiskFolder("Data/Worlds/Theme1/S02_*").has_value());
    EXPECT_FALSE(FindFirstDiskFolder("Data/Nowhere/S01_*").has_value());
}

TEST(WildcardTest, MatchesIgnoringCase)
{
    // In "S0?_T*n" the question mark takes the "1" and the star takes "ow". A star may also match
    // nothing, so "*" accepts an empty name, but "S01" fails "S01_*" because the underscore has no
    // partner.
    struct Case
    {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"S01_Town", "s01_*", true},  {"S01_Town", "*town", true}, {"S01_Town", "S0?_T*n", true},
        {"S01_Town", "S02_*", false}, {"S01", "S01_*", false},     {"", "*", true},
        {"abc", "a*b*c*d", false},    {"aXbXc", "a*b*c", true},    {"abc", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcardNoCase(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

} // namespace
