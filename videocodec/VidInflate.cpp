#include "videocodec/VidInflate.h"

#include "videocodec/VidMemory.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace
{
voidpf Allocate(voidpf, uInt items, uInt size)
{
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
    if (inflate(inflater, Z_FINISH) != Z_STREAM_END)
        return 0;
    *produced = capacity - inflater->avail_out;
    return 1;
}

std::uint32_t VidDeflateBound(std::uint32_t length)
{
    const std::uint64_t a = std::uint64_t{length} * 110 / 100 + 128;
    const std::uint64_t b = std::uint64_t{length} + std::uint64_t{length} / 31744 * 5 + 133;
    return static_cast<std::uint32_t>(std::max(a, b));
}

int VidDeflate(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out, std::uint32_t capacity,
               std::uint32_t* produced, int level)
{
    *produced = 0;
    z_stream deflater{};
    deflater.zalloc = Allocate;
    deflater.zfree = Free;
    if (deflateInit2(&deflater, level, Z_DEFLATED, kRawWindowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    deflater.next_in = const_cast<Bytef*>(in);
    deflater.avail_in = length;
    deflater.next_out = out;
    deflater.avail_out = capacity;
    const int result = deflate(&deflater, Z_FINISH);
    *produced = capacity - deflater.avail_out;
    deflateEnd(&deflater);
    return result == Z_STREAM_END ? 1 : 0;
}
