#pragma once

// The byte layout of a ".zvd" stream and the constants both the reader and the writer follow. All
// multi-byte fields are little-endian.

#include <cstdint>

namespace zvd
{
inline constexpr std::uint32_t kHeaderSize = 48;
inline constexpr char kMagic[3] = {'Z', 'V', 'D'};
// The signature text the writer stores in bytes 0..15; readers look at the first three only.
inline constexpr char kSignature[17] = "ZVD0004000000003";

// Header field offsets.
inline constexpr std::uint32_t kFrameCountOffset = 16;
inline constexpr std::uint32_t kWidthOffset = 20;
inline constexpr std::uint32_t kHeightOffset = 22;
inline constexpr std::uint32_t kFpsOffset = 24;
inline constexpr std::uint32_t kSizeFactorOffset = 28;
inline constexpr std::uint32_t kQualityOffset = 29;
inline constexpr std::uint32_t kAlphaOffset = 30;
inline constexpr std::uint32_t kInfoByteOffset = 31;
inline constexpr std::uint32_t kAudioBitsOffset = 32;
inline constexpr std::uint32_t kInfoWordOffset = 34;
inline constexpr std::uint32_t kAudioPresentOffset = 36;
inline constexpr std::uint32_t kAudioCodingOffset = 40;
inline constexpr std::uint32_t kInterOffset = 42;
inline constexpr std::uint32_t kStreamLengthOffset = 44;

// Frame index entries.
inline constexpr std::uint32_t kKeyFrameBit = 0x80000000u;
inline constexpr std::uint32_t kAudioBit = 0x40000000u;
inline constexpr std::uint32_t kOffsetMask = 0x3FFFFFFFu;

// Audio codings of header byte 40.
inline constexpr std::uint8_t kAudioPcm = 1;
inline constexpr std::uint8_t kAudioMuLaw = 2;
inline constexpr std::uint8_t kAudioAdpcm = 3;

// Limits a reader checks and a writer keeps.
inline constexpr std::uint32_t kMaxUserEntries = 4;
inline constexpr std::uint32_t kUserEntrySize = 8;
inline constexpr std::uint32_t kMaxDecodedAudio = 65535;
inline constexpr std::uint32_t kMaxInflatedAudio = 65536;
inline constexpr std::uint32_t kMaxLumaBlocks = 65535;
inline constexpr std::uint32_t kFallbackChunk = 32768;
inline constexpr std::uint32_t kBlockValues = 64;
// Frame rates a reader accepts: NaN, zero, negative and absurd rates would make every time
// conversion meaningless.
inline constexpr float kMinFramesPerSecond = 0.01f;
inline constexpr float kMaxFramesPerSecond = 1000.0f;

// Zigzag position k -> raster index (row x 8 + column).
inline constexpr std::uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Base quantisation tables in raster order: luma (also alpha) and chroma.
// clang-format off
inline constexpr std::uint16_t kBaseLumaTable[64] = {
    16, 11, 13, 16, 20, 29, 44, 73,
    11, 12, 13, 16, 21, 30, 46, 76,
    13, 13, 15, 18, 24, 34, 52, 85,
    16, 16, 18, 22, 29, 41, 63, 103,
    20, 21, 24, 29, 38, 54, 82, 135,
    29, 30, 34, 41, 54, 76, 116, 192,
    44, 46, 52, 63, 82, 116, 177, 293,
    73, 76, 85, 103, 135, 192, 293, 484};
inline constexpr std::uint16_t kBaseChromaTable[64] = {
    17, 18, 25, 43, 92, 245, 813, 3358,
    18, 20, 28, 48, 102, 273, 907, 3745,
    25, 28, 38, 66, 142, 379, 1258, 5195,
    43, 48, 66, 114, 245, 654, 2170, 8965,
    92, 102, 142, 245, 525, 1403, 4658, 12725,
    245, 273, 379, 654, 1403, 3745, 12436, 12725,
    813, 907, 1258, 2170, 4658, 12436, 12725, 12725,
    3358, 3745, 5195, 8965, 12725, 12725, 12725, 12725};
// clang-format on

// Plane geometry shared by reader and writer.
struct TPlaneGeometry
{
    std::uint32_t lumaWidth = 0;
    std::uint32_t lumaHeight = 0;
    std::uint32_t chromaWidth = 0;
    std::uint32_t chromaHeight = 0;
    std::uint32_t lumaBlocks = 0;
    std::uint32_t chromaBlocks = 0;
};

inline TPlaneGeometry GeometryOf(std::uint32_t width, std::uint32_t height)
{
    TPlaneGeometry g;
    g.lumaWidth = width;
    g.lumaHeight = height;
    g.chromaWidth = width / 2;
    g.chromaHeight = height / 2;
    g.lumaBlocks = (g.chromaWidth * g.chromaHeight) / 16;
    g.chromaBlocks = (g.chromaWidth * g.chromaHeight) / 64;
    return g;
}

// Bytes of a bitmap of `bits` bits (each bitmap starts on a byte boundary).
inline constexpr std::uint32_t BitmapBytes(std::uint32_t bits)
{
    return (bits + 7) / 8;
}

inline std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace zvd
