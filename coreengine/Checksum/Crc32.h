#pragma once

// The standard CRC-32 (polynomial 0x04C11DB7, input and output reflected, initial value and final
// exclusive-or 0xFFFFFFFF), as zlib's crc32 computes it. The round CRC, the level CRC and the save game
// use it.

#include <cstddef>
#include <cstdint>

// The lookup tables are built at compile time, so a CRC is right whenever it is computed; start-up
// still calls this, and it does nothing.
void BuildCRC32Table();

// The CRC-32 of a buffer in one call (0 for no bytes).
std::uint32_t ComputeCRC32(const void* data, std::size_t length);

// The same value computed bit by bit without tables.
std::uint32_t ComputeCRC32Bitwise(const void* data, std::size_t length);

// Extends a finished CRC by more bytes: ContinueCRC32(ComputeCRC32(a), b) is the CRC of a followed by
// b, and ContinueCRC32(0, ...) starts a new one. Keeps no state, so any thread may use it.
std::uint32_t ContinueCRC32(std::uint32_t crc, const void* data, std::size_t length);

// The process-global running CRC, for sums fed in several blocks on the main thread.
void CRC32Begin();
void CRC32Update(const void* data, std::size_t length);
// The CRC of everything fed since CRC32Begin; further updates continue the same sum.
std::uint32_t CRC32End();

// The lowest n bits of value in reverse order (bit 0 becomes bit n - 1), other bits 0. Counts above 32
// are taken as 32.
std::uint32_t ReflectBits(std::uint32_t value, unsigned int n);
