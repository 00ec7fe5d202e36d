#pragma once

#include "coreengine/FileIO/PathText.h"
#include "coreengine/FileIO/ZipEntry.h"
#include "coreengine/FileIO/ZipFileStream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A caller-owned open file descriptor a package can be read through; kNoPackageHandle for none.
using PackageFileHandle = int;
inline constexpr PackageFileHandle kNoPackageHandle = -1;

// One open ZIP package. Opening builds a case-insensitive index of every entry (its size and where
// its directory record lies), from the ".idx" cache when that is valid, else by walking the central
// directory (and then writing the cache). A load is then one map lookup plus open, read and close of
// that entry. The package's lock serialises every use of its reader, so loads from several threads
// are safe; Open and Close must not run while other threads use the package. The lock lives inside
// the object, so packages are neither copied nor moved: hold them by pointer.
class CZipFile
{
public:
    CZipFile() = default;
    ~CZipFile();
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    // Opens a package by path (any separators and letter case) and builds its index, using and
    // refreshing the index cache. 1, or 0 with the record left closed.
    int Open(const char* path);
    // Like Open, but reads through a descriptor the caller keeps owning; no index cache is used.
    int OpenHandle(const char* path, PackageFileHandle handle);
    // Builds the index (from the cache when useIndexFile is 1 and the cache is valid).
    int ProcessZip(int useIndexFile);

    // With *buffer null: stores the entry's size in *size and returns 1 (no data is read). Otherwise
    // *size is the buffer's capacity: a capacity below the entry's size returns 0; else the entry is
    // read into *buffer and its size stored in *size. A damaged entry or a read failure returns 0
    // with the thread's last error set (ERROR_FILE_CORRUPT, or ERROR_DEVICE_REMOVED). `name` uses '/'.
    int Extract(const char* name, void** buffer, std::uint32_t* size);
    // Whether the index holds the name (either separator, any letter case).
    int Exists(const char* name);
    // Without '*': the entry `pattern` + '/' (a folder entry). With '*': the first folder entry, in
    // case-insensitive name order, directly below the text before the '*' that starts with that text
    // and has no '.' after it. Returns the stored name, valid while the package stays open, or null.
    const char* FindFirst(const char* pattern);
    // Closes the reader and forgets the index; harmless on a closed record.
    void Close();

    bool IsOpen() const { return !m_szName.empty(); }
    const std::string& GetName() const { return m_szName; }
    // Calls `visit` with every indexed name and size, in case-insensitive name order.
    void ForEachEntry(const std::function<void(const char* name, std::uint32_t size)>& visit);

private:
    using EntryIndex = std::map<std::string, std::size_t, NoCaseLess>;

    using Records = std::vector<std::pair<std::string, TZipEntry>>;

    int OpenWith(const char* path, PackageFileHandle handle, const char* function);
    Records WalkCentralDirectory(std::uint64_t entryCount);
    bool ReadCurrentEntry(TZipEntry& entry, std::string& name);
    bool UseRecords(Records& records);
    void WriteIndexFile(const std::string& indexPath, std::uint64_t entryCount, const Records& records) const;
    ZipIndexStamp MakeStamp(std::uint64_t entryCount, std::uint32_t recordCount) const;
    bool CurrentEntryMatches(const std::string& name, const TZipEntry& entry);
    bool ExtractLocked(const std::string& name, const TZipEntry& entry, void* buffer);
    const char* FindFolderWithPrefix(std::string_view prefix);

    std::string m_szName;
    void* m_hZip = nullptr;
    std::vector<TZipEntry> m_pEntries;
    std::unique_ptr<EntryIndex> m_pIndex;
    std::mutex m_cs;
    ZipFileSource m_Source;
};

// After a failed extraction: any last error other than ERROR_DEVICE_REMOVED becomes
// ERROR_FILE_CORRUPT (logged), so callers see either a removed device or damaged data.
void HandleZipError();
