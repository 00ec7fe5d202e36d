/*
 * Checks the index cache that opening a package writes as an .idx file: when it is used, when it
 * is rebuilt, and how its payload is parsed. The fixture tests open a package once so that the
 * cache appears, change the cache or the package, and open again; the log lines of that open show
 * whether the central directory was walked or the cache read. The last two tests feed the payload
 * parser directly, without files.
 */
#include "coreengine/FileIO/ZipIndexCache.h"
#include "coreengine/FileIO/ZipFile.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"
#include "platform/win32/WinErrors.h"

#include <zlib.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

using fileio_test::CountOf;
using fileio_test::FileIOTest;

// Package adds a folder, two files and a refused name. The refused entry counts too, both in the
// log's "Indexed 4 files" and in the cache header.
constexpr int kEntries = 4;

testkit::ZipBuilder Package(const std::string& flavour)
{
    testkit::ZipBuilder zip;
    zip.Folder("Data/").File("Data/A.xml", "A-" + flavour).File("Data/B.xml", "B-" + flavour);
    zip.File("../Refused.txt", "never indexed");
    return zip;
}

// Extracts in two calls: a null buffer asks for the size, then a buffer of that size receives the
// bytes. The two error strings tell which call failed, the size query or the read of the data.
std::string Load(CZipFile& zip, const char* name)
{
    void* none = nullptr;
    std::uint32_t size = 0;
    if (zip.Extract(name, &none, &size) != 1)
        return "<missing>";
    std::string bytes(size, '\0');
    void* buffer = bytes.data();
    return zip.Extract(name, &buffer, &size) == 1 ? bytes : "<failed>";
}

std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::string U32Bytes(std::uint32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// The uncompressed payload of a cache file.
std::string Payload(const std::string& file)
{
    // The header holds two 32-bit values, the entry count at 0 and the unpacked size at 4; the
    // zlib stream starts at 8.
    std::string payload(U32At(file, 4), '\0');
    uLongf size = payload.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(payload.data()), &size,
                         reinterpret_cast<const Bytef*>(file.data() + 8), file.size() - 8),
              Z_OK);
    payload.resize(size);
    return payload;
}

// Reverse of Payload. The size field is computed from the given payload, so an altered payload
// still inflates in full and its rejection comes from the record checks.
std::string CacheFile(std::uint32_t count, const std::string& payload)
{
    std::string packed(compressBound(payload.size()), '\0');
    uLongf size = packed.size();
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                        reinterpret_cast<const Bytef*>(payload.data()), payload.size(), 9),
              Z_OK);
    packed.resize(size);
    return U32Bytes(count) + U32Bytes(static_cast<std::uint32_t>(payload.size())) + packed;
}

class ZipIndexCacheTest : public FileIOTest
{
protected:
    ZipIndexCacheTest() { WritePackage(Package("one"), "Data.pak"); }

    // Opens Data.pak afresh and returns the log lines this open wrote.
    std::string OpenPackage(CZipFile& zip)
    {
        // The log only grows during a test here, so its old length marks where the new lines
        // begin.
        const std::size_t before = Log().size();
        EXPECT_EQ(zip.Open("Data.pak"), 1);
        return Log().substr(before);
    }

    std::string Cache() const { return testkit::ReadWholeFile(Dir() / "Data.idx"); }
};

TEST_F(ZipIndexCacheTest, FirstOpenWritesTheCacheAndTheNextUsesIt)
{
    CZipFile first;
    const std::string walked = OpenPackage(first);
    EXPECT_NE(walked.find("Opened Data.pak"), std::string::npos);
    EXPECT_NE(walked.find("CZipFile::ProcessZip: Indexed 4 files\n"), std::string::npos);
    EXPECT_NE(walked.find("of index data!"), std::string::npos);
    EXPECT_EQ(CountOf(walked, "Refused entry ../Refused.txt"), 1);
    EXPECT_EQ(U32At(Cache(), 0), static_cast<std::uint32_t>(kEntries));
    first.Close();

    CZipFile second;
    const std::string cached = OpenPackage(second);
    EXPECT_NE(cached.find("Reading index file Data.idx"), std::string::npos);
    EXPECT_NE(cached.find("Indexed 4 files from index file"), std::string::npos);
    // The refused entry is only met while walking the central directory.
    EXPECT_EQ(CountOf(cached, "Refused entry"), 0);
    // The newline matters: the cache message goes on with "from index file", so this text matches
    // only the line of a directory walk.
    EXPECT_EQ(CountOf(cached, "Indexed 4 files\n"), 0);
    EXPECT_EQ(Load(second, "data/a.XML"), "A-one");
    EXPECT_EQ(Load(second, "Data/B.xml"), "B-one");
    EXPECT_EQ(second.Exists("Data/../Refused.txt"), 0);
}

TEST_F(ZipIndexCacheTest, DamagedCachesAreRebuilt)
{
    CZipFile zip;
    OpenPackage(zip);
    zip.Close();
    const std::string good = Cache();
    struct Damage
    {
        const char* what;
        std::string bytes;
        // A wrong count or an oversized part is logged as a bad index file; the other damages,
        // such as a size one byte too small, lead to a rebuild without that line.
        bool badHeader;
    };
    const std::string payload = Payload(good);
    // The last four cases repack an altered payload under a matching header. The final one drops
    // the first record: from the NUL of its name, 1 + 241 bytes lead to the next name, hence 242.
    const std::vector<Damage> damages = {
        {"count too high", U32Bytes(kEntries + 1) + good.substr(4), true},
        {"count too low", U32Bytes(kEntries - 1) + good.substr(4), true},
        {"payload size too large", good.substr(0, 4) + U32Bytes(0x400000) + good.substr(8), true},
        {"compressed part too large", good + std::string(0x100000, 'x'), true},
        {"payload cut short", good.substr(0, good.size() - 5), false},
        {"header only", good.substr(0, 8), false},
        {"three bytes", good.substr(0, 3), false},
        {"payload size smaller than the data",
         good.substr(0, 4) + U32Bytes(U32At(good, 4) - 1) + good.substr(8), false},
        {"garbage payload", good.substr(0, 8) + std::string(good.size() - 8, '\x5a'), false},
        {"record cut", CacheFile(kEntries, payload.substr(0, payload.size() - 1)), false},
        {"name without NUL", CacheFile(kEntries, std::string(255, 'n') + payload), false},
        {"extra bytes", CacheFile(kEntries, payload + "x"), false},
        {"a record too few", CacheFile(kEntries, payload.substr(payload.find('\0') + 242)), false},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        fileio_test::WriteBytes(Dir() / "Data.idx", damage.bytes);
        const std::string log = OpenPackage(zip);
        EXPECT_EQ(CountOf(log, "Bad index file!"), damage.badHeader ? 1 : 0);
        EXPECT_EQ(CountOf(log, "Indexed 4 files\n"), 1) << "rebuilt from the central directory";
        EXPECT_EQ(Load(zip, "Data/A.xml"), "A-one");
        // Whole files are compared, so indexing the same package twice must give identical bytes.
        EXPECT_EQ(Cache(), good) << "the cache is written again";
        zip.Close();
    }
}

// Both packages have four entries, so the header count fits either one; the stamp stored with the
// records has to tell them apart.
TEST_F(ZipIndexCacheTest, CacheOfAnotherPackageIsNotTrusted)
{
    CZipFile zip;
    OpenPackage(zip);
    zip.Close();
    // Same entry count, other content and size: a replaced patch with its old cache beside it.
    WritePackage(Package("two, longer"), "Data.pak");
    const std::string log = OpenPackage(zip);
    EXPECT_EQ(CountOf(log, "from index file"), 0);
    EXPECT_EQ(Load(zip, "Data/A.xml"), "A-two, longer");
    EXPECT_EQ(Load(zip, "Data/B.xml"), "B-two, longer");
}

TEST_F(ZipIndexCacheTest, MisplacedPositionsInATrustedCacheNeverSteerTheReader)
{
    CZipFile zip;
    OpenPackage(zip);
    zip.Close();
    // Swap the two files' records but keep their names: the stamp is right, the positions are not.
    std::string payload = Payload(Cache());
    const std::size_t a = payload.find("Data/A.xml");
    const std::size_t b = payload.find("Data/B.xml");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // A record starts after its name and NUL, 10 + 1 = 11 bytes from the start of the name, and is
    // 241 bytes long. A's record is copied first because the next line overwrites it; equal
    // lengths keep b valid.
    const std::string recordA = payload.substr(a + 11, 241);
    payload.replace(a + 11, 241, payload.substr(b + 11, 241));
    payload.replace(b + 11, 241, recordA);
    fileio_test::WriteBytes(Dir() / "Data.idx", CacheFile(kEntries, payload));

    const std::string log = OpenPackage(zip);
    ASSERT_NE(log.find("from index file"), std::string::npos);
    // The size query still succeeds from the index, so it is the data read that fails: A's record
    // now leads to B's entry.
    EXPECT_EQ(Load(zip, "Data/A.xml"), "<failed>");
    EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT);
    EXPECT_NE(Log().find("Extract failed open!"), std::string::npos);
}

// The cache name is the file name up to its first dot, plus .idx. Dots in folder names do not
// count, and a name without a dot or with nothing before it gives an empty path.
TEST_F(ZipIndexCacheTest, CacheFolderAndNames)
{
    EXPECT_EQ(ZipIndexPath("Data.pak"), "Data.idx");
    EXPECT_EQ(ZipIndexPath("some.dir\\patch3.pak"), "some.dir/patch3.idx");
    EXPECT_EQ(ZipIndexPath("Data.v2.pak"), "Data.idx");
    EXPECT_EQ(ZipIndexPath("NoExtension"), "");
    EXPECT_EQ(ZipIndexPath(".pak"), "");

    std::filesystem::create_directories(Dir() / "Cache");
    // Once a folder is set, the package's own folder is left out of the path. The case differs
    // from the folder on disk, so writing depends on the path lookup.
    SetZipIndexFolder("cache");
    EXPECT_EQ(ZipIndexPath("Content/Data.pak"), "cache/Data.idx");
    CZipFile zip;
    OpenPackage(zip);
    EXPECT_TRUE(std::filesystem::exists(Dir() / "Cache/Data.idx"))
        << "the cache folder resolves like any path";
    EXPECT_FALSE(std::filesystem::exists(Dir() / "Data.idx"));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "Cache/Data.idx.tmp"));
}

// A cache folder that does not exist must not fail the open; the directory walk alone is enough.
TEST_F(ZipIndexCacheTest, UnwritableCacheStillOpensThePackage)
{
    SetZipIndexFolder("no/such/folder");
    CZipFile zip;
    const std::string log = OpenPackage(zip);
    EXPECT_NE(log.find("Indexed 4 files"), std::string::npos);
    EXPECT_EQ(Load(zip, "Data/B.xml"), "B-one");
}

TEST(ZipIndexPayloadTest, OnlyTheWholePayloadParses)
{
    ZipIndexStamp stamp;
    stamp.packageLength = 1000;
    stamp.entryCount = 3;
    stamp.recordCount = 2;
    std::string payload;
    TZipEntry entry;
    entry.m_nSize = 10;
    entry.m_nCompressedSize = 10;
    entry.m_nCentralOffset = 500;
    AppendZipIndexRecord(payload, "Data/One.xml", entry, stamp);
    // With entryCount 3, file number 2 is the highest allowed.
    entry.m_nFileNumber = 2;
    AppendZipIndexRecord(payload, "Data/Two.xml", entry, stamp);

    ZipIndexRecords records;
    ASSERT_TRUE(ParseZipIndexPayload(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                                     stamp, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].first, "Data/Two.xml");
    EXPECT_EQ(records[1].second.m_nFileNumber, 2u);
    for (std::size_t cut = 0; cut < payload.size(); ++cut)
    {
        // Each prefix is parsed from its own heap block, so AddressSanitizer sees any read past it.
        std::vector<unsigned char> prefix(payload.begin(),
                                          payload.begin() + static_cast<std::ptrdiff_t>(cut));
        // A prefix that ends right after the first record is refused too, since recordCount asks
        // for two. On the first turn records still holds the earlier result, so a refusal has to
        // empty it.
        EXPECT_FALSE(ParseZipIndexPayload(prefix.data(), prefix.size(), stamp, records)) << cut;
        EXPECT_TRUE(records.empty());
    }
    ZipIndexStamp other = stamp;
    other.packageLength = 1001;
    EXPECT_FALSE(ParseZipIndexPayload(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                                      other, records));
}

TEST(ZipIndexPayloadTest, RecordsDescribingImpossibleEntriesAreRejected)
{
    ZipIndexStamp stamp;
    stamp.packageLength = 1000;
    stamp.entryCount = 1;
    stamp.recordCount = 1;
    // The entry starts out as 10 stored bytes in a 1000-byte package, and each change breaks one
    // rule. The limits are exclusive: file number 1 fails with entryCount 1, and offset 1000 fails
    // in a file of 1000 bytes. Deflate shrinks data about 1032 times at best, so 10 packed bytes
    // cannot yield 4 GB.
    const std::vector<std::function<void(TZipEntry&)>> breakages = {
        [](TZipEntry& e) { e.m_nFileNumber = 1; },                     // beyond the directory
        [](TZipEntry& e) { e.m_nCentralOffset = 1000; },               // beyond the file
        [](TZipEntry& e) { e.m_nCompressedSize = 2000; },              // larger than the file
        [](TZipEntry& e) { e.m_nSize = 11; },                          // stored but larger than its data
        [](TZipEntry& e) { e.m_nMethod = 8, e.m_nSize = 0xFFFFFFFF; }, // beyond deflate's ratio
        [](TZipEntry& e) { e.m_nMethod = 12; },                        // a method the reader cannot inflate
    };
    for (std::size_t i = 0; i < breakages.size(); ++i)
    {
        TZipEntry entry;
        entry.m_nSize = 10;
        entry.m_nCompressedSize = 10;
        breakages[i](entry);
        std::string payload;
        AppendZipIndexRecord(payload, "Data/X.xml", entry, stamp);
        ZipIndexRecords records;
        EXPECT_FALSE(ParseZipIndexPayload(reinterpret_cast<const unsigned char*>(payload.data()),
                                          payload.size(), stamp, records))
            << i;
    }
}

} // namespace
