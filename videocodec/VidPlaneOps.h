#pragma once

// Image-plane utilities over TVidPlane (rows packed, pitch = width x bytes per pixel): creation and
// copies, pixel access, alpha moves, chroma subsampling, the full-range JFIF colour conversions and
// the deblocking filter. The stream writer does not use the full-range conversions: streams carry
// studio-swing colour (VidRgbaToStudioPlanes).

#include "videocodec/VidDecoder.h"

#include <cstdint>

inline constexpr int kVidChroma420 = 420;
inline constexpr int kVidChroma422 = 422;

// A zero-filled plane that owns its memory; 0 when memory runs out.
int VidPlaneCreate(TVidPlane* plane, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel);
// Wraps memory the plane does not own.
void VidPlaneWrap(TVidPlane* plane, std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                  std::uint32_t bytesPerPixel);
void VidPlaneRelease(TVidPlane* plane);
void VidPlaneFill(TVidPlane* plane, std::uint8_t value);
// Every 4-byte pixel set to the pattern (little-endian bytes); 4-byte planes only.
void VidPlaneFill32(TVidPlane* plane, std::uint32_t pattern);
// Makes `to` a copy of `from`, reallocating it when the size differs; 0 when memory runs out.
int VidPlaneCopy(TVidPlane* to, const TVidPlane* from);
// Copies pitch x height bytes from raw memory.
void VidPlaneCopyFrom(TVidPlane* plane, const std::uint8_t* bytes);
// Copies the w x h rectangle at (sx, sy) of `from` to (dx, dy) of `to` (same bytes per pixel); parts
// outside either plane are skipped, leaving those pixels of `to` as they were.
void VidPlaneCopyRect(TVidPlane* to, int dx, int dy, const TVidPlane* from, int sx, int sy, int w, int h);
void VidPlaneFlipVertical(TVidPlane* plane);
std::uint8_t VidPlaneGetByte(const TVidPlane* plane, std::uint32_t x, std::uint32_t y, std::uint32_t byte);
void VidPlaneSetByte(TVidPlane* plane, std::uint32_t x, std::uint32_t y, std::uint32_t byte,
                     std::uint8_t value);
std::uint8_t* VidPlaneRow(const TVidPlane* plane, std::uint32_t y);
// The alpha byte (byte 3) of a 4-byte plane into a 1-byte plane of the same size, and back.
void VidPlaneExtractAlpha(const TVidPlane* rgba, TVidPlane* alpha);
void VidPlaneInsertAlpha(TVidPlane* rgba, const TVidPlane* alpha);
// A 4-byte plane subsampled into `out` (half width, and half height for 420): each group's last pixel.
int VidPlaneSubsample(const TVidPlane* in, TVidPlane* out, int chroma);

// Full-range JFIF colour (16-bit fixed point). RGB planes are 3 or 4 bytes per pixel (R, G, B first).
// Planar: Y full size, Cb and Cr by the chroma layout, each group's chroma from its last pixel.
void VidRgbToYCbCr(const TVidPlane* rgb, TVidPlane* y, TVidPlane* cb, TVidPlane* cr, int chroma);
// Interleaved: a 2-byte plane of Y and alpha (255 without alpha), and one of Cb and Cr per pixel.
void VidRgbToYCbCrInterleaved(const TVidPlane* rgb, TVidPlane* yAlpha, TVidPlane* cbCr);
// Back to RGB (3 bytes) or RGBA (4 bytes, alpha from the plane, 255 without one).
void VidYCbCrToRgb(const TVidPlane* y, const TVidPlane* cb, const TVidPlane* cr, const TVidPlane* alpha,
                   TVidPlane* rgb, int chroma);
void VidYCbCrInterleavedToRgb(const TVidPlane* yAlpha, const TVidPlane* cbCr, TVidPlane* rgb);

// Smooths block edges of a 1-byte plane, or of one or both channels of a 2-byte interleaved plane, at
// strength 1..31 (0 does nothing): each interior pixel becomes its weighted mean with its four
// neighbours, the weights falling with the squared difference and strongest at block edges.
void VidDeblock(TVidPlane* plane, int strength, int channels);
// The filter's weight for a neighbour: strength, position in the 8-pixel run, difference.
std::uint32_t VidDeblockWeight(int strength, int position, int difference);
