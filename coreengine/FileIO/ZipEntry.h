#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One entry of a package's index: what a load needs to find and read the entry without searching
// the archive. In the index cache file each entry is stored as a 241-byte record: the 32-bit size,
// 236 bytes of reader state (our own layout, below) and a 0 byte.
struct TZipEntry
{
    std::uint32_t m_nSize = 0;          // uncompressed size
    std::uint64_t m_nCentralOffset = 0; // where the entry's central-directory header starts
    std::uint64_t m_nFileNumber = 0;    // its index in the central directory
    std::uint64_t m_nCompressedSize = 0;
    std::uint32_t m_nCrc = 0;
    std::uint16_t m_nMethod = 0;
};

inline constexpr std::size_t kZipEntryStateSize = 236;
inline constexpr std::size_t kZipEntryRecordSize = 4 + kZipEntryStateSize + 1;
// Names in the index hold at most this many characters.
inline constexpr std::size_t kMaxZipEntryName = 254;

// Ties cached entries to the exact package file and index they were taken from, so a cache left by
// another build of the package is never trusted.
struct ZipIndexStamp
{
    std::uint64_t packageLength = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint64_t entryCount = 0;  // entries in the central directory
    std::uint32_t recordCount = 0; // entries the index holds (unusable ones are left out)
};

void EncodeZipEntry(const TZipEntry& entry, const ZipIndexStamp& stamp, unsigned char* record);
// Fills `entry` from a record; false unless the record is of our layout, carries `stamp` exactly and
// describes an entry that can lie inside the package.
bool DecodeZipEntry(const unsigned char* record, const ZipIndexStamp& stamp, TZipEntry& entry);

// Whether an entry's sizes are possible for its method inside a package of `packageLength` bytes:
// stored entries are as large as their data, deflated ones at most 1032 times (deflate's limit).
// Sizes come from the archive, and the loader allocates what they claim.
bool IsPlausibleZipEntry(const TZipEntry& entry, std::uint64_t packageLength);

// Entry names that could reach outside the content tree once joined to a folder (a leading '/' or
// '\\', a ".." component), empty names and names too long for the index are refused.
bool IsSafeZipEntryName(std::string_view name);

// The record count a record claims to belong to (checked against the whole index by the reader).
std::uint32_t ZipEntryRecordCount(const unsigned char* record);
