/*
 * Wraps an inner sample source and splits each read at the trigger frame, seeking the inner source
 * to the target so that the caller gets one continuous run of frames. The range and the wrap count
 * sit in the context under the outer source's mutex. The play position belongs to the inner
 * source, so end, ready, seek and tell pass straight through to it.
 */
#include "audioengine/AudLoopSource.h"

#include "audioengine/AudAllocator.h"
#include "audioengine/AudDataSource.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudSampleSource.h"

namespace
{

struct LoopContext
{
    AudSampleSource* inner;
    std::int32_t trigger;
    std::int32_t target;
    std::int32_t frameSize;
    std::int32_t count;
};

LoopContext* Loop(AudSampleSource* source)
{
    return static_cast<LoopContext*>(source->context);
}

std::int32_t PlainRead(LoopContext* loop, void* destination, std::int32_t frames, AudSeekCallback callback,
                       void* callbackContext)
{
    return AudSampleSourceRead(loop->inner, destination, frames, callback, callbackContext);
}

std::int32_t LoopRead(AudSampleSource* source, void* destination, std::int32_t frames,
                      AudSeekCallback callback, void* callbackContext)
{
    LoopContext* loop = Loop(source);
    std::int32_t trigger = 0;
    std::int32_t target = 0;
    {
        // Held only for the copy: the inner reads, the seeks and the callback below run without
        // this lock, and a range set meanwhile counts from the next read.
        AudLock lock(source->mutex);
        trigger = loop->trigger;
        target = loop->target;
    }
    std::int32_t total = 0;
    std::int32_t position = AudSampleSourceTell(loop->inner, &total);
    if (target < 0 && trigger <= 0)
        return PlainRead(loop, destination, frames, callback, callbackContext);
    if (trigger <= 0)
        trigger = total;
    // A range of no length (an empty inner source, or a target at the trigger) would jump back to the
    // same place forever without delivering anything.
    if (position > trigger || target == trigger || position < 0)
        return PlainRead(loop, destination, frames, callback, callbackContext);
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int32_t delivered = 0;
    // A short loop wraps many times in one read: the position is followed here rather than asked of
    // the inner source after every piece, and the wraps are counted under one lock at the end.
    std::int32_t wraps = 0;
    // With trigger 100, target 20 and position 90, a read of 50 frames takes 10, seeks to 20,
    // takes the other 40 and ends at position 60.
    while (delivered < frames)
    {
        const std::int32_t wanted = frames - delivered;
        const std::int32_t available = trigger - position;
        // Equality counts as reaching, so a read that ends exactly on the trigger seeks at once
        // and the next read starts at the target.
        const bool reachesTrigger = available <= wanted;
        const std::int32_t ask = reachesTrigger ? available : wanted;
        const std::int32_t got = AudSampleSourceRead(loop->inner, out, ask, nullptr, nullptr);
        if (got > 0)
        {
            delivered += got;
            out += static_cast<std::ptrdiff_t>(got) * loop->frameSize;
            position += got;
        }
        if (reachesTrigger && got == ask)
        {
            if (AudSampleSourceSeek(loop->inner, target) < 0)
                break;
            position = target;
            ++wraps;
            // Reports how many frames into this read the jump fell and its signed length: 10 and
            // -80 in the example above.
            if (callback)
                callback(delivered, target - trigger, callbackContext);
        }
        else if (got < ask || got <= 0)
        {
            // The inner source came up short before the trigger, so the caller gets what was
            // delivered so far.
            break;
        }
        if (position < 0 || position > trigger)
            break;
    }
    if (wraps > 0)
    {
        AudLock lock(source->mutex);
        loop->count += wraps;
    }
    return delivered;
}

int LoopEnd(AudSampleSource* source)
{
    return AudSampleSourceEnd(Loop(source)->inner);
}

int LoopReady(AudSampleSource* source, std::int32_t frames)
{
    return AudSampleSourceReady(Loop(source)->inner, frames);
}

int LoopSeek(AudSampleSource* source, std::int32_t frame)
{
    return AudSampleSourceSeek(Loop(source)->inner, frame);
}

std::int32_t LoopTell(AudSampleSource* source, std::int32_t* total)
{
    return AudSampleSourceTell(Loop(source)->inner, total);
}

void LoopClose(AudSampleSource* source)
{
    LoopContext* loop = Loop(source);
    AudSampleSourceRelease(loop->inner);
    AudDelete(loop);
}

} // namespace

AudSampleSource* AudSampleSourceCreateLoop(AudSampleSource* inner)
{
    if (!inner)
        return nullptr;
    AudSampleSource* source = AudSampleSourceCreateRecord();
    auto* loop = source
                     ? AudNew<LoopContext>(LoopContext{inner, -1, -1, AudFormatFrameSize(&inner->format), 0})
                     : nullptr;
    if (!loop)
    {
        AudSampleSourceFreeRecord(source);
        return nullptr;
    }
    // Taken only once nothing can fail any more, so the failure path above has no reference to
    // give back. LoopClose releases it.
    AudSampleSourceAcquire(inner);
    source->context = loop;
    source->format = inner->format;
    source->flags = inner->flags | kAudFlagThreadSafe;
    source->read = LoopRead;
    source->end = LoopEnd;
    source->ready = LoopReady;
    source->seek = LoopSeek;
    source->tell = LoopTell;
    source->close = LoopClose;
    return source;
}

int AudLoopSourceSetRange(AudSampleSource* source, std::int32_t trigger, std::int32_t target)
{
    // One lock for all three writes, so that a read never pairs an old trigger with a new target.
    AudLock lock(source->mutex);
    Loop(source)->trigger = trigger;
    Loop(source)->target = target;
    Loop(source)->count = 0;
    return 1;
}

int AudLoopSourceDisable(AudSampleSource* source)
{
    return AudLoopSourceSetRange(source, -1, -1);
}

std::int32_t AudLoopSourceGetCount(AudSampleSource* source)
{
    AudLock lock(source->mutex);
    return Loop(source)->count;
}
