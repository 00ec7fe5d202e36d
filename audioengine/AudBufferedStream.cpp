/*
 * Decodes ahead from an inner sample source into a ring buffer, so that a reader can take frames
 * without waiting for decoding. AudBufferedStreamBuffer carries out a pending seek and then fills
 * the ring; AudBufferedStreamRead empties it and advances the audible position. Seeking just
 * leaves a request for the next fill. Loop jumps met while decoding are queued as records and
 * applied to the position when the reader gets there. Where both are held, readMutex is taken
 * before seekMutex, and produceMutex before either; keep that order or threads can deadlock.
 */
#include "audioengine/AudAllocator.h"
#include "audioengine/AudMutex.h"
#include "audioengine/AudRefCount.h"
#include "audioengine/AudRingBuffer.h"
#include "audioengine/AudSampleSource.h"
#include "audioengine/AudStream.h"

#include <algorithm>
#include <cstring>

namespace
{

void ClearTellJumps(AudBufferedStream* stream)
{
    while (!AudListIsEmpty(&stream->tellJumps))
    {
        auto* jump = static_cast<AudTellJump*>(stream->tellJumps.next->data);
        // The link lies inside the record, so it must leave the list before the record is freed.
        AudListUnlink(&jump->link);
        AudDelete(jump);
    }
}

// Also runs on a half-built stream, where some parts are still null. It leaves the stream link,
// the inner source's reference and the jump records alone; AudBufferedStreamRelease lets go of
// those first.
void FreeStreamParts(AudBufferedStream* stream)
{
    AudRingBufferDestroy(stream->ring);
    AudMutexDestroy(stream->produceMutex);
    AudMutexDestroy(stream->seekMutex);
    AudMutexDestroy(stream->readMutex);
    AudMutexDestroy(stream->countMutex);
    AudDelete(stream);
}

AudStreamLink* CreateLink(AudBufferedStream* stream)
{
    auto* link = AudNew<AudStreamLink>();
    if (!link)
        return nullptr;
    *link = AudStreamLink{AudLink{}, 2, AudMutexCreate(), AudMutexCreate(), stream};
    if (!link->fillMutex || !link->countMutex)
    {
        AudMutexDestroy(link->fillMutex);
        AudMutexDestroy(link->countMutex);
        AudDelete(link);
        return nullptr;
    }
    return link;
}

// Reported by a looping inner source inside a fill: the reader will reach the jump after the frames
// buffered now plus those the running read delivered before it.
void RecordJump(std::int32_t framesSoFar, std::int32_t jump, void* context)
{
    auto* stream = static_cast<AudBufferedStream*>(context);
    // Holding off the reader keeps the buffered count true until the record is on the list.
    AudLock read(stream->readMutex);
    AudLock seek(stream->seekMutex);
    auto* record = AudNew<AudTellJump>();
    if (!record)
        return;
    // The running read's frames are not in the ring's count yet, because FillSpan calls
    // AudRingBufferProduce after the read returns. With 100 frames buffered and 20 delivered so
    // far, the reader meets the jump after 120 frames.
    const auto buffered =
        static_cast<std::int32_t>(AudRingBufferUsed(stream->ring) / std::uint32_t(stream->frameSize));
    record->frame = buffered + framesSoFar;
    record->jump = jump;
    AudListLink(stream->tellJumps.prev, &record->link, record);
}

// Runs at the start of a fill. With both locks held, the reader can't see the new position
// together with old frames: the ring is emptied and the old jump records, counted against those
// frames, go with it. A negative request means none is waiting.
void CarryOutSeek(AudBufferedStream* stream)
{
    AudLock read(stream->readMutex);
    AudLock seek(stream->seekMutex);
    const std::int32_t request = stream->seekRequest.load();
    if (request < 0)
        return;
    stream->consumerPosition = request;
    stream->producerPosition = request;
    stream->seekRequest.store(-1);
    stream->endFlag.store(0);
    AudSampleSourceSeek(stream->inner, request);
    AudRingBufferConsume(stream->ring, AudRingBufferUsed(stream->ring));
    ClearTellJumps(stream);
}

// Reads into one writable span; false when the fill should stop.
bool FillSpan(AudBufferedStream* stream, std::uint8_t* span, std::uint32_t bytes)
{
    const auto frames = static_cast<std::int32_t>(bytes / std::uint32_t(stream->frameSize));
    if (frames <= 0)
        return true;
    const std::int32_t got =
        std::max(AudSampleSourceRead(stream->inner, span, frames, RecordJump, stream), 0);
    // Published after the read, so the reader never gets bytes that are not yet written. A
    // negative result was raised to 0 above and publishes nothing.
    AudRingBufferProduce(stream->ring, std::uint32_t(got) * std::uint32_t(stream->frameSize));
    stream->producerPosition += got;
    if (got == frames)
        return true;
    if (AudSampleSourceEnd(stream->inner))
        stream->endFlag.store(1);
    // Short of the end, a source that delivers less now will be asked again on the next pass.
    return false;
}

} // namespace

AudBufferedStream* AudBufferedStreamCreate(AudStreamManager* manager, AudSampleSource* inner,
                                           std::int32_t bytes)
{
    const int frameSize = inner ? AudFormatFrameSize(&inner->format) : 0;
    // The size must be a power of two and a whole number of frames. 4096 bytes suits 4-byte
    // frames, but no power of two divides by 6, so 24-bit stereo is refused.
    if (!manager || frameSize <= 0 || bytes <= 0 || (bytes & (bytes - 1)) != 0 || bytes % frameSize != 0)
        return nullptr;
    auto* stream = AudNew<AudBufferedStream>();
    if (!stream)
        return nullptr;
    stream->ring = AudRingBufferCreate(std::uint32_t(bytes));
    stream->produceMutex = AudMutexCreate();
    stream->seekMutex = AudMutexCreate();
    stream->readMutex = AudMutexCreate();
    stream->countMutex = AudMutexCreate();
    stream->streamLink = nullptr;
    // CreateLink stands last in the condition, so a failure here never leaves a link behind to
    // free.
    if (!stream->ring || !stream->produceMutex || !stream->seekMutex || !stream->readMutex ||
        !stream->countMutex || !(stream->streamLink = CreateLink(stream)))
    {
        FreeStreamParts(stream);
        return nullptr;
    }
    stream->inner = inner;
    stream->refs = 1;
    AudListInit(&stream->tellJumps);
    stream->format = inner->format;
    // A request for frame 0 is pending from the start, so the first fill also seeks the inner
    // source to its beginning.
    stream->seekRequest.store(0);
    stream->consumerPosition = 0;
    stream->producerPosition = 0;
    stream->endFlag.store(0);
    stream->innerFlags = inner->flags;
    stream->bufferSize = bytes;
    stream->frameSize = frameSize;
    AudSampleSourceAcquire(inner);
    // Linked last, because the manager's list makes the stream reachable from outside and its
    // fields must be set by then.
    AudLock lock(manager->mutex);
    AudListLink(manager->head.prev, &stream->streamLink->link, stream->streamLink);
    return stream;
}

void AudBufferedStreamAcquire(AudBufferedStream* stream)
{
    AudAddRef(stream->countMutex, stream->refs);
}

void AudBufferedStreamRelease(AudBufferedStream* stream)
{
    if (!stream)
        return;
    if (!AudDropRef(stream->countMutex, stream->refs))
        return;
    AudStreamLink* link = stream->streamLink;
    {
        // Taking fillMutex waits for whoever holds it, and afterwards the link no longer leads to
        // the stream. This must come before the inner source and the ring are let go.
        AudLock fill(link->fillMutex);
        link->stream = nullptr;
    }
    AudStreamLinkRelease(link);
    ClearTellJumps(stream);
    AudSampleSourceRelease(stream->inner);
    FreeStreamParts(stream);
}

void AudBufferedStreamBuffer(AudBufferedStream* stream)
{
    CarryOutSeek(stream);
    AudLock produce(stream->produceMutex);
    for (;;)
    {
        // Measured again on each pass, since the reader may free space during a fill. The loop
        // ends when less than one frame is free or the source delivers short.
        const std::uint32_t freeBytes = AudRingBufferFree(stream->ring);
        const std::uint32_t wanted = freeBytes - freeBytes % std::uint32_t(stream->frameSize);
        AudRingSpans spans{};
        if (wanted == 0 || AudRingBufferGetWriteSpans(stream->ring, wanted, &spans) < 0)
            return;
        if (!FillSpan(stream, spans.first, spans.firstLength))
            return;
        if (spans.second && !FillSpan(stream, spans.second, spans.secondLength))
            return;
    }
}

std::int32_t AudBufferedStreamRead(AudBufferedStream* stream, void* destination, std::int32_t frames)
{
    if (frames <= 0)
        return 0;
    AudLock read(stream->readMutex);
    const std::uint32_t used = AudRingBufferUsed(stream->ring);
    // In 64 bits because the product can pass 32: 2^30 frames of 4 bytes would wrap to 0.
    const std::uint64_t asked = std::uint64_t(frames) * std::uint32_t(stream->frameSize);
    std::uint32_t bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(asked, used));
    bytes -= bytes % std::uint32_t(stream->frameSize);
    AudRingSpans spans{};
    if (bytes == 0 || AudRingBufferGetReadSpans(stream->ring, bytes, &spans) < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::memcpy(out, spans.first, spans.firstLength);
    if (spans.second)
        std::memcpy(out + spans.firstLength, spans.second, spans.secondLength);
    AudRingBufferConsume(stream->ring, bytes);
    const auto n = static_cast<std::int32_t>(bytes / std::uint32_t(stream->frameSize));
    AudLock seek(stream->seekMutex);
    stream->consumerPosition += n;
    // Each record counts frames from the reader's place, so all of them shrink by n. A record at
    // 120 goes to 70, 20 and -30 over three reads of 50, and on the third its jump is added to the
    // position.
    AudLink* at = stream->tellJumps.next;
    while (at != &stream->tellJumps)
    {
        AudLink* next = at->next;
        auto* jump = static_cast<AudTellJump*>(at->data);
        jump->frame -= n;
        if (jump->frame <= 0)
        {
            stream->consumerPosition += jump->jump;
            AudListUnlink(&jump->link);
            AudDelete(jump);
        }
        at = next;
    }
    return n;
}

int AudBufferedStreamReady(AudBufferedStream* stream, std::int32_t frames)
{
    if (stream->endFlag.load())
        return 1;
    const std::uint64_t used = AudRingBufferUsed(stream->ring);
    // Needs the asked frames and more than half the ring: of 65536 bytes, exactly 32768 is not
    // enough. Once the source has ended no more will come, so the check above answers 1 at once.
    return used >= std::uint64_t(frames) * std::uint32_t(stream->frameSize) &&
                   used > std::uint64_t(stream->bufferSize) / 2
               ? 1
               : 0;
}

int AudBufferedStreamEnd(AudBufferedStream* stream)
{
    // The flag tells that the source ran out; frames still in the ring have yet to be read.
    return stream->endFlag.load() && AudRingBufferUsed(stream->ring) == 0 ? 1 : 0;
}

int AudBufferedStreamSeek(AudBufferedStream* stream, std::int32_t frame)
{
    AudLock seek(stream->seekMutex);
    // Negative frames become 0, since a negative request means none.
    stream->seekRequest.store(std::max(frame, 0));
    // Until the stream thread has refilled from the new place, the old end no longer holds.
    stream->endFlag.store(0);
    return 0;
}

std::int32_t AudBufferedStreamTell(AudBufferedStream* stream, std::int32_t* total)
{
    // Asked for the total alone: the inner source's own position runs ahead of the reader by what
    // is buffered.
    AudSampleSourceTell(stream->inner, total);
    AudLock seek(stream->seekMutex);
    const std::int32_t request = stream->seekRequest.load();
    return request >= 0 ? request : stream->consumerPosition;
}
