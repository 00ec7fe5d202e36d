/*
 * Tells whether a TGA or PNG file in memory is long enough for what it declares, without decoding
 * any pixels. The TGA check works out where the pixel data starts and then measures it or walks
 * its run-length packets; the PNG check steps from chunk to chunk until it meets IEND. Lengths are
 * compared with the bytes that remain before a position moves on, so reads stay inside the file.
 */
#include "platform/d3dx9/TextureCodec/ImageCompleteness.h"

#include <cstddef>
#include <string>

namespace d3dxtex
{

namespace
{

constexpr std::size_t kTgaHeaderBytes = 18;

// The caller must make sure that at + 1 is inside the file; the same holds for the big-endian
// reader.
std::size_t ReadU16Le(std::span<const std::uint8_t> file, std::size_t at)
{
    return std::size_t{file[at]} | (std::size_t{file[at + 1]} << 8);
}

std::size_t ReadU16Be(std::span<const std::uint8_t> file, std::size_t at)
{
    return (std::size_t{file[at]} << 8) | std::size_t{file[at + 1]};
}

CodecStatus TgaTruncated(const char* what)
{
    return CodecStatus::Failure(CodecError::Truncated, std::string("TGA: file ends inside the ") + what);
}

// Walks the packets; each holds one header byte and either one pixel repeated or a run of pixels.
bool RunLengthDataComplete(std::span<const std::uint8_t> file, std::size_t at, std::uint64_t pixels,
                           std::size_t pixelBytes)
{
    std::uint64_t covered = 0;
    while (covered < pixels)
    {
        if (at >= file.size())
        {
            return false;
        }
        const std::uint8_t packet = file[at++];
        // The low seven bits hold the count less one. With 3-byte pixels, 0x83 repeats one pixel 4
        // times and takes 3 more bytes, while 0x03 is followed by 4 pixels in 12 bytes.
        const std::size_t count = (packet & 0x7Fu) + 1u;
        const std::size_t bytes = (packet & 0x80u) != 0 ? pixelBytes : count * pixelBytes;
        if (file.size() - at < bytes)
        {
            return false;
        }
        at += bytes;
        // The last packet may run past the pixel count; that still counts as complete.
        covered += count;
    }
    return true;
}

std::uint64_t ReadU32Be(std::span<const std::uint8_t> file, std::size_t at)
{
    return (ReadU16Be(file, at) << 16) | ReadU16Be(file, at + 2);
}

} // namespace

CodecStatus CheckTgaComplete(std::span<const std::uint8_t> file)
{
    if (file.size() < kTgaHeaderBytes)
    {
        return TgaTruncated("header");
    }
    // Entry count times entry size, with bits rounded up to bytes: 256 entries of 24 bits take 768
    // bytes, and 15-bit entries take 2 bytes each.
    const std::size_t colourMapBytes =
        file[1] != 0 ? ReadU16Le(file, 5) * ((std::size_t{file[7]} + 7) / 8) : 0;
    const std::size_t dataStart = kTgaHeaderBytes + file[0] + colourMapBytes;
    if (file.size() < dataStart)
    {
        return TgaTruncated("image id or colour map");
    }
    const std::uint64_t pixels = std::uint64_t{ReadU16Le(file, 12)} * ReadU16Le(file, 14);
    const std::size_t pixelBytes = (std::size_t{file[16]} + 7) / 8;
    // Must precede the division by pixelBytes below.
    if (pixelBytes == 0)
    {
        return CodecStatus::Failure(CodecError::BadHeader, "TGA: pixels of 0 bits");
    }
    const bool runLength = file[2] >= 8;
    // Dividing the remaining bytes avoids a product of pixels and pixel size that could overflow.
    const bool complete = runLength ? RunLengthDataComplete(file, dataStart, pixels, pixelBytes)
                                    : (file.size() - dataStart) / pixelBytes >= pixels;
    return complete ? CodecStatus::Success() : TgaTruncated("pixel data");
}

CodecStatus CheckPngComplete(std::span<const std::uint8_t> file)
{
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkOverhead = 12; // length, type, CRC
    std::size_t at = kSignatureBytes;
    // Each pass moves on by at least 12 bytes, so the walk ends even when chunk lengths are 0.
    while (at <= file.size() && file.size() - at >= kChunkOverhead)
    {
        const std::uint64_t length = ReadU32Be(file, at);
        // Comparing before adding keeps a huge declared length from pushing the position past the
        // end.
        if (file.size() - at - kChunkOverhead < length)
        {
            break;
        }
        if (file[at + 4] == 'I' && file[at + 5] == 'E' && file[at + 6] == 'N' && file[at + 7] == 'D')
        {
            return CodecStatus::Success();
        }
        at += kChunkOverhead + static_cast<std::size_t>(length);
    }
    return CodecStatus::Failure(CodecError::Truncated, "PNG: file ends before its IEND chunk");
}

} // namespace d3dxtex
