// The disk-file kinds of data source: a whole file, and a byte range of one.

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMutex.h"

#include <cstdio>

namespace
{

// Owned by the data source once its record exists, and freed by FileClose for both kinds.
struct FileContext
{
    std::FILE* file;
    // Guards the file position during one call. A seek and the read after it lock separately, so
    // users sharing a source must keep such pairs together themselves.
    AudMutex* mutex;
    // The range kind: first byte and length (0 or less: up to the file's end).
    std::int64_t base;
    std::int64_t size;
};

int CSeek(std::FILE* file, std::int64_t offset, int origin)
{
    return fseeko(file, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}

std::int64_t FileRead(void* context, void* destination, std::int64_t size, std::int64_t count)
{
    auto* file = static_cast<FileContext*>(context);
    AudLock lock(file->mutex);
    return static_cast<std::int64_t>(
        std::fread(destination, static_cast<std::size_t>(size), static_cast<std::size_t>(count), file->file));
}

int FileSeek(void* context, std::int64_t offset, int whence)
{
    auto* file = static_cast<FileContext*>(context);
    // Maps whence 0, 1 and 2 to the C library's constants, whose values the standard leaves open.
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (whence < 0 || whence > 2)
        return 0;
    AudLock lock(file->mutex);
    return CSeek(file->file, offset, kOrigins[whence]);
}

std::int64_t FileTell(void* context)
{
    auto* file = static_cast<FileContext*>(context);
    AudLock lock(file->mutex);
    return static_cast<std::int64_t>(ftello(file->file));
}

void FileClose(void* context)
{
    auto* file = static_cast<FileContext*>(context);
    std::fclose(file->file);
    AudMutexDestroy(file->mutex);
    AudDelete(file);
}

// Turns the file position into one counted from the range's start: with base 1000, file position
// 1200 gives 200. The caller must hold the mutex.
std::int64_t RangeTellLocked(FileContext* file)
{
    return static_cast<std::int64_t>(ftello(file->file)) - file->base;
}

// Reads never run past the range's end (unlike a plain fread on the file).
std::int64_t RangeRead(void* context, void* destination, std::int64_t size, std::int64_t count)
{
    auto* file = static_cast<FileContext*>(context);
    AudLock lock(file->mutex);
    // A range without a length needs no limit, since fread stops at the file's end.
    if (file->size > 0)
    {
        // With a range of 1000 bytes, position 900 and elements of 30 bytes, 100 bytes are left
        // and count drops to 3. When not even one element fits, nothing is read and the position
        // stays.
        const std::int64_t left = file->size - RangeTellLocked(file);
        if (left < size)
            return 0;
        if (count > left / size)
            count = left / size;
    }
    return static_cast<std::int64_t>(
        std::fread(destination, static_cast<std::size_t>(size), static_cast<std::size_t>(count), file->file));
}

// Targets are checked before the file moves, so a refused seek leaves the position alone. The
// range's end itself is a valid target, from which reads give 0.
int RangeSeek(void* context, std::int64_t offset, int whence)
{
    auto* file = static_cast<FileContext*>(context);
    AudLock lock(file->mutex);
    switch (whence)
    {
    case 0:
        if (offset < 0 || (file->size > 0 && offset > file->size))
            return -1;
        return CSeek(file->file, file->base + offset, SEEK_SET);
    case 1:
    {
        const std::int64_t target = RangeTellLocked(file) + offset;
        if (target < 0 || (file->size > 0 && target > file->size))
            return -1;
        // The check needs the target within the range, but the move can use the plain offset, as
        // both positions shift equally.
        return CSeek(file->file, offset, SEEK_CUR);
    }
    case 2:
        // The offset counts back from the range's end: base 1000, size 500 and offset -20 go to
        // file position 1480. A range without a length refuses this, having no stored end to count
        // from.
        if (file->size <= 0 || offset > 0 || -offset > file->size)
            return -1;
        return CSeek(file->file, file->base + file->size + offset, SEEK_SET);
    default:
        return 0;
    }
}

std::int64_t RangeTell(void* context)
{
    auto* file = static_cast<FileContext*>(context);
    AudLock lock(file->mutex);
    return RangeTellLocked(file);
}

// Opens the file and hands it, with its mutex, to a context and then to a source. The range kind
// starts at base, so its first tell gives 0.
AudDataSource* CreateFileKind(const char* path, std::int64_t base, std::int64_t size, bool range)
{
    if (!path)
        return nullptr;
    std::FILE* handle = std::fopen(path, "rb");
    if (!handle)
        return nullptr;
    AudMutex* mutex = AudMutexCreate();
    auto* context = mutex ? AudNew<FileContext>(FileContext{handle, mutex, base, size}) : nullptr;
    if (!context || (range && CSeek(handle, base, SEEK_SET) != 0))
    {
        // The context owns nothing by itself: AudDelete frees just the record, so the mutex and
        // the file are closed separately.
        AudMutexDestroy(mutex);
        AudDelete(context);
        std::fclose(handle);
        return nullptr;
    }
    AudDataSource* source =
        range ? AudDataSourceCreateRecord(context, RangeRead, RangeSeek, RangeTell, FileClose)
              : AudDataSourceCreateRecord(context, FileRead, FileSeek, FileTell, FileClose);
    // No record took the context over, so it is closed here along with the file and mutex.
    if (!source)
        FileClose(context);
    return source;
}

} // namespace

AudDataSource* AudDataSourceCreateFile(const char* path)
{
    return CreateFileKind(path, 0, 0, false);
}

AudDataSource* AudDataSourceCreateFileRange(const char* path, std::int32_t offset, std::int32_t size)
{
    // Size 0 is let through and means up to the file's end.
    if (offset < 0 || size < 0)
        return nullptr;
    return CreateFileKind(path, offset, size, true);
}
