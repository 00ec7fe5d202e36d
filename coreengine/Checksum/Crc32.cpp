/*
 * Turns the raw CRC kernels into the callable checksum functions. A finished CRC is inverted back
 * into the working register, advanced over the bytes by the kernel chosen for the run's length,
 * and inverted again. The running CRC keeps that register in a global between calls, so CRC32Begin
 * has to come before the first block of each new sum.
 */
#include "coreengine/Checksum/Crc32.h"

#include "coreengine/Checksum/Crc32Kernels.h"

namespace
{

// The working register of the process-global running CRC (the CRC with its bits inverted).
std::uint32_t gRunningRegister = 0xFFFFFFFFu;

const std::uint8_t* AsBytes(const void* data)
{
    return static_cast<const std::uint8_t*>(data);
}

// A null buffer counts as no bytes.
std::uint32_t Advance(std::uint32_t reg, const void* data, std::size_t length)
{
    if (data == nullptr || length == 0)
    {
        return reg;
    }
    return Crc32RegisterUpdate(Crc32ChoosePath(length), reg, AsBytes(data), length);
}

} // namespace

Crc32Path Crc32ChoosePath(std::size_t length)
{
    // Where carry-less multiply is available, 64 bytes or more take it; 8 to 63 bytes go to
    // slicing-by-8 and 0 to 7 to the byte table.
    if (length >= kCrc32CarrylessMultiplyMinLength && Crc32CarrylessMultiplyAvailable())
    {
        return Crc32Path::CarrylessMultiply;
    }
    return length >= 8 ? Crc32Path::SlicingBy8 : Crc32Path::ByteTable;
}

std::uint32_t Crc32RegisterUpdate(Crc32Path path, std::uint32_t reg, const std::uint8_t* data,
                                  std::size_t length)
{
    switch (path)
    {
    case Crc32Path::Bitwise:
        return Crc32RegisterBitwise(reg, data, length);
    case Crc32Path::ByteTable:
        return Crc32RegisterByteTable(reg, data, length);
    case Crc32Path::CarrylessMultiply:
        if (Crc32CarrylessMultiplyAvailable())
        {
            return Crc32RegisterCarrylessMultiply(reg, data, length);
        }
        break;
    case Crc32Path::SlicingBy8:
        break;
    }
    return Crc32RegisterSlicingBy8(reg, data, length);
}

void BuildCRC32Table() {}

std::uint32_t ComputeCRC32(const void* data, std::size_t length)
{
    // CRC 0 inverts to the initial register 0xFFFFFFFF, so with no bytes the result inverts back
    // to 0.
    return ContinueCRC32(0, data, length);
}

std::uint32_t ComputeCRC32Bitwise(const void* data, std::size_t length)
{
    if (data == nullptr)
    {
        return 0;
    }
    return ~Crc32RegisterBitwise(0xFFFFFFFFu, AsBytes(data), length);
}

std::uint32_t ContinueCRC32(std::uint32_t crc, const void* data, std::size_t length)
{
    return ~Advance(~crc, data, length);
}

void CRC32Begin()
{
    gRunningRegister = 0xFFFFFFFFu;
}

void CRC32Update(const void* data, std::size_t length)
{
    // Blocks of different lengths may take different paths within one sum, which works because the
    // kernels agree on the register.
    gRunningRegister = Advance(gRunningRegister, data, length);
}

std::uint32_t CRC32End()
{
    return ~gRunningRegister;
}

std::uint32_t ReflectBits(std::uint32_t value, unsigned int n)
{
    // The cap keeps both shifts below 32. With value 3 and n 4, bits 0 and 1 move to bits 3 and 2,
    // giving 12.
    const unsigned int count = n < 32 ? n : 32;
    std::uint32_t reflected = 0;
    for (unsigned int bit = 0; bit < count; ++bit)
    {
        if ((value >> bit) & 1u)
        {
            reflected |= 1u << (count - 1 - bit);
        }
    }
    return reflected;
}
