#include "coreengine/fuzz/ZipReaderFuzz.h"

#include "coreengine/FileIO/ZipFile.h"
#include "platform/win32/WinErrors.h"

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Entries claiming more than this are only size-queried: a fuzzer input may claim gigabytes.
constexpr std::uint32_t kMaxExtractSize = 64u << 20;
constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;

// A scratch folder of this process, removed at exit: in memory (/dev/shm) where the system has one,
// since every input is written there and the reader syncs the index cache it writes.
class ScratchFolder
{
public:
    ScratchFolder() : m_path(ScratchRoot() / ("re-zip-fuzz-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const char* name) const { return (m_path / name).string(); }

private:
    static std::filesystem::path ScratchRoot()
    {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        return std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    }

    std::filesystem::path m_path;
};

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "ZipReaderFuzz: broken rule: %s\n", rule);
        std::abort();
    }
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A fixed write time, so seeds can carry index caches that match their package.
void ClearWriteTime(const std::string& path)
{
    const timespec times[2] = {{0, 0}, {0, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void ExtractGuarded(CZipFile& zip, ZipFuzzEntry& entry)
{
    const std::uint32_t size = entry.size;
    // One buffer for the whole run: a fresh one of up to 64 MB for every entry of every input costs
    // more than the reading. It is filled as a fresh one would be, so that an input behaves the same
    // whatever ran before it, and what lies behind the guard is poisoned for the address sanitizer as
    // the end of a fresh block would be.
    static std::vector<std::uint8_t> bytes;
    const std::size_t used = std::size_t{size} + kGuardBytes;
    ASAN_UNPOISON_MEMORY_REGION(bytes.data(), bytes.size());
    if (bytes.size() < used)
        bytes.resize(used);
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used), kGuard);
    ASAN_POISON_MEMORY_REGION(bytes.data() + used, bytes.size() - used);
    void* buffer = bytes.data();
    std::uint32_t capacity = size;
    if (size > 0)
    {
        std::uint32_t tooSmall = size - 1;
        Require(zip.Extract(entry.name.c_str(), &buffer, &tooSmall) == 0, "a too small buffer is refused");
    }
    SetLastError(ERROR_SUCCESS);
    if (zip.Extract(entry.name.c_str(), &buffer, &capacity) == 1)
    {
        Require(capacity == size, "an extraction delivers the indexed size");
        entry.outcome = ZipFuzzEntry::Outcome::kRead;
        entry.bytes.assign(bytes.begin(), bytes.begin() + size);
    }
    else
    {
        entry.outcome = ZipFuzzEntry::Outcome::kRefused;
        entry.lastError = GetLastError();
    }
    for (std::size_t i = size; i < used; ++i)
        Require(bytes[i] == kGuard, "nothing is written past the entry's size");
}

std::vector<ZipFuzzEntry> ReadEveryEntry(CZipFile& zip)
{
    std::vector<ZipFuzzEntry> entries;
    zip.ForEachEntry(
        [&](const char* name, std::uint32_t size)
        {
            ZipFuzzEntry entry;
            entry.name = name;
            entry.size = size;
            entries.push_back(std::move(entry));
        });
    for (ZipFuzzEntry& entry : entries)
    {
        Require(zip.Exists(entry.name.c_str()) == 1, "every indexed name exists");
        Require(IsSafeZipEntryName(entry.name), "no indexed name can leave the content tree");
        void* none = nullptr;
        std::uint32_t queried = 0;
        Require(zip.Extract(entry.name.c_str(), &none, &queried) == 1 && queried == entry.size,
                "size queries answer");
        if (entry.size <= kMaxExtractSize)
            ExtractGuarded(zip, entry);
    }
    zip.FindFirst("*");
    if (!entries.empty())
        zip.FindFirst((entries.front().name.substr(0, 3) + "*").c_str());
    return entries;
}

} // namespace

int ZipReaderFuzzOne(const std::uint8_t* data, std::size_t size)
{
    ZipReaderFuzzRead(data, size);
    return 0;
}

ZipFuzzResult ZipReaderFuzzRead(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder scratch;
    std::size_t packageSize = size;
    std::size_t start = 0;
    if (size >= 4)
    {
        const std::uint32_t k =
            data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        start = 4;
        packageSize = std::min<std::size_t>(k, size - 4);
    }
    const std::string package = scratch.File("fuzz.pak");
    const std::string index = scratch.File("fuzz.idx");
    WriteFile(package, data + start, packageSize);
    ClearWriteTime(package);
    std::remove(index.c_str());
    if (start + packageSize < size)
        WriteFile(index, data + start + packageSize, size - start - packageSize);

    ZipFuzzResult result;
    result.packagePath = package;
    CZipFile zip;
    result.opened = zip.Open(package.c_str()) == 1;
    if (result.opened)
        result.entries = ReadEveryEntry(zip);
    zip.Close();
    zip.Close();
    return result;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ZipReaderFuzzOne(data, size);
}
#endif
