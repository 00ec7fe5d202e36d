#pragma once

#include "tools/packer/PackageWriter.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace testkit
{

// Builds small ZIP packages for tests with the same writer the packer tool uses. Names are stored
// as given, so tests can also build hostile packages (names with "..", a leading '/', case twins).
class ZipBuilder
{
public:
    explicit ZipBuilder(int compressionLevel = 9) : m_writer(compressionLevel) {}

    ZipBuilder& Folder(std::string_view name);
    ZipBuilder& File(std::string_view name, std::string bytes);
    // Stored without compression, so the bytes appear verbatim in the package (handy for damaging
    // a member on purpose).
    ZipBuilder& StoredFile(std::string_view name, std::string bytes);

    // Writes the package; reports a test failure and returns false when that fails.
    bool WriteTo(const std::filesystem::path& path) const;
    // The package's bytes, built through a temporary file.
    std::string Bytes() const;

private:
    packer::PackageWriter m_writer;
};

// Offset of the first occurrence of `needle` in the file, or std::string::npos.
std::size_t FindInFile(const std::filesystem::path& path, std::string_view needle);
// Overwrites bytes of an existing file in place.
void PatchFile(const std::filesystem::path& path, std::size_t offset, std::string_view bytes);
// Cuts a file to its first `size` bytes.
void TruncateFile(const std::filesystem::path& path, std::size_t size);

} // namespace testkit
