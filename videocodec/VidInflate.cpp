/*
 * Inflates and deflates whole buffers in single zlib calls, using raw deflate data with no header
 * or checksum. The caller owns an inflater and passes it to each call, which resets it first,
 * while the compressor state belongs to the calling thread. Both take their memory from the
 * codec's aligned allocator.
 */
#include "videocodec/VidInflate.h"

#include "videocodec/VidMemory.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace
{
voidpf Allocate(voidpf, uInt items, uInt size)
{
    // Widened before multiplying, so the product is not cut to 32 bits on a 64-bit build.
    return VidAlignedAlloc(static_cast<std::size_t>(items) * size, 16);
}

void Free(voidpf, voidpf address)
{
    VidAlignedFree(address);
}

constexpr int kRawWindowBits = -15;
} // namespace

z_stream_s* VidCreateInflater()
{
    void* memory = VidAlignedAlloc(sizeof(z_stream), 16);
    if (!memory)
        return nullptr;
    auto* inflater = new (memory) z_stream{};
    inflater->zalloc = Allocate;
    inflater->zfree = Free;
    if (inflateInit2(inflater, kRawWindowBits) != Z_OK)
    {
        VidAlignedFree(memory);
        return nullptr;
    }
    return inflater;
}

void VidDestroyInflater(z_stream_s* inflater)
{
    if (!inflater)
        return;
    // Must come before the free, since zlib reads its state and the free function from this
    // structure.
    inflateEnd(inflater);
    VidAlignedFree(inflater);
}

int VidInflate(z_stream_s* inflater, const std::uint8_t* in, std::uint32_t length, std::uint8_t* out,
               std::uint32_t capacity, std::uint32_t* produced)
{
    *produced = 0;
    if (!inflater || inflateReset(inflater) != Z_OK)
        return 0;
    inflater->next_in = const_cast<Bytef*>(in);
    inflater->avail_in = length;
    inflater->next_out = out;
    inflater->avail_out = capacity;
    // The stream must end within this one call; truncated input or a full output buffer fails, and
    // `*produced` stays 0.
    if (inflate(inflater, Z_FINISH) != Z_STREAM_END)
        return 0;
    *produced = capacity - inflater->avail_out;
    return 1;
}

std::uint32_t VidDeflateBound(std::uint32_t length)
{
    // Takes the larger of two estimates: length 0 gives max(128, 133) = 133, and 1000 gives
    // max(1228, 1133) = 1228.
    const std::uint64_t a = std::uint64_t{length} * 110 / 100 + 128;
    const std::uint64_t b = std::uint64_t{length} + std::uint64_t{length} / 31744 * 5 + 133;
    return static_cast<std::uint32_t>(std::max(a, b));
}

namespace
{
// A writer deflates several small buffers per frame; the compressor's state (hundreds of kilobytes)
// is kept per thread and reset instead of built for each one.
struct TDeflater
{
    z_stream stream{};
    int level = -1;

    ~TDeflater()
    {
        if (level >= 0)
            deflateEnd(&stream);
    }

    z_stream* Ready(int wanted)
    {
        // A reset keeps the level, so only a change of level needs a rebuild.
        if (level == wanted)
            return deflateReset(&stream) == Z_OK ? &stream : nullptr;
        if (level >= 0)
            deflateEnd(&stream);
        stream = z_stream{};
        stream.zalloc = Allocate;
        stream.zfree = Free;
        level = deflateInit2(&stream, wanted, Z_DEFLATED, kRawWindowBits, 9, Z_DEFAULT_STRATEGY) == Z_OK
                    ? wanted
                    : -1;
        return level >= 0 ? &stream : nullptr;
    }
};
} // namespace

int VidDeflate(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out, std::uint32_t capacity,
               std::uint32_t* produced, int level)
{
    *produced = 0;
    thread_local TDeflater deflater;
    z_stream* stream = deflater.Ready(level);
    if (!stream)
        return 0;
    stream->next_in = const_cast<Bytef*>(in);
    stream->avail_in = length;
    stream->next_out = out;
    stream->avail_out = capacity;
    const int result = deflate(stream, Z_FINISH);
    *produced = capacity - stream->avail_out;
    // Output that does not fit returns 0, although `*produced` then still counts the bytes
    // written.
    return result == Z_STREAM_END ? 1 : 0;
}
