/*
 * Turns a package's index into a cache file and back. Writing builds a payload record by record,
 * compresses it and puts an eight-byte header in front. Reading takes the same steps in reverse
 * and checks each stage before the next relies on it: header against stamp and limits, inflated
 * size against the header, then every record. A failed check makes the read return false, so the
 * caller can build the index another way. The folder setting is shared by the whole process and
 * affects only where ZipIndexPath places the file.
 */
#include "coreengine/FileIO/ZipIndexCache.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/PathText.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr char kSourceFile[] = "FileIO\\ZipFile";
constexpr char kFunction[] = "CZipFile::ProcessZip";
// Both limits are exclusive and are applied by the writer as well as the reader: a payload must
// stay below 4 MiB and its compressed form below 1 MiB. Change them for both sides together, or
// caches get written that are refused on every read.
constexpr std::uint32_t kMaxPayload = 0x400000;
constexpr std::uint32_t kMaxCompressed = 0x100000;
constexpr std::size_t kHeaderSize = 8;

std::string gIndexFolder;

std::uint32_t ReadU32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before its shift, since a plain byte would promote to
    // signed int and a top byte of 0x80 or more would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutU32(unsigned char* bytes, std::uint32_t value)
{
    // Lowest byte first whatever the machine's own order: 0x00012345 is stored as 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool ReadExactly(CDiskFile& file, void* buffer, std::size_t size)
{
    // A short read counts as failure, so a truncated file never leaves a half-filled buffer in
    // use.
    unsigned got = 0;
    return file.Read(buffer, static_cast<unsigned>(size), &got) == 1 && got == size;
}

// Reads the compressed payload after a header that passed its checks, and inflates it.
bool ReadPayload(CDiskFile& file, std::uint32_t compressedSize, std::uint32_t payloadSize,
                 CMemoryStream& payload)
{
    CMemoryStream packed;
    // Zero sizes are refused before anything is allocated, and the inflated buffer is only sized
    // once the compressed bytes have been read in full.
    if (compressedSize == 0 || payloadSize == 0 || packed.SetSize(compressedSize) == 0 ||
        !ReadExactly(file, packed.GetData(), compressedSize) || payload.SetSize(payloadSize) == 0)
        return false;
    return ZipUncompress(payload, packed) == 1 && payload.GetSize() == payloadSize;
}

} // namespace

void SetZipIndexFolder(std::string_view folder)
{
    gIndexFolder = NormalizePath(folder);
}

std::string ZipIndexPath(std::string_view packagePath)
{
    const std::string normalized = NormalizePath(packagePath);
    // With no '/', rfind gives npos and adding 1 wraps to 0, the start of the string.
    const std::size_t nameStart = normalized.rfind('/') + 1; // 0 when there is no folder part
    const std::size_t dot = normalized.find('.', nameStart);
    // A name that begins with its only dot, such as ".zip", has no stem to build on and yields an
    // empty path, which the read and write functions both refuse. Otherwise the first dot counts:
    // "data/pack.v2.zip" becomes "data/pack.idx".
    if (dot == std::string::npos || dot == nameStart)
        return std::string();
    const std::string stem = normalized.substr(nameStart, dot - nameStart) + ".idx";
    if (gIndexFolder.empty())
        return normalized.substr(0, nameStart) + stem;
    return gIndexFolder.back() == '/' ? gIndexFolder + stem : gIndexFolder + "/" + stem;
}

void AppendZipIndexRecord(std::string& payload, std::string_view name, const TZipEntry& entry,
                          const ZipIndexStamp& stamp)
{
    unsigned char record[kZipEntryRecordSize];
    EncodeZipEntry(entry, stamp, record);
    payload.append(name).push_back('\0');
    payload.append(reinterpret_cast<const char*>(record), sizeof(record));
}

bool ParseZipIndexPayload(const unsigned char* payload, std::size_t size, const ZipIndexStamp& stamp,
                          ZipIndexRecords& records)
{
    records.clear();
    // The record count the caller passes in is not used for checking; it is replaced by the one
    // found in the first record, and every record is then decoded against that same stamp.
    ZipIndexStamp claimed = stamp;
    std::size_t pos = 0;
    while (pos < size)
    {
        // The search for the terminator stops at the longest allowed name plus its NUL, or at the
        // payload's end if that is nearer, so an unterminated name cannot run past the buffer.
        const std::size_t limit = std::min(size - pos, kMaxZipEntryName + 1);
        const void* nul = std::memchr(payload + pos, '\0', limit);
        if (nul == nullptr)
            break;
        const std::string_view name(reinterpret_cast<const char*>(payload + pos),
                                    static_cast<const unsigned char*>(nul) - (payload + pos));
        pos += name.size() + 1;
        if (size - pos < kZipEntryRecordSize || !IsSafeZipEntryName(name) ||
            name.find('\\') != std::string_view::npos)
            break;
        if (records.empty())
            claimed.recordCount = ZipEntryRecordCount(payload + pos);
        TZipEntry entry;
        // The count is tested before decoding, so a surplus record ends the loop with pos short of
        // size and the whole payload is rejected.
        if (records.size() >= claimed.recordCount || !DecodeZipEntry(payload + pos, claimed, entry))
            break;
        records.emplace_back(std::string(name), entry);
        pos += kZipEntryRecordSize;
    }
    // Each break above leaves bytes unread or records missing, so this one test covers them all.
    // An empty payload also fails, even if the stamp's count is zero.
    if (pos == size && records.size() == claimed.recordCount && !records.empty())
        return true;
    records.clear();
    return false;
}

bool ReadZipIndexFile(const std::string& path, ZipIndexStamp stamp, ZipIndexRecords& records)
{
    records.clear();
    CDiskFile file;
    if (path.empty() || file.Open(path.c_str(), CDiskFile::kRead) == 0)
        return false;
    DebugLogAt(kFunction, kSourceFile, __LINE__, "Reading index file %s", path.c_str());
    std::uint32_t length = 0;
    unsigned char header[kHeaderSize];
    if (file.GetSize(&length) == 0 || !ReadExactly(file, header, sizeof(header)))
        return false;
    const std::uint32_t count = ReadU32(header);
    const std::uint32_t payloadSize = ReadU32(header + 4);
    // Cannot wrap below zero, because the eight header bytes have just been read. A file of 1008
    // bytes leaves 1000 for the compressed stream.
    const std::uint32_t compressedSize = length - static_cast<std::uint32_t>(kHeaderSize);
    if (count != stamp.entryCount || payloadSize >= kMaxPayload || compressedSize >= kMaxCompressed)
    {
        DebugLogAt(kFunction, kSourceFile, __LINE__, "Bad index file!");
        return false;
    }
    CMemoryStream payload;
    return ReadPayload(file, compressedSize, payloadSize, payload) &&
           ParseZipIndexPayload(payload.GetData(), payload.GetSize(), stamp, records);
}

bool WriteZipIndexFile(const std::string& path, std::uint64_t entryCount, const std::string& payload)
{
    // The entry count has only 32 bits in the header, so a larger one is refused rather than cut
    // down to a number that might match another package.
    if (path.empty() || payload.empty() || payload.size() >= kMaxPayload || entryCount > UINT32_MAX)
        return false;
    CMemoryStream plain;
    CMemoryStream packed;
    if (plain.SetSize(payload.size()) == 0)
        return false;
    std::memcpy(plain.GetData(), payload.data(), payload.size());
    if (ZipCompress(packed, plain) == 0 || packed.GetSize() >= kMaxCompressed)
        return false;

    unsigned char header[kHeaderSize];
    PutU32(header, static_cast<std::uint32_t>(entryCount));
    PutU32(header + 4, static_cast<std::uint32_t>(payload.size()));
    CReplacingFile file;
    // Commit comes last in the chain, so a failed write returns before the new file is put in
    // place.
    if (!file.Open(path.c_str()) || !file.Write(header, sizeof(header)) ||
        !file.Write(packed.GetData(), packed.GetSize()) || !file.Commit())
        return false;
    DebugLogAt(kFunction, kSourceFile, __LINE__,
               "Compressed and saved %d bytes (%d compressed) of index data!",
               static_cast<int>(payload.size()), static_cast<int>(packed.GetSize()));
    return true;
}
