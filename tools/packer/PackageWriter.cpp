/*
 * Collects package entries in memory and writes them, in the order they were added, as one zip
 * archive. The Add methods only fill m_entries; WriteTo creates a temporary archive, has
 * WriteEntries and WriteEntry copy each entry into it, and renames it to the target once it is
 * complete. Dates and attributes are fixed rather than taken from the disk, so they do not vary
 * from build to build.
 */
#include "tools/packer/PackageWriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace packer
{
namespace
{

// 1980-01-01 00:00 in MS-DOS form: a fixed date keeps packages byte-identical between builds.
constexpr uLong kFixedDosDate = (1u << 21) | (1u << 16);
// MS-DOS directory attribute in the low byte, Unix mode in the high half.
constexpr uLong kFolderAttributes = 0x10u | (0040755u << 16);
constexpr uLong kFileAttributes = 0x20u | (0100644u << 16);
// The zip call takes its length as an unsigned, so data is passed in pieces of at most 1 MiB.
constexpr std::size_t kWriteChunk = 1u << 20;

bool ReadSource(const std::filesystem::path& source, std::string& bytes, std::string& error)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
    {
        error = "cannot read " + source.string();
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end sets eof, not bad; bad means that reading itself failed part way.
    if (in.bad())
    {
        error = "cannot read " + source.string();
        return false;
    }
    return true;
}

bool WriteData(zipFile zip, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();)
    {
        const std::size_t chunk = std::min(kWriteChunk, bytes.size() - done);
        if (zipWriteInFileInZip(zip, bytes.data() + done, static_cast<unsigned>(chunk)) != ZIP_OK)
            return false;
        done += chunk;
    }
    return true;
}

} // namespace

// Levels outside 0 to 9 are clamped: 12 becomes 9, and -1 becomes 0, which stores files
// uncompressed.
PackageWriter::PackageWriter(int compressionLevel) : m_level(std::clamp(compressionLevel, 0, 9)) {}

void PackageWriter::AddFolder(std::string_view name)
{
    Entry entry;
    entry.name = name;
    if (entry.name.empty() || entry.name.back() != '/')
        entry.name += '/';
    entry.isFolder = true;
    entry.stored = true;
    m_entries.push_back(std::move(entry));
}

void PackageWriter::AddFile(std::string_view name, std::string bytes)
{
    Entry entry;
    entry.name = name;
    entry.bytes = std::move(bytes);
    entry.stored = m_level == 0;
    m_entries.push_back(std::move(entry));
}

// Only the path is kept; the file is read in WriteEntry, so it must still be there when WriteTo
// runs.
void PackageWriter::AddFileFromDisk(std::string_view name, const std::filesystem::path& source)
{
    Entry entry;
    entry.name = name;
    entry.source = source;
    entry.stored = m_level == 0;
    m_entries.push_back(std::move(entry));
}

void PackageWriter::AddStoredFile(std::string_view name, std::string bytes)
{
    AddFile(name, std::move(bytes));
    // AddFile has just appended the entry, so back() is the one to change.
    m_entries.back().stored = true;
}

bool PackageWriter::WriteTo(const std::filesystem::path& target, std::string& error) const
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        error = "cannot create " + temporary.string();
        return false;
    }
    // The archive is closed even after a failed entry, to release the handle; error then keeps the
    // reason that WriteEntries gave.
    const bool written = WriteEntries(zip, error);
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    std::error_code ec;
    if (written && !closed)
        error = "cannot finish " + temporary.string();
    if (written && closed)
    {
        std::filesystem::rename(temporary, target, ec);
        if (!ec)
            return true;
        error = "cannot rename " + temporary.string() + ": " + ec.message();
    }
    std::filesystem::remove(temporary, ec);
    return false;
}

bool PackageWriter::WriteEntries(void* zip, std::string& error) const
{
    for (const Entry& entry : m_entries)
    {
        if (!WriteEntry(zip, entry, error))
            return false;
    }
    return true;
}

bool PackageWriter::WriteEntry(void* zip, const Entry& entry, std::string& error) const
{
    std::string loaded;
    if (!entry.source.empty() && !ReadSource(entry.source, loaded, error))
        return false;
    const std::string& bytes = entry.source.empty() ? entry.bytes : loaded;

    zip_fileinfo info{};
    info.dosDate = kFixedDosDate;
    info.external_fa = entry.isFolder ? kFolderAttributes : kFileAttributes;
    const int method = entry.stored ? 0 : Z_DEFLATED;
    const int level = entry.stored ? 0 : m_level;
    // Sizes from 0xFFFFFFFF up do not fit the 32-bit zip fields and need the zip64 form.
    const int zip64 = bytes.size() >= 0xFFFFFFFFu ? 1 : 0;
    if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                              zip64) != ZIP_OK)
    {
        error = "cannot add " + entry.name;
        return false;
    }
    const bool ok = WriteData(zip, bytes);
    // Closing comes first in the test so that the entry is closed even when writing failed.
    if (zipCloseFileInZip(zip) != ZIP_OK || !ok)
    {
        error = "cannot write " + entry.name;
        return false;
    }
    return true;
}

} // namespace packer
