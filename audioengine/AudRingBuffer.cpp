/*
 * Copies bytes through a ring whose regions are found by masking free-running counters. A producer
 * asks for write spans, fills them and calls AudRingBufferProduce; AudRingBufferWrite does all
 * three. A consumer asks for read spans or copies with AudRingBufferRead, and in both cases must
 * call AudRingBufferConsume afterwards to free the space.
 */
#include "audioengine/AudRingBuffer.h"

#include "audioengine/AudAllocator.h"

#include <algorithm>
#include <cstring>

namespace
{

// With size 16, counter 30 and n 5 the offset is 14, so the first span takes 2 bytes and the
// second 3 from the start of data. Callers must have checked that n fits.
void SpansFrom(AudRingBuffer* ring, std::uint32_t counter, std::uint32_t n, AudRingSpans* spans)
{
    const std::uint32_t offset = counter & (ring->size - 1);
    spans->first = ring->data + offset;
    spans->firstLength = std::min(n, ring->size - offset);
    spans->secondLength = n - spans->firstLength;
    spans->second = spans->secondLength > 0 ? ring->data : nullptr;
}

} // namespace

AudRingBuffer* AudRingBufferCreate(std::uint32_t size)
{
    // The mask in SpansFrom needs a power of two: 12 & 11 is 8, so 12 is refused.
    if (size == 0 || (size & (size - 1)) != 0)
        return nullptr;
    auto* data = static_cast<std::uint8_t*>(AudAlloc(size));
    if (!data)
        return nullptr;
    auto* ring = static_cast<AudRingBuffer*>(AudAlloc(sizeof(AudRingBuffer)));
    if (!ring)
    {
        AudFree(data);
        return nullptr;
    }
    ring->data = data;
    ring->size = size;
    // AudAlloc gives raw memory, so the atomics are constructed in place.
    new (&ring->read) std::atomic<std::uint32_t>(0);
    new (&ring->write) std::atomic<std::uint32_t>(0);
    return ring;
}

int AudRingBufferDestroy(AudRingBuffer* ring)
{
    if (ring)
    {
        AudFree(ring->data);
        AudFree(ring);
    }
    return 1;
}

std::uint32_t AudRingBufferUsed(const AudRingBuffer* ring)
{
    // For example, write 4 and read 4294967290 give 10 in unsigned arithmetic.
    return ring->write.load(std::memory_order_acquire) - ring->read.load(std::memory_order_acquire);
}

std::uint32_t AudRingBufferFree(const AudRingBuffer* ring)
{
    return ring->size - AudRingBufferUsed(ring);
}

int AudRingBufferGetWriteSpans(AudRingBuffer* ring, std::uint32_t n, AudRingSpans* spans)
{
    if (n > AudRingBufferFree(ring))
        return -1;
    // Relaxed is enough here, since the producer itself is the thread that moves this counter.
    SpansFrom(ring, ring->write.load(std::memory_order_relaxed), n, spans);
    return spans->secondLength > 0 ? 2 : 1;
}

int AudRingBufferGetReadSpans(AudRingBuffer* ring, std::uint32_t n, AudRingSpans* spans)
{
    if (n > AudRingBufferUsed(ring))
        return -1;
    SpansFrom(ring, ring->read.load(std::memory_order_relaxed), n, spans);
    return spans->secondLength > 0 ? 2 : 1;
}

int AudRingBufferWrite(AudRingBuffer* ring, const void* source, std::uint32_t n)
{
    AudRingSpans spans{};
    if (AudRingBufferGetWriteSpans(ring, n, &spans) < 0)
        return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    if (spans.firstLength > 0)
        std::memcpy(spans.first, bytes, spans.firstLength);
    if (spans.secondLength > 0)
        std::memcpy(spans.second, bytes + spans.firstLength, spans.secondLength);
    // Comes after the copies, since its release makes the bytes visible to a consumer that
    // acquires the write counter.
    AudRingBufferProduce(ring, n);
    return 1;
}

int AudRingBufferRead(AudRingBuffer* ring, void* destination, std::uint32_t n)
{
    AudRingSpans spans{};
    if (AudRingBufferGetReadSpans(ring, n, &spans) < 0)
        return -1;
    auto* bytes = static_cast<std::uint8_t*>(destination);
    if (spans.firstLength > 0)
        std::memcpy(bytes, spans.first, spans.firstLength);
    if (spans.secondLength > 0)
        std::memcpy(bytes + spans.firstLength, spans.second, spans.secondLength);
    return 1;
}

void AudRingBufferProduce(AudRingBuffer* ring, std::uint32_t n)
{
    ring->write.fetch_add(n, std::memory_order_release);
}

void AudRingBufferConsume(AudRingBuffer* ring, std::uint32_t n)
{
    // The release lets the producer reuse these bytes only after the consumer's reads of them are
    // done.
    ring->read.fetch_add(n, std::memory_order_release);
}
