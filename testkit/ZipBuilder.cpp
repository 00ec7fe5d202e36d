/*
 * Collects folders and files in a PackageWriter through chained calls, then writes them out as one
 * package, either to a given path or through a temporary folder into a string. The free functions
 * search, overwrite or cut a file already on disk.
 */
#include "testkit/ZipBuilder.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace testkit
{

ZipBuilder& ZipBuilder::Folder(std::string_view name)
{
    m_writer.AddFolder(name);
    return *this;
}

ZipBuilder& ZipBuilder::File(std::string_view name, std::string bytes)
{
    m_writer.AddFile(name, std::move(bytes));
    return *this;
}

ZipBuilder& ZipBuilder::StoredFile(std::string_view name, std::string bytes)
{
    m_writer.AddStoredFile(name, std::move(bytes));
    return *this;
}

bool ZipBuilder::WriteTo(const std::filesystem::path& path) const
{
    std::string error;
    // A bare file name has an empty parent path, so there is no folder to create.
    if (!path.parent_path().empty())
        std::filesystem::create_directories(path.parent_path());
    const bool written = m_writer.WriteTo(path, error);
    EXPECT_TRUE(written) << error;
    return written;
}

std::string ZipBuilder::Bytes() const
{
    TempDir dir;
    const auto path = dir.Path() / "package.zip";
    return WriteTo(path) ? ReadWholeFile(path) : std::string();
}

std::size_t FindInFile(const std::filesystem::path& path, std::string_view needle)
{
    return ReadWholeFile(path).find(needle);
}

void PatchFile(const std::filesystem::path& path, std::size_t offset, std::string_view bytes)
{
    // Opening for both reading and writing keeps the existing contents and fails on a missing
    // file; out alone would empty it.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open()) << path;
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

void TruncateFile(const std::filesystem::path& path, std::size_t size)
{
    std::filesystem::resize_file(path, size);
}

} // namespace testkit
