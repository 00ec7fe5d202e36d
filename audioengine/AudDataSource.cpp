/*
 * Forwards byte-stream calls to the function pointers of a record and counts its references.
 * AudDataSourceCreateRecord hands out the first reference, and the last release closes the context
 * before freeing the record. The record's mutex guards the count, not the reads.
 */
#include "audioengine/AudDataSource.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"

std::int64_t AudDataSourceRead(AudDataSource* source, void* destination, std::int64_t size,
                               std::int64_t count)
{
    // The kinds can rely on a positive size; the file range divides by it.
    if (size <= 0 || count <= 0)
        return 0;
    return source->read(source->context, destination, size, count);
}

int AudDataSourceSeek(AudDataSource* source, std::int64_t offset, int whence)
{
    // An absent operation reports -1, but read has no such check and must be set.
    return source->seek ? source->seek(source->context, offset, whence) : -1;
}

std::int64_t AudDataSourceTell(AudDataSource* source)
{
    return source->tell ? source->tell(source->context) : -1;
}

int AudDataSourceFlags(const AudDataSource* source)
{
    return source->flags;
}

void AudDataSourceAcquire(AudDataSource* source)
{
    AudAddRef(source->mutex, source->refs);
}

void AudDataSourceRelease(AudDataSource* source)
{
    if (!source)
        return;
    if (!AudDropRef(source->mutex, source->refs))
        return;
    if (source->close)
        source->close(source->context);
    AudMutexDestroy(source->mutex);
    AudDelete(source);
}

AudDataSource* AudDataSourceCreateRecord(void* context,
                                         std::int64_t (*read)(void*, void*, std::int64_t, std::int64_t),
                                         int (*seek)(void*, std::int64_t, int), std::int64_t (*tell)(void*),
                                         void (*close)(void*))
{
    AudMutex* mutex = AudMutexCreate();
    if (!mutex)
        return nullptr;
    auto* source = AudNew<AudDataSource>(
        AudDataSource{read, seek, tell, close, 1, mutex, kAudFlagSeekable | kAudFlagThreadSafe, context});
    // The context is not closed here, so on null the caller still owns it.
    if (!source)
        AudMutexDestroy(mutex);
    return source;
}
