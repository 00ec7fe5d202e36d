/*
 * Checks the editor's overlay, a folder of the player's in which edited content is kept while the
 * install stays as it was. Saves and removals name a file by its install path and act on its
 * counterpart below "Editor". Game reads see those files only once the overlay is installed. The
 * main test goes through the install on disk and in a package, each with several overlay states,
 * and compares a snapshot of the install before and after. The others cover failed writes, XML
 * documents and the mapping of paths. Overlay, packages and both root folders are global, so
 * TearDown undoes them.
 */
#include "powder/EditorFiles/EditorOverlay.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameLevelData.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorFileWrite.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "testkit/ZipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Ends in a slash so that a file name can be appended directly.
constexpr char kEvent[] = "Data/Worlds/W01_T/S01_A/E01_X/";
constexpr char kMapName[] = "Data/Maps/M/Name.txt";

std::string LevelInfo(const char* displayName)
{
    return std::string("<LevelInfo MapName=\"M.XML\" DisplayName=\"") + displayName + "\"/>";
}

// The install: one event of three rounds and a map file, in a folder of its own or in "Data.pak".
const std::map<std::string, std::string> kInstall = {
    {std::string(kEvent) + "LevelInfo.XML", LevelInfo("Installed")},
    {std::string(kEvent) + "Round1.XML", "<Round Made=\"install\"/>"},
    {std::string(kEvent) + "Round2.XML", "<Round Made=\"install 2\"/>"},
    {std::string(kEvent) + "Round3.XML", "<Round Made=\"install 3\"/>"},
    {kMapName, "installed map"},
};

// No value means that the file was not found, which keeps a missing file apart from an empty one.
// The text is made from pointer and size, so it needs no terminator in the stream.
std::optional<std::string> Load(const std::string& path)
{
    CMemoryStream stream;
    if (!LoadGameFile(path.c_str(), stream))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

// Every file of the install with its bytes (the log beside it aside): what a test compares before
// and after the writes.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // Keyed by the path relative to the root, so two snapshots compare equal whatever order the
    // folder was listed in. For a packaged install the package file itself is the content
    // compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (entry.is_regular_file() && entry.path().filename() != "debug.txt")
            files[fs::relative(entry.path(), root).generic_string()] = testkit::ReadWholeFile(entry.path());
    }
    return files;
}

// The game's folder (its install on disk or in a package) and the player's folder with the overlay.
class EditorOverlayTest : public ::testing::Test
{
protected:
    // Both roots are given with a trailing slash, since paths below them are appended as they are.
    void SetUp() override
    {
        SetBaseFolder(game.Path().generic_string() + "/");
        String playerFolder((player.Path().generic_string() + "/").c_str());
        SetEditorDataRoot(playerFolder);
    }
    void TearDown() override
    {
        RemoveEditorOverlay();
        CloseGamePackages();
        SetEditorDataRoot(String());
        SetBaseFolder("");
    }
    // No install, no overlay: a case of a table starts afresh.
    void Reset()
    {
        // The overlay is taken out and the packages are closed before their files are deleted.
        // Deleting something that does not exist is no error for these calls, so the first case of
        // a table can start with this too.
        RemoveEditorOverlay();
        CloseGamePackages();
        fs::remove_all(game.Path() / "Data");
        fs::remove(game.Path() / "Data.pak");
        fs::remove_all(player.Path() / "Editor");
    }

    void Install(bool packaged) const
    {
        // The install is written in one form only. In the packaged form no loose file exists, so a
        // read that succeeds without the overlay must have come from the package.
        if (!packaged)
        {
            for (const auto& [name, bytes] : kInstall)
                game.WriteFile(name, bytes);
            return;
        }
        testkit::ZipBuilder package;
        for (const char* folder : {"Data/", "Data/Worlds/", "Data/Worlds/W01_T/", "Data/Worlds/W01_T/S01_A/",
                                   "Data/Worlds/W01_T/S01_A/E01_X/", "Data/Maps/", "Data/Maps/M/"})
            package.Folder(folder);
        for (const auto& [name, bytes] : kInstall)
            package.File(name, bytes);
        ASSERT_TRUE(package.WriteTo(game.Path() / "Data.pak"));
        ASSERT_EQ(1, OpenGameDataPackage((game.Path() / "Data.pak").c_str()));
    }
    // The path as the game names it: absolute below its folder.
    String InGame(const std::string& relative) const
    {
        return String((game.Path().generic_string() + "/" + relative).c_str());
    }
    // The overlay repeats the install's own tree: "Data/Maps/M/Name.txt" lies at
    // "Editor/Data/Maps/M/Name.txt" in the player's folder.
    fs::path InOverlay(const std::string& relative) const { return player.Path() / "Editor" / relative; }

    // The folders are declared before the two members that point into them. Destruction runs in
    // reverse, so the working folder and the environment variable are restored before the folders
    // are deleted.
    testkit::TempDir game;
    testkit::TempDir player;
    testkit::TempDir cache;
    testkit::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.Path().string()};
    testkit::ScopedWorkingDir workingDir{game.Path()};
};

// Each state builds on the one before: the deleted round comes on top of the edits. The number of
// the state appears in the trace label, from 0 to 2.
enum class EOverlayState
{
    kEmpty,
    kEdited,
    kRoundDeleted,
};

// The first two fields set up the case, and the rest is what the game must then read.
struct TOverlayCase
{
    bool edit;
    EOverlayState state;
    const char* round1;
    const char* displayName;
    int rounds;
    bool round3;
    const char* map;
};

TEST_F(EditorOverlayTest, ReadsSeeTheOverlayOnlyUnderEditAndAnEventFolderThereOnlyFromThere)
{
    // Without the edit switch all three states read as the plain install. With it, an empty
    // overlay still reads as the install. After the edits three rounds remain, because the
    // untouched ones were copied along. After the deletion there are two, and Round3 is not found
    // although the install still has it: once an event folder exists in the overlay, it replaces
    // the installed one as a whole, with no mixing of the two.
    const TOverlayCase cases[] = {
        {false, EOverlayState::kEmpty, "<Round Made=\"install\"/>", "Installed", 3, true, "installed map"},
        {false, EOverlayState::kEdited, "<Round Made=\"install\"/>", "Installed", 3, true, "installed map"},
        {false, EOverlayState::kRoundDeleted, "<Round Made=\"install\"/>", "Installed", 3, true,
         "installed map"},
        {true, EOverlayState::kEmpty, "<Round Made=\"install\"/>", "Installed", 3, true, "installed map"},
        {true, EOverlayState::kEdited, "<Round Made=\"editor\"/>", "Edited", 3, true, "edited map"},
        {true, EOverlayState::kRoundDeleted, "<Round Made=\"editor\"/>", "Edited", 2, false, "edited map"},
    };
    for (const bool packaged : {false, true})
    {
        for (const TOverlayCase& c : cases)
        {
            const std::string label = std::string(packaged ? "package" : "disk") +
                                      (c.edit ? ", --edit" : "") + ", overlay " +
                                      std::to_string(static_cast<int>(c.state));
            SCOPED_TRACE(label);
            Reset();
            Install(packaged);
            // Taken after the install and before the first write, as the state each case must end
            // with.
            const auto installed = Snapshot(game.Path());

            if (c.state != EOverlayState::kEmpty)
            {
                const std::string edited = LevelInfo("Edited");
                // The saves happen before the overlay is installed for reading, and in the cases
                // without the edit switch it never is: where a write goes does not depend on that
                // switch.
                ASSERT_EQ(1, SaveEditorFile(InGame(std::string(kEvent) + "LevelInfo.XML"), edited.data(),
                                            edited.size()));
                const std::string round = "<Round Made=\"editor\"/>";
                ASSERT_EQ(1, SaveEditorFile(InGame(std::string(kEvent) + "Round1.XML"), round.data(),
                                            round.size()));
                ASSERT_EQ(1, SaveEditorFile(InGame(kMapName), "edited map", 10));
                // The first write brought the rest of the event folder along.
                EXPECT_EQ(kInstall.at(std::string(kEvent) + "Round2.XML"),
                          testkit::ReadWholeFile(InOverlay(std::string(kEvent) + "Round2.XML")));
            }
            if (c.state == EOverlayState::kRoundDeleted)
            {
                // Removes the copy in the overlay, which exists only because the first save
                // brought the whole event folder over. The installed Round3.XML stays, as the
                // snapshot at the end confirms.
                ASSERT_EQ(1, RemoveEditorFile(InGame(std::string(kEvent) + "Round3.XML")));
            }
            if (c.edit)
                InstallEditorOverlay();

            EXPECT_EQ(c.round1, Load(std::string(kEvent) + "Round1.XML").value_or("(none)"));
            CGameLevelData level;
            // Given the absolute path, while the reads through Load use the relative one: both
            // forms have to lead to the same overlay file.
            level.Load(InGame(std::string(kEvent) + "LevelInfo.XML"));
            EXPECT_STREQ(c.displayName, level.m_strDisplayName.c_str());
            EXPECT_EQ(c.rounds, level.m_nRoundCount);
            EXPECT_EQ(c.round3, Load(std::string(kEvent) + "Round3.XML").has_value());
            // The name is asked for in lower case, so the existence check must ignore case as well
            // as respect the deletion.
            EXPECT_EQ(c.round3 ? 1 : 0, FileExists(InGame(std::string(kEvent) + "round3.xml").c_str()));
            EXPECT_EQ(c.map, Load(kMapName).value_or("(none)"));
            EXPECT_EQ(installed, Snapshot(game.Path())) << "a write never touches the install";
        }
    }
}

TEST_F(EditorOverlayTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    Install(false);
    const String round = InGame(std::string(kEvent) + "Round1.XML");
    // This save makes the copy in the overlay, so that the failing ones below have an older
    // version to leave alone.
    ASSERT_EQ(1, SaveEditorFile(round, "first", 5));
    // The temporary file cannot be made where a folder stands in its way.
    const fs::path copy = InOverlay(std::string(kEvent) + "Round1.XML");
    fs::create_directory(copy.string() + ".tmp");
    EXPECT_EQ(0, SaveEditorFile(round, "second", 6));
    // The XML form is tried too, as it must report the same failure and not count a document it
    // could not store as written.
    EXPECT_EQ(0, SaveEditorXML(round, [](CXMLWriter& writer) { writer.StartElement("Round"); }));
    EXPECT_EQ("first", testkit::ReadWholeFile(copy));
    EXPECT_EQ(kInstall.at(std::string(kEvent) + "Round1.XML"),
              testkit::ReadWholeFile(game.Path() / kEvent / "Round1.XML"));
}

TEST_F(EditorOverlayTest, XMLDocumentsAreWrittenIntoTheOverlayWhole)
{
    Install(true);
    // The install has no such file. A new file gets its place in the overlay like an edited one,
    // and it also brings the rest of its event folder along.
    const String cameraFile = InGame(std::string(kEvent) + "CamPosition.XML");
    ASSERT_EQ(1, SaveEditorXML(cameraFile,
                               [](CXMLWriter& writer)
                               {
                                   writer.StartElement("DefaultPos");
                                   writer.AddAttribute("X", "1.00");
                               }));
    const std::string written = testkit::ReadWholeFile(InOverlay(std::string(kEvent) + "CamPosition.XML"));
    // The search text stops before the end of the tag, so the check does not depend on how the
    // writer closes the element.
    EXPECT_NE(std::string::npos, written.find("<DefaultPos X=\"1.00\"")) << written;
    EXPECT_EQ(kInstall.at(std::string(kEvent) + "Round3.XML"),
              testkit::ReadWholeFile(InOverlay(std::string(kEvent) + "Round3.XML")))
        << "the event folder came along from the package";
}

TEST_F(EditorOverlayTest, OnlyInstalledFilesHaveAPlaceInTheOverlay)
{
    const std::string root = (player.Path() / "Editor").generic_string() + "/";
    // An empty overlay path means that the file has no place there. An absolute path loses the
    // game's folder, backslashes and doubled slashes become single ones, and a leading "data"
    // becomes "Data", while "worlds" keeps its spelling. Any "." or ".." step is refused, as is a
    // path outside Data. The event folder is the first five parts, so a file in "E1/sub" still
    // belongs to E1, and a file directly in a stage or in Maps has none.
    const struct
    {
        std::string installPath;
        std::string overlayPath;
        std::string eventFolder;
    } cases[] = {
        {game.Path().generic_string() + "/Data/Worlds/W1/S1/E1/Round1.XML",
         root + "Data/Worlds/W1/S1/E1/Round1.XML", "Data/Worlds/W1/S1/E1"},
        {"Data\\Maps\\Sample\\SampleLED.XML", root + "Data/Maps/Sample/SampleLED.XML", ""},
        {"data//worlds/W1/S1/E1/sub/Colors.xml", root + "Data/worlds/W1/S1/E1/sub/Colors.xml",
         "Data/worlds/W1/S1/E1"},
        {"Data/Worlds/W1/S1/DisplayName.txt", root + "Data/Worlds/W1/S1/DisplayName.txt", ""},
        {"Data/Worlds/W1/S1/../../../../secret", "", ""},
        {"Data/./Maps/x", "", ""},
        {"/elsewhere/Data/Maps/x", "", ""},
        {"Textures/Checker.dds", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.overlayPath, std::string(EditorDataPath(String(c.installPath.c_str())).c_str()))
            << c.installPath;
        // The event folder is worked out from the path relative to the install. For a refused path
        // that is expected to come out empty too.
        EXPECT_EQ(c.eventFolder, EventFolderOf(InstallRelativePath(c.installPath.c_str()))) << c.installPath;
    }
    // Preparing a file goes by the same rule: an empty path comes back and nothing is created
    // beside the Editor folder.
    EXPECT_TRUE(PrepareEditorFile(String("Data/../outside")).IsEmpty());
    EXPECT_FALSE(fs::exists(player.Path() / "outside"));
    SetEditorDataRoot(String());
    EXPECT_TRUE(EditorDataPath(String("Data/Maps/x")).IsEmpty()) << "no player's folder, no overlay";
}

} // namespace
