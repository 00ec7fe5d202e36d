/*
 * Holds the portable CRC kernels and the lookup tables they read, which are built at compile time
 * from the bitwise step. Slicing-by-8 consumes whole groups of eight bytes and hands the rest to
 * the byte-table kernel, which uses the first of the same eight tables. The kernels take and
 * return the working register and do no inverting themselves.
 */
#include "coreengine/Checksum/Crc32Kernels.h"

#include <array>

namespace
{

// The reflected form of the polynomial 0x04C11DB7.
constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

using Crc32Table = std::array<std::uint32_t, 256>;

constexpr std::uint32_t StepBitwise(std::uint32_t reg, std::uint8_t byte)
{
    reg ^= byte;
    for (int bit = 0; bit < 8; ++bit)
    {
        reg = (reg & 1u) != 0 ? (reg >> 1) ^ kReflectedPolynomial : reg >> 1;
    }
    return reg;
}

// Table k advances the register by one byte followed by k zero bytes, so eight bytes fold in one step.
constexpr std::array<Crc32Table, 8> BuildSlicingTables()
{
    std::array<Crc32Table, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        tables[0][i] = StepBitwise(i, 0);
    }
    for (std::size_t k = 1; k < 8; ++k)
    {
        for (std::size_t i = 0; i < 256; ++i)
        {
            const std::uint32_t previous = tables[k - 1][i];
            // Feeds one more zero byte to the entry of the table before: its low byte picks from
            // table 0 and the rest shifts down.
            tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFFu];
        }
    }
    return tables;
}

alignas(64) constexpr std::array<Crc32Table, 8> kSlicingTables = BuildSlicingTables();

// Assembling the word from single bytes gives the same value on any byte order and needs no
// alignment.
constexpr std::uint32_t LoadLittleEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

std::uint32_t Crc32RegisterBitwise(std::uint32_t reg, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        reg = StepBitwise(reg, data[i]);
    }
    return reg;
}

std::uint32_t Crc32RegisterByteTable(std::uint32_t reg, const std::uint8_t* data, std::size_t length)
{
    const Crc32Table& table = kSlicingTables[0];
    for (std::size_t i = 0; i < length; ++i)
    {
        reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFFu];
    }
    return reg;
}

std::uint32_t Crc32RegisterSlicingBy8(std::uint32_t reg, const std::uint8_t* data, std::size_t length)
{
    const auto& t = kSlicingTables;
    while (length >= 8)
    {
        // The 32-bit register overlaps just the first four bytes, so the second word is used as it
        // is.
        const std::uint32_t low = LoadLittleEndian32(data) ^ reg;
        const std::uint32_t high = LoadLittleEndian32(data + 4);
        // The first byte still has seven bytes behind it and so uses table 7; the eighth has none
        // and uses table 0.
        reg = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
              t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
        data += 8;
        length -= 8;
    }
    // At most seven bytes remain: a run of 20 takes two steps above and leaves four here.
    return Crc32RegisterByteTable(reg, data, length);
}
