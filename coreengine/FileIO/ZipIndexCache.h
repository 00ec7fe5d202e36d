#pragma once

#include "coreengine/FileIO/ZipEntry.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The ".idx" cache of a package's index, so that later runs need not walk the central directory.
// File layout (little-endian): u32 entry count N, u32 payload size R, then the payload compressed as
// one zlib stream. The payload is one record per indexed entry, in central-directory order: the name
// with its NUL, then the entry's 241 bytes.

using ZipIndexRecords = std::vector<std::pair<std::string, TZipEntry>>;

// Caches go next to their package unless a folder is set here (the game points it at the user's
// cache folder, since the content tree is read-only). Set before packages are opened.
void SetZipIndexFolder(std::string_view folder);

// The cache path of a package: its name with the extension (from the first '.' of the file name)
// replaced by ".idx", in the cache folder when one is set; empty when the name has no extension.
std::string ZipIndexPath(std::string_view packagePath);

// Appends one record to a payload under construction.
void AppendZipIndexRecord(std::string& payload, std::string_view name, const TZipEntry& entry,
                          const ZipIndexStamp& stamp);

// Parses a payload that must hold exactly stamp.recordCount valid records and nothing else;
// false (and `records` emptied) otherwise.
bool ParseZipIndexPayload(const unsigned char* payload, std::size_t size, const ZipIndexStamp& stamp,
                          ZipIndexRecords& records);

// Reads and checks a cache file made for a package with `stamp` (the record count is taken from the
// file). False when it is missing, damaged or made for another package; logs like the package reader.
bool ReadZipIndexFile(const std::string& path, ZipIndexStamp stamp, ZipIndexRecords& records);

// Writes a cache file (through a temporary file renamed into place); false when it cannot be written.
bool WriteZipIndexFile(const std::string& path, std::uint64_t entryCount, const std::string& payload);
