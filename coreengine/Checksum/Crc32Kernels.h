#pragma once

// The ways the CRC-32 is computed. Every kernel advances the working register (the CRC with its bits
// inverted, as it stands between the initial and the final exclusive-or) over a run of bytes, and every
// kernel gives the same register for the same bytes. The public functions pick one by length and CPU;
// tests and benchmarks call each one directly.

#include <cstddef>
#include <cstdint>

enum class Crc32Path
{
    Bitwise,
    ByteTable,
    SlicingBy8,
    CarrylessMultiply,
};

std::uint32_t Crc32RegisterBitwise(std::uint32_t reg, const std::uint8_t* data, std::size_t length);
std::uint32_t Crc32RegisterByteTable(std::uint32_t reg, const std::uint8_t* data, std::size_t length);
std::uint32_t Crc32RegisterSlicingBy8(std::uint32_t reg, const std::uint8_t* data, std::size_t length);

// True when the processor has carry-less multiply and SSE4.1 (checked once).
bool Crc32CarrylessMultiplyAvailable();
// Needs Crc32CarrylessMultiplyAvailable(). Runs shorter than one 64-byte block, and the last bytes that
// do not fill 16, go through slicing-by-8.
std::uint32_t Crc32RegisterCarrylessMultiply(std::uint32_t reg, const std::uint8_t* data, std::size_t length);

// From one 64-byte block on, the carry-less multiply beats slicing-by-8 despite its final reduction.
inline constexpr std::size_t kCrc32CarrylessMultiplyMinLength = 64;

// The path the public functions take for a run of this length on this processor.
Crc32Path Crc32ChoosePath(std::size_t length);

// Advances the register along the given path; the carry-less multiply path falls back to slicing-by-8
// where the processor lacks it.
std::uint32_t Crc32RegisterUpdate(Crc32Path path, std::uint32_t reg, const std::uint8_t* data,
                                  std::size_t length);
