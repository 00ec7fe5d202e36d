/*
 * Converts index entries to and from fixed-size cache records and decides which entries and names
 * are acceptable. Encoding writes the entry together with the stamp of its package; decoding
 * returns an entry only if the layout, the stamp and the sizes all check out. The plausibility
 * test is shared with the walk of the archive in ZipFile.cpp, so cached and freshly read entries
 * meet the same limits.
 */
#include "coreengine/FileIO/ZipEntry.h"

#include <cstring>

namespace
{

constexpr std::uint32_t kStateMagic = 0x58495A50; // "PZIX"
// Decoding refuses other versions, so a change to the offsets below needs a new number here.
constexpr std::uint32_t kStateVersion = 1;
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Offsets inside the 241-byte record.
enum : std::size_t
{
    // Fields are packed without padding: the 2-byte method at 40 puts the 8-byte length at 42.
    // That is why they are read and written byte by byte.
    kOffSize = 0,
    kOffMagic = 4,
    kOffVersion = 8,
    kOffCentral = 12,
    kOffNumber = 20,
    kOffCompressed = 28,
    kOffCrc = 36,
    kOffMethod = 40,
    kOffLength = 42,
    kOffSeconds = 50,
    kOffNanoseconds = 58,
    kOffEntryCount = 62,
    kOffRecordCount = 70,
    kOffEnd = 74
};
// The fields must end by offset 240, leaving the record's last byte zero.
static_assert(kOffEnd <= 4 + kZipEntryStateSize);

// Stores the low byte first on any machine: the 16-bit value 0x0102 becomes 02 01. Negative
// seconds go through their unsigned form and come back unchanged from Get.
template <typename T> void Put(unsigned char* record, std::size_t offset, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        record[offset + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
}

template <typename T> T Get(const unsigned char* record, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::uint64_t>(record[offset + i]) << (8 * i);
    return static_cast<T>(value);
}

bool StampMatches(const unsigned char* record, const ZipIndexStamp& stamp)
{
    return Get<std::uint64_t>(record, kOffLength) == stamp.packageLength &&
           Get<std::int64_t>(record, kOffSeconds) == stamp.modifiedSeconds &&
           Get<std::uint32_t>(record, kOffNanoseconds) == stamp.modifiedNanoseconds &&
           Get<std::uint64_t>(record, kOffEntryCount) == stamp.entryCount &&
           Get<std::uint32_t>(record, kOffRecordCount) == stamp.recordCount;
}

// Covers offsets 74 to 240, including the closing 0 byte, so leftover data in the unused area
// rejects the record.
bool UnusedBytesAreZero(const unsigned char* record)
{
    for (std::size_t i = kOffEnd; i < kZipEntryRecordSize; ++i)
    {
        if (record[i] != 0)
            return false;
    }
    return true;
}

} // namespace

void EncodeZipEntry(const TZipEntry& entry, const ZipIndexStamp& stamp, unsigned char* record)
{
    // Clearing the record first is what lets UnusedBytesAreZero accept it later. The caller
    // provides all kZipEntryRecordSize bytes.
    std::memset(record, 0, kZipEntryRecordSize);
    Put(record, kOffSize, entry.m_nSize);
    Put(record, kOffMagic, kStateMagic);
    Put(record, kOffVersion, kStateVersion);
    Put(record, kOffCentral, entry.m_nCentralOffset);
    Put(record, kOffNumber, entry.m_nFileNumber);
    Put(record, kOffCompressed, entry.m_nCompressedSize);
    Put(record, kOffCrc, entry.m_nCrc);
    Put(record, kOffMethod, entry.m_nMethod);
    Put(record, kOffLength, stamp.packageLength);
    Put(record, kOffSeconds, stamp.modifiedSeconds);
    Put(record, kOffNanoseconds, stamp.modifiedNanoseconds);
    Put(record, kOffEntryCount, stamp.entryCount);
    Put(record, kOffRecordCount, stamp.recordCount);
}

bool DecodeZipEntry(const unsigned char* record, const ZipIndexStamp& stamp, TZipEntry& entry)
{
    if (Get<std::uint32_t>(record, kOffMagic) != kStateMagic ||
        Get<std::uint32_t>(record, kOffVersion) != kStateVersion || !StampMatches(record, stamp) ||
        !UnusedBytesAreZero(record))
        return false;
    // Decoding into a local leaves the caller's entry untouched when a later check fails.
    TZipEntry decoded;
    decoded.m_nSize = Get<std::uint32_t>(record, kOffSize);
    decoded.m_nCentralOffset = Get<std::uint64_t>(record, kOffCentral);
    decoded.m_nFileNumber = Get<std::uint64_t>(record, kOffNumber);
    decoded.m_nCompressedSize = Get<std::uint64_t>(record, kOffCompressed);
    decoded.m_nCrc = Get<std::uint32_t>(record, kOffCrc);
    decoded.m_nMethod = Get<std::uint16_t>(record, kOffMethod);
    // Matching the stamp proves only which package the record claims, so the position and sizes
    // still have to fall within that package's limits.
    if (decoded.m_nFileNumber >= stamp.entryCount || decoded.m_nCentralOffset >= stamp.packageLength ||
        !IsPlausibleZipEntry(decoded, stamp.packageLength))
        return false;
    entry = decoded;
    return true;
}

bool IsPlausibleZipEntry(const TZipEntry& entry, std::uint64_t packageLength)
{
    if (entry.m_nCompressedSize > packageLength)
        return false;
    if (entry.m_nMethod == kMethodStored)
        return entry.m_nSize == entry.m_nCompressedSize;
    // With 10 compressed bytes, a size up to 10320 passes and 10321 is refused.
    if (entry.m_nMethod == kMethodDeflated)
        return entry.m_nSize <= entry.m_nCompressedSize * kDeflateMaxRatio;
    return false;
}

bool IsSafeZipEntryName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxZipEntryName || name.front() == '/' || name.front() == '\\' ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        // Only a whole component counts: "a/../b" and "a\\.." are refused, while "a..b" is an
        // ordinary name.
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Reads the field without checking the magic or version, so the caller must supply at least the 74
// bytes of fields.
std::uint32_t ZipEntryRecordCount(const unsigned char* record)
{
    return Get<std::uint32_t>(record, kOffRecordCount);
}
