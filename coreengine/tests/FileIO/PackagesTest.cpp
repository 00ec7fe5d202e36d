/*
 * Builds small packages in the test's own working folder, opens them and reads files back by name,
 * checking which source answers: a patch, the main package or the disk. Open packages are kept in
 * the global gPackageFiles, which newer entries win, and a name found in none of them is looked up
 * on disk. The packages must be written before the open call, and the fixture's destructor closes
 * them and clears the base folder so that no test sees another's state. Failure cases script the
 * message boxes and replace process exit with an exception, so that a fatal path can be observed.
 */
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/FileRequestLog.h"
#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/WinErrors.h"

#include <filesystem>
#include <functional>
#include <string>

namespace
{

using fileio_test::CountOf;
using fileio_test::FileIOTest;

// The length comes from the stream, so the loaded data needs no terminating zero.
std::string Text(const CMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

class PackagesTest : public FileIOTest
{
protected:
    // A failed load comes back as the text "<not loaded>", so tests can compare it like any
    // content. A successful load must also leave the stream at position 0, ready to be read from
    // the start.
    std::string LoadText(const char* path)
    {
        CMemoryStream stream;
        if (LoadGameFile(path, stream) != 1)
            return "<not loaded>";
        EXPECT_EQ(stream.GetPosition(), 0u);
        return Text(stream);
    }

    // The three packages overlap on purpose: Shared.xml is in all of them, Round2.XML in the main
    // package and patch0, OnlyMain.xml in the main package alone. The text that comes back
    // therefore names the package that answered. A failed ASSERT_TRUE here leaves only this
    // helper, not the test that called it.
    void WriteMainAndPatches()
    {
        testkit::ZipBuilder main;
        // The Worlds branch gets explicit folder entries while Data/XML gets none. The folder
        // tests below depend on that difference.
        main.Folder("Data/")
            .Folder("Data/Worlds/")
            .Folder("Data/Worlds/Theme1/")
            .Folder("Data/Worlds/Theme1/S01_Town/")
            .File("Data/Worlds/Theme1/S01_Town/Info.xml", "<town/>")
            .File("Data/XML/Shared.xml", "main")
            .File("Data/XML/Round2.XML", "main round 2")
            .File("Data/XML/OnlyMain.xml", "only main");
        ASSERT_TRUE(WritePackage(main, "Data.pak"));
        testkit::ZipBuilder patch0;
        patch0.File("Data/XML/Round2.XML", "patch0 round 2").File("Data/XML/Shared.xml", "patch0");
        ASSERT_TRUE(WritePackage(patch0, "patch0.pak"));
        testkit::ZipBuilder patch1;
        // Spelled in another case than in the other packages, so patch1 overrides Shared.xml only
        // if names are compared without regard to case.
        patch1.File("data/xml/shared.XML", "patch1");
        ASSERT_TRUE(WritePackage(patch1, "patch1.pak"));
    }
};

TEST_F(PackagesTest, NewestPackageWins)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    ASSERT_EQ(gPackageFiles.size(), 3u);
    EXPECT_EQ(LoadText("Data/XML/Shared.xml"), "patch1");
    // patch1 has no Round2.XML, so the search falls through to patch0. OnlyMain.xml falls through
    // both patches to the main package.
    EXPECT_EQ(LoadText("Data/XML/Round2.XML"), "patch0 round 2");
    EXPECT_EQ(LoadText("Data/XML/OnlyMain.xml"), "only main");
}

TEST_F(PackagesTest, PatchScanStopsAtTheFirstGap)
{
    WriteMainAndPatches();
    // Numbering starts at patch0, so removing it leaves patch1.pak on disk behind a gap, and only
    // the main package is opened.
    std::filesystem::remove("patch0.pak");
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    ASSERT_EQ(gPackageFiles.size(), 1u);
    EXPECT_EQ(LoadText("Data/XML/Shared.xml"), "main");
    EXPECT_EQ(CountOf(Log(), "patch1.pak"), 0) << "patch1.pak is never tried";
}

TEST_F(PackagesTest, OpensAtMostNinetyNinePatches)
{
    ASSERT_TRUE(WritePackage(testkit::ZipBuilder().File("Data/N.txt", "main"), "Data.pak"));
    // Writes one patch more than may be opened: patch0 to patch99 are 100 files. The main package
    // plus patch0 to patch98 gives the 100 records expected below, and the newest of them holds
    // "98", so patch99 is ignored.
    for (int i = 0; i <= 99; ++i)
    {
        testkit::ZipBuilder patch;
        patch.File("Data/N.txt", std::to_string(i));
        ASSERT_TRUE(WritePackage(patch, "patch" + std::to_string(i) + ".pak"));
    }
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    EXPECT_EQ(gPackageFiles.size(), 100u);
    EXPECT_EQ(LoadText("Data/N.txt"), "98");
}

TEST_F(PackagesTest, SamePackageUnderAnotherCaseIsOpenedOnce)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGameDataPackage("Data.pak"), 1);
    // The second open reports success but adds no record, since the name differs from the first
    // only in case.
    ASSERT_EQ(OpenGameDataPackage("DATA.PAK"), 1);
    EXPECT_EQ(gPackageFiles.size(), 1u);
    // A null name is refused here, whereas OpenGamePackages below accepts null and still returns 1
    // with Data.pak already open.
    EXPECT_EQ(OpenGameDataPackage(nullptr), 0);
    EXPECT_EQ(CheckPackageList("Data\\XML\\Packages.xml"), 0);
    EXPECT_EQ(OpenGamePackages(nullptr), 1);
}

TEST_F(PackagesTest, LookupsIgnoreCaseSeparatorsAndTheBaseFolder)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    // Set after the packages are open, so the prefix has to be taken off at lookup.
    // "c:\games\x\Data\XML\onlymain.XML" must lose its first part, despite the other case, to
    // match the entry Data/XML/OnlyMain.xml.
    SetBaseFolder("C:\\Games\\X");
    const char* spellings[] = {"Data/XML/OnlyMain.xml", "Data\\XML\\OnlyMain.xml", "data/xml/ONLYMAIN.XML",
                               "C:/Games/X/Data/XML/OnlyMain.xml", "c:\\games\\x\\Data\\XML\\onlymain.XML"};
    for (const char* path : spellings)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(LoadText(path), "only main");
        EXPECT_EQ(FileExists(path), 1);
    }
    EXPECT_EQ(ExistsInPackages("data/xml/onlymain.xml"), 1);
    EXPECT_EQ(ExistsInPackages("Data/XML/Nothing.xml"), 0);
}

TEST_F(PackagesTest, FindFirstGameFolderLooksInPackagesThenOnDisk)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    // Neither folder has an entry in a package, so the Theme2 and S02_* lookups below can be
    // answered only from disk. S01_Town exists only in the package.
    std::filesystem::create_directories("Data/Worlds/Theme2/S01_Desert");
    std::filesystem::create_directories("Data/Worlds/Theme1/S02_Coast");
    // The result is the bare folder name, not the path that was searched.
    EXPECT_STREQ(FindFirstGameFolder("Data/Worlds/Theme1/S01_*"), "S01_Town");
    EXPECT_STREQ(FindFirstGameFolder("data\\worlds\\theme1\\s01_*"), "S01_Town");
    EXPECT_STREQ(FindFirstGameFolder("Data/Worlds/Theme2/S01_*"), "S01_Desert");
    EXPECT_STREQ(FindFirstGameFolder("DATA/worlds/THEME1/S02_*"), "S02_Coast");
    EXPECT_EQ(FindFirstGameFolder("Data/Worlds/Theme1/S03_*"), nullptr);
}

TEST_F(PackagesTest, DiskFallbackAndEmptyFiles)
{
    WriteMainAndPatches();
    std::filesystem::create_directories("Data/Loose");
    std::filesystem::create_directories("Data/XML");
    fileio_test::WriteBytes("Data/Loose/Disk.txt", "from disk");
    fileio_test::WriteBytes("Data/Loose/Empty.txt", "");
    // The same name is in Data.pak with other content. The load below must give "only main", which
    // shows that a loose file does not override a package.
    fileio_test::WriteBytes("Data/XML/OnlyMain.xml", "shadowed by the package");
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    EXPECT_EQ(LoadText("data\\loose\\DISK.txt"), "from disk");
    EXPECT_EQ(LoadText("Data/XML/OnlyMain.xml"), "only main");
    EXPECT_EQ(LoadText("Data/Nowhere.txt"), "<not loaded>");
    EXPECT_EQ(LoadText("Data/Loose"), "<not loaded>") << "a folder is not a file";

    CMemoryStream stream;
    // An empty file is a success with a null data pointer, so callers have to judge a load by its
    // return value and not by the pointer.
    ASSERT_EQ(LoadGameFile("Data/Loose/Empty.txt", stream), 1);
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(CountOf(Log(), "Nowhere"), 0) << "a missing file is not an error";
}

// Every name asked for is logged with where it was found, or that it was not.
TEST_F(PackagesTest, TheFileRequestLogNamesEveryFileAskedForFoundOrNot)
{
    WriteMainAndPatches();
    std::filesystem::create_directories("Data/Loose");
    fileio_test::WriteBytes("Data/Loose/Disk.txt", "from disk");
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    // Logging covers the requests from here until the path is set to nullptr, which is why the
    // later load of Shared.xml is missing from the expected text.
    SetFileRequestLogPath("requests.txt");
    LoadText("Data/XML/OnlyMain.xml");
    LoadText("Data/Loose/Disk.txt");
    LoadText("Data/Nowhere.txt");
    FileExists("Data/XML/Round2.XML");
    FileExists("Data/Loose/Gone.txt");
    FindFirstGameFolder("Data/Worlds/Theme1/S01_*");
    SetFileRequestLogPath(nullptr);
    LoadText("Data/XML/Shared.xml"); // logging has stopped
    // Lines keep the order of the requests and the spelling that was asked for. The single
    // FindFirstGameFolder call accounts for the last two, "find" and then "folder".
    EXPECT_EQ(testkit::ReadWholeFile(Dir() / "requests.txt"), "load\tpackage\tData/XML/OnlyMain.xml\n"
                                                              "load\tdisk\tData/Loose/Disk.txt\n"
                                                              "load\tmissing\tData/Nowhere.txt\n"
                                                              "exists\tpackage\tData/XML/Round2.XML\n"
                                                              "exists\tmissing\tData/Loose/Gone.txt\n"
                                                              "find\tpackage\tData/Worlds/Theme1/S01_*\n"
                                                              "folder\tpackage\tData/Worlds/Theme1/S01_*\n");
}

TEST_F(PackagesTest, EmptyPackageEntryLoadsWithSizeZero)
{
    ASSERT_TRUE(WritePackage(testkit::ZipBuilder().File("Data/Empty.bin", "").File("Data/Full.bin", "x"),
                             "Data.pak"));
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    CMemoryStream stream;
    // Fills the stream first, so the empty entry has to replace the old pointer and size and not
    // merely leave them untouched.
    ASSERT_EQ(LoadGameFile("Data/Full.bin", stream), 1);
    ASSERT_EQ(LoadGameFile("Data/Empty.bin", stream), 1);
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetSize(), 0u);
}

TEST_F(PackagesTest, WithoutPackagesEverythingComesFromDisk)
{
    std::filesystem::create_directories("Data/XML");
    fileio_test::WriteBytes("Data/XML/A.xml", "disk");
    // A missing main package gives 0 and an empty list, yet loads and existence checks go on
    // working from disk, still ignoring case.
    EXPECT_EQ(OpenGamePackages("Data.pak"), 0) << "no main package";
    EXPECT_TRUE(gPackageFiles.empty());
    EXPECT_EQ(LoadText("DATA/xml/a.XML"), "disk");
    EXPECT_EQ(FileExists("Data/XML/"), 1);
    EXPECT_EQ(FileExists("Data/XML/A.xml"), 1);
    EXPECT_EQ(FileExists("Data/XML/B.xml"), 0);
}

TEST_F(PackagesTest, FileExistsForFoldersAsksForTheFolderEntry)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    SetBaseFolder("/C/Game/");
    // A trailing slash asks for a folder. Inside a package it is found by its own entry, so files
    // below Data/XML/ do not make that folder exist.
    EXPECT_EQ(FileExists("/C/Game/Data/Worlds/Theme1/"), 1);
    EXPECT_EQ(FileExists("Data\\Worlds\\Theme1\\S01_Town\\"), 1);
    EXPECT_EQ(FileExists("Data/XML/"), 0) << "no explicit folder entry and no folder on disk";
    EXPECT_EQ(FileExists("Data/Worlds/Theme1/S01_Town/info.XML"), 1);
    EXPECT_EQ(FileExists(""), 0);
    EXPECT_EQ(FileExists(nullptr), 0);
}

TEST_F(PackagesTest, PrivateBufferAndTheLoaderBlock)
{
    WriteMainAndPatches();
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);
    // The call only logs that it was skipped, so no block exists and FreeLoaderMemory has nothing
    // to free and returns 0.
    AllocateLoaderMemory();
    EXPECT_NE(Log().find("Skipping AllocateLoaderMemory"), std::string::npos);
    EXPECT_EQ(FreeLoaderMemory(), 0);

    // Sets up by hand the block that was skipped above. The 64 bytes are ample for the 9 bytes of
    // "only main".
    gLoaderMemory = {AlignedAlloc(64), 64};
    CMemoryStream::SetSharedLoaderBlock(gLoaderMemory.pData);
    {
        CMemoryStream shared;
        // With 0 as the last argument the data lands in the shared block, and with 1 the stream
        // gets memory of its own.
        ASSERT_EQ(LoadGameFile("Data/XML/OnlyMain.xml", shared, 0), 1);
        EXPECT_EQ(shared.GetData(), gLoaderMemory.pData);
        EXPECT_EQ(Text(shared), "only main");
        CMemoryStream own;
        ASSERT_EQ(LoadGameFile("Data/XML/OnlyMain.xml", own, 1), 1);
        EXPECT_NE(own.GetData(), gLoaderMemory.pData);
        EXPECT_EQ(Text(own), "only main");
        // The stream lets go of the shared block before FreeLoaderMemory releases it, and the
        // scope ends both streams first for the same reason.
        shared.Free();
    }
    EXPECT_EQ(FreeLoaderMemory(), 1);
    EXPECT_EQ(gLoaderMemory.pData, nullptr);
}

TEST_F(PackagesTest, DamagedMemberEndsTheGameWithTheCorruptDataMessage)
{
    testkit::ZipBuilder zip;
    // Stored without compression, so the payload stands in the archive as plain text and can be
    // found by searching for it.
    zip.StoredFile("Data/XML/Broken.xml", "<broken-member-payload/>");
    ASSERT_TRUE(WritePackage(zip, "Data.pak"));
    const std::size_t at = testkit::FindInFile("Data.pak", "<broken-member-payload/>");
    ASSERT_NE(at, std::string::npos);
    // Turns the first "e" of "broken" into "?". The size stays the same but the content no longer
    // fits its checksum, so the package still opens and the damage shows only on loading.
    testkit::PatchFile("Data.pak", at + 5, "?");
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);

    MessageBoxScript boxes;
    fileio_test::ScopedExitHook hook;
    CMemoryStream stream;
    EXPECT_THROW(LoadGameFile("Data/XML/Broken.xml", stream), fileio_test::ProcessExitCalled);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Corrupt data file, please reinstall the game");
    EXPECT_EQ(stream.GetData(), nullptr);
}

TEST_F(PackagesTest, UnreadableMainPackageIsNotFatal)
{
    fileio_test::WriteBytes("Data.pak", "PK\x03\x04 truncated");
    fileio_test::WriteBytes("patch0.pak", "");
    MessageBoxScript boxes;
    // Should the open try to end the process, the hook would throw and fail the test. An
    // unreadable main package must only return 0 and leave a line in the log.
    fileio_test::ScopedExitHook hook;
    EXPECT_EQ(OpenGamePackages("Data.pak"), 0);
    EXPECT_TRUE(gPackageFiles.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_NE(Log().find("Unable to open Data.pak"), std::string::npos);
}

// A package that is there but does not open is named on standard error with the reason; the game
// goes on with the files on disk. A package that is not there is no problem and says nothing.
TEST_F(PackagesTest, UnreadableMainPackageIsNamedOnStandardErrorAndTheDiskIsRead)
{
    struct Case
    {
        const char* what;
        // Puts Data.pak into the state under test, and runs after the previous case's leftovers
        // are gone.
        std::function<void()> make;
        std::string expectedError;
    };
    const Case cases[] = {
        {"garbage", [] { fileio_test::WriteBytes("Data.pak", "this is no package"); },
         "Data.pak: not a ZIP package\n"},
        {"cut after the signature", [] { fileio_test::WriteBytes("Data.pak", "PK\x03\x04 truncated"); },
         "Data.pak: not a ZIP package\n"},
        {"empty", [] { fileio_test::WriteBytes("Data.pak", ""); }, "Data.pak: not a ZIP package\n"},
        {"a folder", [] { std::filesystem::create_directories("Data.pak/inside"); },
         "Data.pak: not a regular file\n"},
        {"missing", [] {}, ""},
    };
    std::filesystem::create_directories("Data/XML");
    fileio_test::WriteBytes("Data/XML/OnDisk.xml", "from disk");
    MessageBoxScript boxes;
    fileio_test::ScopedExitHook hook;
    for (const Case& c : cases)
    {
        // Removes whole trees, because the "a folder" case leaves Data.pak as a folder with
        // something in it.
        std::filesystem::remove_all("Data.pak");
        c.make();
        testing::internal::CaptureStderr();
        // The result is kept and checked later, so that the capture spans the open call alone.
        const int opened = OpenGamePackages("Data.pak");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedError) << c.what;
        EXPECT_EQ(opened, 0) << c.what;
        EXPECT_TRUE(gPackageFiles.empty()) << c.what;
        EXPECT_EQ(LoadText("Data/XML/OnDisk.xml"), "from disk") << c.what;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
