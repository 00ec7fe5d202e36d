/*
 * Opens a ZIP package through minizip, indexes its entries by name without regard to case and
 * extracts whole entries into the caller's memory. Both ways of opening lead to OpenWith, and
 * ProcessZip then fills the index from the cache file or by walking the central directory.
 * m_pIndex maps a name to a slot in m_pEntries, which holds the position and sizes. The lock m_cs
 * covers lookups and extraction, which share one reader position; Close does not take it, so
 * opening and closing must not overlap other calls.
 */
#include "coreengine/FileIO/ZipFile.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/ZipIndexCache.h"
#include "platform/win32/WinErrors.h"

#include <minizip/unzip.h>

#include <algorithm>

namespace
{

constexpr char kSourceFile[] = "FileIO\\ZipFile";
// The smallest central-directory record; bounds how many entries a file of some length can hold.
constexpr std::uint64_t kMinCentralRecord = 46;
// unzReadCurrentFile returns its byte count as an int, so each request stays at 1 GiB, which fits.
// The largest entry, just under 4 GiB, needs at least four reads.
constexpr unsigned kReadChunk = 1u << 30;
// Bit 0 of a ZIP entry's flags marks it as encrypted.
constexpr unsigned long kEncryptedFlag = 1;

unzFile Reader(void* handle)
{
    return static_cast<unzFile>(handle);
}

// Failures inside the archive leave no system error behind; they still mean damaged package data.
void MarkDamaged()
{
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_FILE_CORRUPT);
}

} // namespace

// Reduces every failure to damaged data, except a removed device, which callers must be able to
// tell apart. Success is left as it is.
void HandleZipError()
{
    const DWORD error = GetLastError();
    if (error != ERROR_SUCCESS && error != ERROR_DEVICE_REMOVED)
    {
        DebugLogAt("HandleZipError", kSourceFile, __LINE__, "Got error: %d, modifying to ERROR_FILE_CORRUPT",
                   static_cast<int>(error));
        SetLastError(ERROR_FILE_CORRUPT);
    }
}

CZipFile::~CZipFile()
{
    Close();
}

int CZipFile::Open(const char* path)
{
    return OpenWith(path, kNoPackageHandle, "CZipFile::Open");
}

int CZipFile::OpenHandle(const char* path, PackageFileHandle handle)
{
    if (path == nullptr || handle < 0)
        return 0;
    return OpenWith(path, handle, "CZipFile::OpenHandle");
}

int CZipFile::OpenWith(const char* path, PackageFileHandle handle, const char* function)
{
    Close();
    if (path == nullptr || *path == '\0')
        return 0;
    m_szName = path;
    // Starts from an empty source so that no length or time of an earlier package can end up in
    // the stamps and limits taken from it after opening.
    m_Source = ZipFileSource{};
    m_Source.borrowedHandle = handle;
    zlib_filefunc64_def functions;
    MakeZipFileFunctions(m_Source, functions);
    m_hZip = unzOpen2_64(path, &functions);
    if (m_hZip == nullptr)
    {
        DebugLogAt(function, kSourceFile, __LINE__, "Unable to open %s", path);
        m_szName.clear();
        return 0;
    }
    DebugLogAt(function, kSourceFile, __LINE__, "Opened %s", path);
    // The index cache is used only for packages opened by path; one opened by handle is always
    // walked.
    if (ProcessZip(handle == kNoPackageHandle ? 1 : 0) == 0)
    {
        DebugLogAt(function, kSourceFile, __LINE__, "Unable to index %s", path);
        Close();
        return 0;
    }
    return 1;
}

int CZipFile::ProcessZip(int useIndexFile)
{
    std::lock_guard<std::mutex> lock(m_cs);
    unz_global_info64 global;
    if (m_hZip == nullptr || unzGetGlobalInfo64(Reader(m_hZip), &global) != UNZ_OK)
        return 0;
    const std::uint64_t entryCount = global.number_entry;
    // An archive without entries has no first file to go to, and it still opens, with an empty
    // index.
    if (entryCount > 0 && unzGoToFirstFile(Reader(m_hZip)) != UNZ_OK)
        return 0;
    // The lookups take a null m_pIndex to mean that no package is open, so it is created only once
    // the archive has answered.
    m_pIndex = std::make_unique<EntryIndex>();
    m_pEntries.clear();

    const std::string indexPath = useIndexFile == 1 ? ZipIndexPath(m_szName) : std::string();
    ZipIndexRecords records;
    // The number of usable entries is not known yet, so this stamp carries 0. WriteIndexFile
    // stores the real count, which ZipEntryRecordCount reads back from a record.
    if (!indexPath.empty() && ReadZipIndexFile(indexPath, MakeStamp(entryCount, 0), records) &&
        UseRecords(records))
    {
        DebugLogAt("CZipFile::ProcessZip", kSourceFile, __LINE__, "Indexed %d files from index file",
                   static_cast<int>(entryCount));
        return 1;
    }

    records = WalkCentralDirectory(entryCount);
    // Writing must come before UseRecords, which moves the names out of the records.
    if (!indexPath.empty())
        WriteIndexFile(indexPath, entryCount, records);
    UseRecords(records); // takes the names over
    DebugLogAt("CZipFile::ProcessZip", kSourceFile, __LINE__, "Indexed %d files",
               static_cast<int>(entryCount));
    return 1;
}

CZipFile::Records CZipFile::WalkCentralDirectory(std::uint64_t entryCount)
{
    // A 4600-byte package can hold at most 100 records of 46 bytes, so a claim of a million
    // entries still reserves only 100.
    ZipIndexRecords records;
    // The count comes from the file: reserve no more than the file could really hold.
    records.reserve(static_cast<std::size_t>(std::min(entryCount, m_Source.length / kMinCentralRecord)));
    // Starts at the entry ProcessZip moved to. An entry that is refused is left out and the walk
    // goes on; when the next one cannot be reached, the entries read so far are kept.
    for (std::uint64_t i = 0; i < entryCount; ++i)
    {
        std::pair<std::string, TZipEntry> record;
        if (ReadCurrentEntry(record.second, record.first))
            records.push_back(std::move(record));
        if (unzGoToNextFile(Reader(m_hZip)) != UNZ_OK)
            break;
    }
    return records;
}

bool CZipFile::ReadCurrentEntry(TZipEntry& entry, std::string& name)
{
    unz_file_info64 info;
    char buffer[kMaxZipEntryName + 2];
    if (unzGetCurrentFileInfo64(Reader(m_hZip), &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    // size_filename is the length stated in the directory, not the length copied. Checking it
    // first keeps the string_view below inside the buffer.
    if (info.size_filename > kMaxZipEntryName)
    {
        DebugLogAt("CZipFile::ProcessZip", kSourceFile, __LINE__, "Skipped an entry with a name of %d bytes",
                   static_cast<int>(info.size_filename));
        return false;
    }
    // Some archivers store '\\' separators; entries are looked up with '/' only.
    name = NormalizePath(std::string_view(buffer, info.size_filename));
    entry.m_nSize = static_cast<std::uint32_t>(info.uncompressed_size);
    entry.m_nCompressedSize = info.compressed_size;
    entry.m_nCrc = static_cast<std::uint32_t>(info.crc);
    entry.m_nMethod = static_cast<std::uint16_t>(info.compression_method);
    unz64_file_pos position;
    if (unzGetFilePos64(Reader(m_hZip), &position) != UNZ_OK)
        return false;
    // The directory offset and entry number are what unzGoToFilePos64 needs later to return here
    // without a search.
    entry.m_nCentralOffset = position.pos_in_zip_directory;
    entry.m_nFileNumber = position.num_of_file;
    // The 64-bit size is tested because m_nSize has already been cut to 32 bits: exactly 4 GiB
    // would have become 0. After a refusal the half-filled entry is dropped by the caller.
    if (!IsSafeZipEntryName(name) || info.uncompressed_size > UINT32_MAX ||
        (info.flag & kEncryptedFlag) != 0 || !IsPlausibleZipEntry(entry, m_Source.length))
    {
        DebugLogAt("CZipFile::ProcessZip", kSourceFile, __LINE__, "Refused entry %s", name.c_str());
        return false;
    }
    return true;
}

// Replaces the index and consumes the names in the records. The result is true in every case, so
// the call can end the condition in ProcessZip.
bool CZipFile::UseRecords(ZipIndexRecords& records)
{
    m_pIndex->clear();
    m_pEntries.clear();
    m_pEntries.reserve(records.size());
    for (auto& [name, entry] : records)
    {
        // A hidden duplicate still takes a slot, so m_pEntries can be longer than the index, and
        // the slot is taken from the vector's size.
        m_pEntries.push_back(entry);
        // An entry whose name only differs in case from an earlier one stays hidden behind it.
        m_pIndex->emplace(std::move(name), m_pEntries.size() - 1);
    }
    return true;
}

void CZipFile::WriteIndexFile(const std::string& indexPath, std::uint64_t entryCount,
                              const ZipIndexRecords& records) const
{
    // The count includes entries hidden by a duplicate name, since they are written too.
    const ZipIndexStamp stamp = MakeStamp(entryCount, static_cast<std::uint32_t>(records.size()));
    std::string payload;
    for (const auto& [name, entry] : records)
        AppendZipIndexRecord(payload, name, entry, stamp);
    // A cache that cannot be written only costs the next run a walk of the directory.
    WriteZipIndexFile(indexPath, entryCount, payload);
}

ZipIndexStamp CZipFile::MakeStamp(std::uint64_t entryCount, std::uint32_t recordCount) const
{
    ZipIndexStamp stamp;
    stamp.packageLength = m_Source.length;
    stamp.modifiedSeconds = m_Source.modifiedSeconds;
    stamp.modifiedNanoseconds = m_Source.modifiedNanoseconds;
    stamp.entryCount = entryCount;
    stamp.recordCount = recordCount;
    return stamp;
}

// Meant to be called twice: with *buffer null it only reports the size, then with memory of at
// least that size it reads the data. For a 1000-byte entry the first call sets *size to 1000, and
// a second call with *size 999 returns 0.
int CZipFile::Extract(const char* name, void** buffer, std::uint32_t* size)
{
    if (name == nullptr || buffer == nullptr || size == nullptr || m_hZip == nullptr || !m_pIndex)
        return 0;
    std::lock_guard<std::mutex> lock(m_cs);
    // Case is ignored but '\\' is not converted here, so the caller passes names with '/'
    // separators.
    const auto found = m_pIndex->find(std::string_view(name));
    if (found == m_pIndex->end())
        return 0;
    const TZipEntry& entry = m_pEntries[found->second];
    if (*buffer == nullptr)
    {
        *size = entry.m_nSize;
        return 1;
    }
    if (*size < entry.m_nSize)
        return 0;
    // Clearing the thread's error lets MarkDamaged and HandleZipError see only what this
    // extraction caused.
    SetLastError(ERROR_SUCCESS);
    // Passes the index's own spelling of the name, because CurrentEntryMatches compares it
    // exactly, case included.
    if (!ExtractLocked(found->first, entry, *buffer))
    {
        HandleZipError();
        return 0;
    }
    *size = entry.m_nSize;
    return 1;
}

// Compares the directory record at the current position with every stored field except the
// position itself. The length test comes before the buffer is viewed as a name, so a longer,
// truncated name is never compared.
bool CZipFile::CurrentEntryMatches(const std::string& name, const TZipEntry& entry)
{
    unz_file_info64 info;
    char buffer[kMaxZipEntryName + 2];
    return unzGetCurrentFileInfo64(Reader(m_hZip), &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) ==
               UNZ_OK &&
           info.size_filename == name.size() &&
           NormalizePath(std::string_view(buffer, info.size_filename)) == name &&
           info.uncompressed_size == entry.m_nSize && info.compressed_size == entry.m_nCompressedSize &&
           info.crc == entry.m_nCrc && info.compression_method == entry.m_nMethod;
}

bool CZipFile::ExtractLocked(const std::string& name, const TZipEntry& entry, void* buffer)
{
    // The stored position is re-checked against the directory record it points at: a cache that
    // does not describe this package must never steer the reader.
    unz64_file_pos position{entry.m_nCentralOffset, entry.m_nFileNumber};
    if (unzGoToFilePos64(Reader(m_hZip), &position) != UNZ_OK || !CurrentEntryMatches(name, entry) ||
        unzOpenCurrentFile(Reader(m_hZip)) != UNZ_OK)
    {
        DebugLogAt("CZipFile::Extract", kSourceFile, __LINE__, "Extract failed open!");
        MarkDamaged();
        return false;
    }
    std::uint32_t done = 0;
    // A read may deliver less than was asked for. Zero or a negative result ends the loop, and the
    // checks below decide whether that was a failure.
    while (done < entry.m_nSize)
    {
        const unsigned chunk = std::min<std::uint32_t>(entry.m_nSize - done, kReadChunk);
        const int got = unzReadCurrentFile(Reader(m_hZip), static_cast<char*>(buffer) + done, chunk);
        if (got <= 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    // minizip compares the CRC when an entry is closed after being read to its end, so this result
    // is what reveals damaged contents.
    if (unzCloseCurrentFile(Reader(m_hZip)) != UNZ_OK)
    {
        DebugLogAt("CZipFile::Extract", kSourceFile, __LINE__, "Extract failed close!");
        MarkDamaged();
        return false;
    }
    // Catches a read that stopped early, for which closing does not check the CRC.
    if (done != entry.m_nSize)
    {
        DebugLogAt("CZipFile::Extract", kSourceFile, __LINE__, "Extract failed size mismatch!");
        MarkDamaged();
        return false;
    }
    return true;
}

int CZipFile::Exists(const char* name)
{
    std::lock_guard<std::mutex> lock(m_cs);
    if (!m_pIndex || name == nullptr)
        return 0;
    return m_pIndex->count(NormalizePath(name)) > 0 ? 1 : 0;
}

// With a '*', only the text before the first one is used, as a prefix. Without one, the pattern
// names a folder entry: "Data/Worlds" looks for "Data/Worlds/". The returned text belongs to the
// index and is valid until the package is closed or reopened.
const char* CZipFile::FindFirst(const char* pattern)
{
    std::lock_guard<std::mutex> lock(m_cs);
    if (!m_pIndex || pattern == nullptr)
        return nullptr;
    std::string normalized = NormalizePath(pattern);
    const std::size_t star = normalized.find('*');
    if (star != std::string::npos)
        return FindFolderWithPrefix(std::string_view(normalized).substr(0, star));
    if (normalized.empty() || normalized.back() != '/')
        normalized += '/';
    const auto found = m_pIndex->find(normalized);
    return found == m_pIndex->end() ? nullptr : found->first.c_str();
}

const char* CZipFile::FindFolderWithPrefix(std::string_view prefix)
{
    // Names sharing a prefix are neighbours in the index order, so the scan ends at the first name
    // without it.
    for (auto it = m_pIndex->lower_bound(prefix);
         it != m_pIndex->end() && StartsWithNoCase(it->first, prefix); ++it)
    {
        // Only a folder entry directly below the prefix's folder names a folder there; deeper
        // entries and files would hand the caller a wrong name.
        const std::string_view rest = std::string_view(it->first).substr(prefix.size());
        // For the prefix "Data/S01_", the entry "Data/S01_Hub/" leaves "Hub/" and is accepted,
        // while "Hub/a.bin" is not. A bare "/" is too short, so the '*' has to stand for at least
        // one character.
        if (rest.size() >= 2 && rest.find('.') == std::string_view::npos && rest.find('/') == rest.size() - 1)
            return it->first.c_str();
    }
    return nullptr;
}

// Can be called repeatedly and on an object that was never opened. Resetting the index makes later
// lookups find nothing and ends the life of names returned by FindFirst.
void CZipFile::Close()
{
    if (m_szName.empty() && m_hZip == nullptr)
        return;
    if (m_hZip != nullptr)
        unzClose(Reader(m_hZip));
    m_hZip = nullptr;
    m_pEntries.clear();
    m_pIndex.reset();
    m_szName.clear();
}

// Visits names in index order, leaving out hidden duplicates. The lock is held during each call
// and is not recursive, so the visitor must not call back into this package's locking methods.
void CZipFile::ForEachEntry(const std::function<void(const char* name, std::uint32_t size)>& visit)
{
    std::lock_guard<std::mutex> lock(m_cs);
    if (!m_pIndex)
        return;
    for (const auto& [name, slot] : *m_pIndex)
        visit(name.c_str(), m_pEntries[slot].m_nSize);
}
