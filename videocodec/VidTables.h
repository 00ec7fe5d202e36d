#pragma once

// The constant and per-stream tables of the decoder: quantisation tables from the quality byte, the
// one-byte coefficient table, the pixel clamp table and the fixed-point BT.601 (studio swing) tables
// of the optional RGBA output.

#include <cstdint>

// Builds the luma and chroma quantisation tables (raster order) from header byte 29: the quality is
// clamped to 1..100, the scale is (100 - q) x 0.02 above 50 and 50 / q otherwise, and each scaled base
// entry is clamped to 1..255 and rounded half away from zero.
void VidBuildQuantTables(std::uint8_t quality, std::uint16_t luma[64], std::uint16_t chroma[64]);

// Entry i = i for i < 128 and i - 256 otherwise.
const std::int16_t* VidSignedByteTable();

// Clamp to 0..255 for inputs -2048..2047, addressed at its centre: VidClampTable()[v].
const std::uint8_t* VidClampTable();

// The colour tables of the RGBA output, 15-bit fixed point. The lanes take the shifted sums
// (-320..703) and give the clamped component already in its byte of the output word.
struct TVidRgbaTables
{
    std::int32_t lumaTerm[256];
    std::int32_t crToRed[256];
    std::int32_t cbToGreen[256];
    std::int32_t crToGreen[256];
    std::int32_t cbToBlue[256];
    std::uint32_t redLane[1024];
    std::uint32_t greenLane[1024];
    std::uint32_t blueLane[1024];
};
inline constexpr int kRgbaLaneBias = 320;

// Order 0: red in the lowest byte (bytes R, G, B, A in memory); 1 swaps red and blue.
void VidBuildRgbaTables(TVidRgbaTables& tables, int order);
// The decoder's tables (order 0), built once per process.
const TVidRgbaTables& VidRgbaTables();
