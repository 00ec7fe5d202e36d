/*
 * Forwards calls to the function pointers a kind has filled in and manages the lifetime of the
 * shared record. ready, seek, tell and close may be null and are checked here, but read and end
 * must be set before use. A record starts with one reference, and the release that drops the last
 * one closes the kind and then frees the record.
 */
#include "audioengine/AudSampleSource.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"

std::int32_t AudSampleSourceRead(AudSampleSource* source, void* destination, std::int32_t frames,
                                 AudSeekCallback callback, void* callbackContext)
{
    // A kind's read is thus called with a positive count.
    if (frames <= 0)
        return 0;
    return source->read(source, destination, frames, callback, callbackContext);
}

int AudSampleSourceEnd(AudSampleSource* source)
{
    return source->end(source);
}

int AudSampleSourceReady(AudSampleSource* source, std::int32_t frames)
{
    return source->ready ? source->ready(source, frames) : 1;
}

int AudSampleSourceSeek(AudSampleSource* source, std::int32_t frame)
{
    return source->seek ? source->seek(source, frame) : -1;
}

std::int32_t AudSampleSourceTell(AudSampleSource* source, std::int32_t* total)
{
    if (!source->tell)
    {
        if (total)
            *total = -1;
        return -1;
    }
    return source->tell(source, total);
}

int AudSampleSourceFlags(const AudSampleSource* source)
{
    return source->flags;
}

void AudSampleSourceGetFormat(const AudSampleSource* source, AudFormat* format)
{
    *format = source->format;
}

void AudSampleSourceAcquire(AudSampleSource* source)
{
    AudAddRef(source->mutex, source->refs);
}

void AudSampleSourceRelease(AudSampleSource* source)
{
    if (!source)
        return;
    if (!AudDropRef(source->mutex, source->refs))
        return;
    // close runs first, while the record and its mutex still exist, because a kind reaches its
    // context through the record.
    if (source->close)
        source->close(source);
    AudSampleSourceFreeRecord(source);
}

AudSampleSource* AudSampleSourceCreateRecord()
{
    AudMutex* mutex = AudMutexCreate();
    if (!mutex)
        return nullptr;
    auto* source = AudNew<AudSampleSource>();
    if (!source)
    {
        AudMutexDestroy(mutex);
        return nullptr;
    }
    *source = AudSampleSource{};
    // This first reference belongs to the caller, who gives it up with AudSampleSourceRelease.
    source->refs = 1;
    source->mutex = mutex;
    return source;
}

void AudSampleSourceFreeRecord(AudSampleSource* source)
{
    if (!source)
        return;
    AudMutexDestroy(source->mutex);
    AudDelete(source);
}
