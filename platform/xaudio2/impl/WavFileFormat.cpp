/*
 * Writes the 44-byte header of a 16-bit stereo 44100 Hz PCM WAV file and fills in its sizes once
 * the length is known. WriteWavHeader goes first, on an empty file, and FinishWavHeader after the
 * last sample. Numbers are stored byte by byte, lowest first, whatever the host's byte order.
 */
#include "platform/xaudio2/WavFileFormat.h"

#include <algorithm>
#include <array>

namespace
{

void PutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

bool WriteU32At(std::FILE* file, long offset, std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutU32(bytes, value);
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, file) == 4;
}

// The fields hold 32 bits, so a longer file gets the largest value instead of a wrapped one.
std::uint32_t ClampedSize(long long size)
{
    return static_cast<std::uint32_t>(std::clamp<long long>(size, 0, 0xFFFFFFFFll));
}

} // namespace

bool WriteWavHeader(std::FILE* file)
{
    std::array<std::uint8_t, kWavHeaderBytes> header{};
    std::uint8_t* h = header.data();
    std::copy_n("RIFF", 4, h);
    PutU32(h + 4, 0);
    std::copy_n("WAVEfmt ", 8, h + 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, 2);
    PutU32(h + 24, 44100);
    // 44100 frames of 4 bytes each.
    PutU32(h + 28, 176400);
    PutU16(h + 32, 4);
    PutU16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    PutU32(h + 40, 0);
    return std::fwrite(h, 1, header.size(), file) == header.size();
}

bool FinishWavHeader(std::FILE* file, long dataSizeOffset)
{
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length < 0)
        return false;
    // A 68-byte file with the data size at offset 40 gets 68 - 8 = 60 and 68 - 40 - 4 = 24.
    const bool written = WriteU32At(file, 4, ClampedSize(length - 8ll)) &&
                         WriteU32At(file, dataSizeOffset, ClampedSize(length - dataSizeOffset - 4ll));
    return std::fseek(file, 0, SEEK_END) == 0 && written;
}
