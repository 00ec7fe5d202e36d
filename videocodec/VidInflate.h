#pragma once

// Raw DEFLATE (no zlib or gzip wrapper) through zlib, with every buffer taken from the codec
// allocator.

#include <cstdint>

struct z_stream_s;

z_stream_s* VidCreateInflater();
void VidDestroyInflater(z_stream_s* inflater);

// Inflates `in` into at most `capacity` bytes. 1 only when the whole stream ended inside the output;
// *produced then holds its length.
int VidInflate(z_stream_s* inflater, const std::uint8_t* in, std::uint32_t length, std::uint8_t* out,
               std::uint32_t capacity, std::uint32_t* produced);

// Raw DEFLATE of `in` at `level` into `out`; the output bound is VidDeflateBound. 0 on failure.
int VidDeflate(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out, std::uint32_t capacity,
               std::uint32_t* produced, int level);
// max(n x 110 / 100 + 128, n + n / 31744 x 5 + 133) bytes for n input bytes.
std::uint32_t VidDeflateBound(std::uint32_t length);
