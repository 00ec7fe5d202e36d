#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace packer
{

// Builds a ZIP package entry by entry and writes it in one go. Entries are written in the order they
// were added; names are stored exactly as given (the folder walk in FolderTree.h produces '/'
// separated names with explicit folder entries, which the game needs to find level folders).
class PackageWriter
{
public:
    // compressionLevel: 0 stores every file, 1..9 deflates with that zlib level.
    explicit PackageWriter(int compressionLevel = 9);

    // A folder entry; a trailing '/' is added when missing.
    void AddFolder(std::string_view name);
    // A file whose bytes are given now.
    void AddFile(std::string_view name, std::string bytes);
    // A file that is read from disk when the package is written.
    void AddFileFromDisk(std::string_view name, const std::filesystem::path& source);
    // Like AddFile, but always stored uncompressed whatever the level.
    void AddStoredFile(std::string_view name, std::string bytes);

    std::size_t EntryCount() const { return m_entries.size(); }

    // Writes the package to a temporary file next to `target` and renames it over `target`, so a
    // failed write never leaves a half package behind. Returns false and fills `error` on failure.
    bool WriteTo(const std::filesystem::path& target, std::string& error) const;

private:
    struct Entry
    {
        std::string name;
        std::string bytes;
        std::filesystem::path source;
        bool isFolder = false;
        bool stored = false;
    };

    bool WriteEntries(void* zip, std::string& error) const;
    bool WriteEntry(void* zip, const Entry& entry, std::string& error) const;

    int m_level;
    std::vector<Entry> m_entries;
};

} // namespace packer
