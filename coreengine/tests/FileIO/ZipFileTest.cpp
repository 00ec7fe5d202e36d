/*
 * Tests a single package record directly: opening it by name or by handle, then looking up,
 * searching and extracting its entries. Names are compared without regard to case or separator,
 * and extraction runs in two calls, one for the size and one for the bytes. A record that is
 * closed, or whose open failed, finds nothing. The remaining tests feed it entry names that must
 * be refused, a damaged member and archives cut at various places.
 */
#include "coreengine/FileIO/ZipFile.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"
#include "platform/win32/WinErrors.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace
{

using fileio_test::FileIOTest;

class ZipFileTest : public FileIOTest
{
protected:
    // A package with explicit folder entries, a deflated and a stored file, an empty file and twin
    // names that differ only in case (the earlier one must win).
    static testkit::ZipBuilder SamplePackage()
    {
        testkit::ZipBuilder zip;
        zip.Folder("Data/")
            .Folder("Data/Worlds/")
            .Folder("Data/Worlds/Theme1/")
            .Folder("Data/Worlds/Theme1/S01_Town/")
            .File("Data/Worlds/Theme1/S01_Town/Info.xml", "<info/>")
            .Folder("Data/Worlds/Theme1/S01_Town/Deeper/")
            .File("Data/XML/GameSetup.XML", std::string(5000, 'g'))
            .StoredFile("Data/XML/Stored.bin", "stored bytes")
            .File("Data/Empty.txt", "")
            .File("Data/Twin.txt", "first")
            .File("data/TWIN.txt", "second")
            .File("Data\\XML\\Backslashes.xml", "written by a Windows archiver");
        return zip;
    }

    // The first call passes a null buffer and only learns the size, and the second fills a buffer
    // of that size. "<missing>" therefore means the entry was not found, and "<failed>" that it
    // was found but could not be read.
    static std::string ExtractAll(CZipFile& zip, const char* name)
    {
        void* none = nullptr;
        std::uint32_t size = 0;
        if (zip.Extract(name, &none, &size) != 1)
            return "<missing>";
        // The extra byte keeps the vector from being empty for an entry of size 0. Its data
        // pointer could then be null, which Extract takes as a size query.
        std::vector<char> bytes(size + 1);
        void* buffer = bytes.data();
        if (zip.Extract(name, &buffer, &size) != 1)
            return "<failed>";
        return std::string(bytes.data(), size);
    }
};

TEST_F(ZipFileTest, ExtractsEntriesByCaseInsensitiveName)
{
    ASSERT_TRUE(WritePackage(SamplePackage(), "Data.pak"));
    CZipFile zip;
    ASSERT_EQ(zip.Open("Data.pak"), 1);
    EXPECT_EQ(ExtractAll(zip, "Data/XML/GameSetup.XML"), std::string(5000, 'g'));
    EXPECT_EQ(ExtractAll(zip, "DATA/xml/gamesetup.xml"), std::string(5000, 'g'));
    EXPECT_EQ(ExtractAll(zip, "Data/XML/Stored.bin"), "stored bytes");
    EXPECT_EQ(ExtractAll(zip, "Data/Empty.txt"), "");
    // The package holds Data/Twin.txt and data/TWIN.txt, which are the same name once case is
    // ignored, and the earlier entry answers.
    EXPECT_EQ(ExtractAll(zip, "data/twin.TXT"), "first");
    EXPECT_EQ(ExtractAll(zip, "Data/Missing.txt"), "<missing>");
    EXPECT_EQ(ExtractAll(zip, "Data/XML/backslashes.xml"), "written by a Windows archiver");
    EXPECT_EQ(zip.Exists("data\\xml\\GAMESETUP.xml"), 1);
    // Files lie below Data/XML, but the package has no entry for the folder itself.
    EXPECT_EQ(zip.Exists("Data/XML"), 0);
    EXPECT_EQ(zip.Exists(nullptr), 0);
}

TEST_F(ZipFileTest, SizeQueryAndCapacity)
{
    ASSERT_TRUE(WritePackage(SamplePackage(), "Data.pak"));
    CZipFile zip;
    ASSERT_EQ(zip.Open("Data.pak"), 1);
    void* buffer = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(zip.Extract("Data/XML/Stored.bin", &buffer, &size), 1);
    EXPECT_EQ(size, 12u);

    std::vector<char> bytes(12, '#');
    buffer = bytes.data();
    // One byte short of the 12 in "stored bytes". The call must refuse without writing a partial
    // result, so the '#' fill has to survive.
    size = 11;
    // Set beforehand to a known value, so that any change made by the failing call would show.
    SetLastError(ERROR_INVALID_DATA);
    EXPECT_EQ(zip.Extract("Data/XML/Stored.bin", &buffer, &size), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << "a too small buffer leaves the last error alone";
    EXPECT_EQ(std::string(bytes.data(), 12), std::string(12, '#'));

    EXPECT_EQ(zip.Extract("Data/XML/Stored.bin", nullptr, &size), 0);
    EXPECT_EQ(zip.Extract("Data/XML/Stored.bin", &buffer, nullptr), 0);
}

TEST_F(ZipFileTest, FindFirstFindsFolderEntries)
{
    ASSERT_TRUE(WritePackage(SamplePackage(), "Data.pak"));
    CZipFile zip;
    ASSERT_EQ(zip.Open("Data.pak"), 1);
    // The result is the whole entry name as spelled in the package, with its closing slash,
    // whatever the spelling of the pattern.
    EXPECT_STREQ(zip.FindFirst("Data/Worlds/Theme1/S01_*"), "Data/Worlds/Theme1/S01_Town/");
    EXPECT_STREQ(zip.FindFirst("data\\worlds\\theme1\\s01_*"), "Data/Worlds/Theme1/S01_Town/");
    EXPECT_STREQ(zip.FindFirst("Data/Worlds/Theme1"), "Data/Worlds/Theme1/");
    EXPECT_STREQ(zip.FindFirst("Data/Worlds/Theme1/"), "Data/Worlds/Theme1/");
    EXPECT_EQ(zip.FindFirst("Data/Worlds/Theme1/S02_*"), nullptr);
    EXPECT_EQ(zip.FindFirst("Data/XML"), nullptr) << "no explicit folder entry";
    EXPECT_EQ(zip.FindFirst(nullptr), nullptr);
}

TEST_F(ZipFileTest, FindFirstNeedsADirectFolderEntry)
{
    // Without the entry "S01_Town/" the deeper folder and the files must not pass for a level folder.
    testkit::ZipBuilder zip;
    // All three names begin with W/S01_, but one lies a level too deep and the others are files,
    // so none of them counts as a match.
    zip.Folder("W/S01_Town/Deeper/").File("W/S01_Town/Info.xml", "x").File("W/S01_Readme", "x");
    ASSERT_TRUE(WritePackage(zip, "Data.pak"));
    CZipFile package;
    ASSERT_EQ(package.Open("Data.pak"), 1);
    EXPECT_EQ(package.FindFirst("W/S01_*"), nullptr);
}

TEST_F(ZipFileTest, RefusesEntryNamesThatLeaveTheTree)
{
    testkit::ZipBuilder zip;
    // A ".." component is refused even where the path would stay inside, as in Data\..\win.txt.
    // Dots within a name, as in fine..name.txt, are accepted.
    zip.File("../outside.txt", "x")
        .File("Data/../../up.txt", "x")
        .File("/absolute.txt", "x")
        .File("\\backslash.txt", "x")
        .File("Data\\..\\win.txt", "x")
        .File("Data/fine..name.txt", "kept")
        .File(std::string(255, 'n'), "too long for the index");
    ASSERT_TRUE(WritePackage(zip, "Data.pak"));
    CZipFile package;
    ASSERT_EQ(package.Open("Data.pak"), 1);
    std::vector<std::string> names;
    package.ForEachEntry([&](const char* name, std::uint32_t) { names.emplace_back(name); });
    EXPECT_EQ(names, std::vector<std::string>{"Data/fine..name.txt"});
    // The five are the two names with "../", the two that start with a separator and
    // Data\..\win.txt. The name of 255 characters is left out of the index as well, but without
    // this log text.
    EXPECT_EQ(fileio_test::CountOf(Log(), "Refused entry"), 5);
}

TEST_F(ZipFileTest, OpenByBorrowedHandleLeavesItOpen)
{
    ASSERT_TRUE(WritePackage(SamplePackage(), "Data.pak"));
    const int fd = open("Data.pak", O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        CZipFile zip;
        EXPECT_EQ(zip.OpenHandle("Data.pak", kNoPackageHandle), 0);
        EXPECT_EQ(zip.OpenHandle(nullptr, fd), 0);
        ASSERT_EQ(zip.OpenHandle("Data.pak", fd), 1);
        EXPECT_EQ(ExtractAll(zip, "Data/XML/Stored.bin"), "stored bytes");
    }
    // F_GETFD gives 0 for an open descriptor without the close-on-exec flag, and -1 if the record
    // had closed it.
    EXPECT_EQ(fcntl(fd, F_GETFD), 0) << "the caller keeps owning the handle";
    close(fd);
    EXPECT_FALSE(std::filesystem::exists("Data.idx")) << "no cache for packages opened by handle";
}

TEST_F(ZipFileTest, CloseIsHarmlessAndReopeningWorks)
{
    ASSERT_TRUE(WritePackage(SamplePackage(), "Data.pak"));
    CZipFile zip;
    // Closing a record that was never opened must do no harm, and neither must closing twice, as
    // below.
    zip.Close();
    ASSERT_EQ(zip.Open("Data.pak"), 1);
    ASSERT_EQ(zip.Open("data.PAK"), 1) << "opening an open record reopens it";
    EXPECT_EQ(zip.GetName(), "data.PAK");
    zip.Close();
    zip.Close();
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.Exists("Data/Empty.txt"), 0);
    EXPECT_EQ(zip.FindFirst("Data/Worlds"), nullptr);
}

TEST_F(ZipFileTest, DamagedMemberIsReportedAsCorrupt)
{
    testkit::ZipBuilder zip;
    zip.StoredFile("Data/Good.txt", "good").StoredFile("Data/Bad.txt", "PAYLOAD-TO-DAMAGE");
    ASSERT_TRUE(WritePackage(zip, "Data.pak"));
    const std::size_t at = testkit::FindInFile("Data.pak", "PAYLOAD-TO-DAMAGE");
    ASSERT_NE(at, std::string::npos);
    // Replaces the "L" of "PAYLOAD" and leaves the size alone, so only the content check can
    // notice.
    testkit::PatchFile("Data.pak", at + 3, "#");

    CZipFile package;
    ASSERT_EQ(package.Open("Data.pak"), 1);
    EXPECT_EQ(ExtractAll(package, "Data/Bad.txt"), "<failed>");
    EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT);
    EXPECT_NE(Log().find("Extract failed close!"), std::string::npos);
    // One bad member does not spoil the package: the record stays open and its other entries can
    // still be read.
    EXPECT_EQ(ExtractAll(package, "Data/Good.txt"), "good");
}

TEST_F(ZipFileTest, UnreadablePackagesFailCleanly)
{
    const std::string good = SamplePackage().Bytes();
    ASSERT_FALSE(good.empty());
    // A ZIP is read from the end record in its last 22 bytes. head.pak and noend.pak lack a
    // complete one, and tail.pak keeps it but has lost the first half of the file, so the recorded
    // offsets no longer fit.
    const std::map<std::string, std::string> packages = {
        {"empty.pak", ""},
        {"text.pak", "this is not a zip file at all"},
        {"head.pak", good.substr(0, good.size() / 2)},
        {"tail.pak", good.substr(good.size() / 2)},
        {"noend.pak", good.substr(0, good.size() - 10)},
    };
    for (const auto& [name, bytes] : packages)
    {
        SCOPED_TRACE(name);
        std::filesystem::path path = Dir() / name;
        fileio_test::WriteBytes(path, bytes);
        CZipFile zip;
        EXPECT_EQ(zip.Open(name.c_str()), 0);
        EXPECT_FALSE(zip.IsOpen());
        const std::string log = Log();
        // Depending on the cut, the failure shows on opening or on reading the index, so either
        // message will do.
        EXPECT_TRUE(log.find("Unable to open " + name) != std::string::npos ||
                    log.find("Unable to index " + name) != std::string::npos);
    }
    CZipFile zip;
    EXPECT_EQ(zip.Open("missing.pak"), 0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
