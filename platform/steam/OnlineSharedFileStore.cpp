/*
 * Publishes copies of users' cloud files under random 64-bit handles. The bytes lie in the "ugc"
 * folder below the store's root and a row in shared_files describes them. Sharing writes the file
 * before the row and deleting removes the row before the file, so an interruption between the two
 * leaves at most a file without a row. Readers look up the row first and pass it to
 * ReadSharedFile, which accepts the file only at its recorded size.
 */
#include "platform/steam/OnlineStore.h"

#include "platform/win32/AtomicFile.h"
#include "platform/win32/FileSystemCalls.h"

#include <cinttypes>
#include <cstdio>
#include <random>

namespace
{

constexpr int kHandleTries = 16;

std::uint64_t NewHandle()
{
    // Each draw gives 32 bits: 1 for the upper half and 2 for the lower make 0x0000000100000002.
    static std::random_device device;
    const std::uint64_t handle = (static_cast<std::uint64_t>(device()) << 32) | device();
    return handle;
}

bool IsUsableHandle(std::uint64_t handle)
{
    return handle != 0 && handle != ~0ull;
}

// Both SELECTs below must list their columns in this order. The cast undoes the signed storage:
// handle 0xFFFFFFFFFFFFFFFE is kept as -2 and comes back unchanged.
TSharedFile SharedFileFromRow(const CSqlStatement& row)
{
    return TSharedFile{static_cast<std::uint64_t>(row.ColumnInt(0)),
                       static_cast<std::uint32_t>(row.ColumnInt(1)), row.ColumnText(2), row.ColumnInt(3),
                       row.ColumnInt(4)};
}

} // namespace

std::string COnlineStore::SharedFilePath(std::uint64_t handle) const
{
    // Sixteen digits and the closing zero; handle 255 becomes "00000000000000FF".
    char name[17];
    std::snprintf(name, sizeof name, "%016" PRIX64, handle);
    return m_root + "/ugc/" + name;
}

std::optional<TSharedFile> COnlineStore::ShareCloudFile(std::uint32_t accountId, const std::string& name,
                                                        std::int64_t now)
{
    const std::int64_t size = CloudFileSize(accountId, name);
    // CloudFileSize answers -1 for an invalid name or a missing file. The folder is made last, so
    // a refused request does not create it.
    if (size < 0 || size > kMaxSharedFileSize || !FindUser(accountId) || !MakeFolder(m_root + "/ugc"))
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    // A different count means that the file shrank after it was measured or that reading failed.
    if (ReadCloudFile(accountId, name, bytes.data(), size) != size)
        return std::nullopt;
    for (int attempt = 0; attempt < kHandleTries; ++attempt)
    {
        const std::uint64_t handle = NewHandle();
        // An unusable or taken handle costs one try; a failed write or insert below ends the share
        // at once.
        if (!IsUsableHandle(handle) || FindSharedFile(handle))
            continue;
        // The bytes first: a record never names a file that is not whole on the disk.
        CAtomicFile file;
        if (!file.Open(SharedFilePath(handle)) || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
            return std::nullopt;
        const bool recorded = m_Database
                                  .Prepare("INSERT INTO shared_files(handle, owner_id, file_name, size, "
                                           "shared_time) VALUES(?, ?, ?, ?, ?)")
                                  .Bind(1, static_cast<std::int64_t>(handle))
                                  .Bind(2, accountId)
                                  .Bind(3, name)
                                  .Bind(4, size)
                                  .Bind(5, now)
                                  .Run();
        if (!recorded)
        {
            // Without a row nothing would lead to these bytes any more, so they are removed again.
            GetFileSystemCalls().Unlink(SharedFilePath(handle).c_str());
            return std::nullopt;
        }
        return TSharedFile{handle, accountId, name, size, now};
    }
    return std::nullopt;
}

std::optional<TSharedFile> COnlineStore::FindSharedFile(std::uint64_t handle)
{
    CSqlStatement find = m_Database.Prepare(
        "SELECT handle, owner_id, file_name, size, shared_time FROM shared_files WHERE handle = ?");
    if (find.Bind(1, static_cast<std::int64_t>(handle)).Step())
        return SharedFileFromRow(find);
    return std::nullopt;
}

std::vector<TSharedFile> COnlineStore::ListSharedFiles()
{
    std::vector<TSharedFile> files;
    // The handle settles equal times and keeps the order stable. It compares as signed, so handles
    // with the top bit set come first.
    CSqlStatement list = m_Database.Prepare("SELECT handle, owner_id, file_name, size, shared_time FROM "
                                            "shared_files ORDER BY shared_time, handle");
    while (list.Step())
        files.push_back(SharedFileFromRow(list));
    return files;
}

bool COnlineStore::ReadSharedFile(const TSharedFile& file, std::vector<unsigned char>& bytes) const
{
    bytes.clear();
    // The size is checked before it is used to allocate the buffer.
    if (file.size < 0 || file.size > kMaxSharedFileSize)
        return false;
    std::FILE* stream = std::fopen(SharedFilePath(file.handle).c_str(), "rb");
    if (!stream)
        return false;
    // One byte more than recorded: a longer file is as wrong as a shorter one.
    bytes.resize(static_cast<std::size_t>(file.size) + 1);
    // For a recorded size of 10, up to 11 bytes are asked for: 9 means too short, 11 too long, and
    // only 10 passes.
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed || read != static_cast<std::size_t>(file.size))
    {
        bytes.clear();
        return false;
    }
    bytes.resize(read);
    return true;
}

bool COnlineStore::DeleteSharedFile(std::uint64_t handle, std::uint32_t ownerId)
{
    const std::optional<TSharedFile> file = FindSharedFile(handle);
    // An unknown handle and another user's file get the same answer.
    if (!file || file->ownerId != ownerId)
        return false;
    if (!m_Database.Prepare("DELETE FROM shared_files WHERE handle = ?")
             .Bind(1, static_cast<std::int64_t>(handle))
             .Run())
        return false;
    GetFileSystemCalls().Unlink(SharedFilePath(handle).c_str());
    return true;
}
