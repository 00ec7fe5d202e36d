#pragma once

// A byte ring of power-of-two size with free-running 32-bit counters: used = write - read and
// free = size + read - write, both right across the counters' wrap past 2^32. One thread produces
// (moves the write counter), one consumes (moves the read counter); the counters are atomic so each
// side sees the other's progress only after the bytes it covers.

#include <atomic>
#include <cstdint>

struct AudRingBuffer
{
    std::uint8_t* data;
    std::uint32_t size;
    std::atomic<std::uint32_t> read;
    std::atomic<std::uint32_t> write;
};

// One or two regions of the ring; the second is null with length 0 when not needed.
struct AudRingSpans
{
    std::uint8_t* first;
    std::uint32_t firstLength;
    std::uint8_t* second;
    std::uint32_t secondLength;
};

// Null when size is 0, not a power of two, or memory runs out.
AudRingBuffer* AudRingBufferCreate(std::uint32_t size);
int AudRingBufferDestroy(AudRingBuffer* ring);
std::uint32_t AudRingBufferUsed(const AudRingBuffer* ring);
std::uint32_t AudRingBufferFree(const AudRingBuffer* ring);
// -1 when n is more than free; else 1 or 2 (the number of spans) with the spans filled in.
int AudRingBufferGetWriteSpans(AudRingBuffer* ring, std::uint32_t n, AudRingSpans* spans);
int AudRingBufferGetReadSpans(AudRingBuffer* ring, std::uint32_t n, AudRingSpans* spans);
// -1 when n is more than free; else copies n bytes in, advances the write counter and returns 1.
int AudRingBufferWrite(AudRingBuffer* ring, const void* source, std::uint32_t n);
// -1 when n is more than used; else copies n bytes out without consuming them and returns 1.
int AudRingBufferRead(AudRingBuffer* ring, void* destination, std::uint32_t n);
void AudRingBufferProduce(AudRingBuffer* ring, std::uint32_t n);
void AudRingBufferConsume(AudRingBuffer* ring, std::uint32_t n);
