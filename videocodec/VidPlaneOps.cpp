/*
 * Works on pixel planes whose rows are packed without padding, so a plane can be handled either as
 * one run of bytes or row by row through VidPlaneRow. One group of functions creates, wraps,
 * copies and edits planes, and another converts between RGB and YCbCr in fixed point, with
 * separate or interleaved planes. The last smooths a plane using a weight table built on first
 * use. Most functions trust the caller to pass planes with storage and matching sizes;
 * VidPlaneCopy and VidPlaneSubsample allocate their destination themselves.
 */
#include "videocodec/VidPlaneOps.h"

#include "videocodec/VidDecoderState.h"
#include "videocodec/VidMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
std::size_t Pitch(const TVidPlane* p)
{
    // Widened before multiplying so that size products built on it are computed in size_t.
    return std::size_t{p->nWidth} * p->nBytesPerPixel;
}

std::uint8_t Clamp255(std::int32_t v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Full-range JFIF in 16-bit fixed point.
constexpr std::int32_t kHalf = 1 << 15;
// The three weights sum to exactly 65536, so white stays 255.
constexpr std::int32_t kYR = 19595, kYG = 38470, kYB = 7471;                      // 0.299, 0.587, 0.114
// These sum to 0, as do the Cr weights, so any grey gives exactly 128.
constexpr std::int32_t kCbR = -11056, kCbG = -21712, kCbB = 32768;                // -0.1687, -0.3313, 0.5
constexpr std::int32_t kCrR = 32768, kCrG = -27440, kCrB = -5328;                 // 0.5, -0.4187, -0.0813
constexpr std::int32_t kRCr = 91881, kGCb = -22554, kGCr = -46802, kBCb = 116130; // 1.402 ... 1.772

// Adding half before the shift rounds to nearest. Pure red (255, 0, 0) gives 76, 85 and 256, and
// the clamp brings the last to 255.
void ToYCbCr(const std::uint8_t* p, std::uint8_t& y, std::uint8_t& cb, std::uint8_t& cr)
{
    y = Clamp255((kYR * p[0] + kYG * p[1] + kYB * p[2] + kHalf) >> 16);
    cb = Clamp255(((kCbR * p[0] + kCbG * p[1] + kCbB * p[2] + kHalf) >> 16) + 128);
    cr = Clamp255(((kCrR * p[0] + kCrG * p[1] + kCrB * p[2] + kHalf) >> 16) + 128);
}

// The reverse is close but not exact: 76, 85, 255 gives (254, 0, 0), with green and blue at 0
// after rounding.
void ToRgb(std::int32_t y, std::int32_t cb, std::int32_t cr, std::uint8_t* p)
{
    cb -= 128;
    cr -= 128;
    p[0] = Clamp255(y + ((kRCr * cr + kHalf) >> 16));
    p[1] = Clamp255(y + ((kGCb * cb + kGCr * cr + kHalf) >> 16));
    p[2] = Clamp255(y + ((kBCb * cb + kHalf) >> 16));
}

std::uint32_t ChromaRowOf(std::uint32_t y, int chroma)
{
    return chroma == kVidChroma420 ? y / 2 : y;
}

// 31 strengths x 8 positions x 256 differences of 32-bit weights: 262,144 bytes.
struct TDeblockTable
{
    std::vector<std::uint32_t> weights;
    TDeblockTable() : weights(32 * 8 * 256)
    {
        // Strength 0 keeps its zero weights; computing it would divide 0 by 0 at difference 0.
        for (int k = 1; k < 32; ++k)
            for (int position = 0; position < 8; ++position)
            {
                // Positions 0 and 7 touch the edges of an 8-pixel block and are smoothed most,
                // their neighbours less and the interior least.
                const int factor = position == 0 || position == 7   ? 9
                                   : position == 1 || position == 6 ? 5
                                                                    : 1;
                const std::uint64_t s = static_cast<std::uint64_t>(factor) * k * k;
                for (int d = 0; d < 256; ++d)
                    weights[(k * 8 + position) * 256 + d] =
                        static_cast<std::uint32_t>(s * 65536 / (s + static_cast<std::uint64_t>(d) * d));
            }
    }
};

const TDeblockTable& DeblockTable()
{
    // Built once on first use; initialisation of a local static is thread-safe.
    static const TDeblockTable table;
    return table;
}
} // namespace

int VidPlaneCreate(TVidPlane* plane, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel)
{
    return VidAllocPlane(plane, width, height, bytesPerPixel);
}

// Copies nothing: the plane points at the caller's bytes, which must stay alive and have packed
// rows. Width and height are narrowed to 16 bits and the pixel size to 8.
void VidPlaneWrap(TVidPlane* plane, std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                  std::uint32_t bytesPerPixel)
{
    *plane = TVidPlane{data, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                       static_cast<std::uint8_t>(bytesPerPixel), 0};
}

void VidPlaneRelease(TVidPlane* plane)
{
    VidFreePlane(plane);
}

void VidPlaneFill(TVidPlane* plane, std::uint8_t value)
{
    std::memset(plane->pData, value, Pitch(plane) * plane->nHeight);
}

// The pattern is written in the machine's byte order, so on a little-endian system its lowest byte
// becomes byte 0 of each pixel. Planes without 4 bytes per pixel are left alone.
void VidPlaneFill32(TVidPlane* plane, std::uint32_t pattern)
{
    if (plane->nBytesPerPixel != 4)
        return;
    const std::size_t count = std::size_t{plane->nWidth} * plane->nHeight;
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(plane->pData + i * 4, &pattern, 4);
}

// Reuses the destination's storage when the shape matches. Otherwise the old storage is freed
// first, so after a failure the previous picture is gone.
int VidPlaneCopy(TVidPlane* to, const TVidPlane* from)
{
    if (to->nWidth != from->nWidth || to->nHeight != from->nHeight ||
        to->nBytesPerPixel != from->nBytesPerPixel || !to->pData)
    {
        VidFreePlane(to);
        if (!VidAllocPlane(to, from->nWidth, from->nHeight, from->nBytesPerPixel))
            return 0;
    }
    std::memcpy(to->pData, from->pData, Pitch(from) * from->nHeight);
    return 1;
}

// Reads a full plane, so bytes must hold width x height x bytes per pixel.
void VidPlaneCopyFrom(TVidPlane* plane, const std::uint8_t* bytes)
{
    std::memcpy(plane->pData, bytes, Pitch(plane) * plane->nHeight);
}

void VidPlaneCopyRect(TVidPlane* to, int dx, int dy, const TVidPlane* from, int sx, int sy, int w, int h)
{
    if (to->nBytesPerPixel != from->nBytesPerPixel)
        return;
    const int bpp = from->nBytesPerPixel;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const int fx = sx + col, fy = sy + row, tx = dx + col, ty = dy + row;
            // Clipping is per pixel against both planes, which keeps the rest in register: with sx
            // = -2 and w = 5, the first two columns are skipped and source columns 0 to 2 land at
            // dx + 2 to dx + 4.
            if (fx < 0 || fy < 0 || fx >= from->nWidth || fy >= from->nHeight || tx < 0 || ty < 0 ||
                tx >= to->nWidth || ty >= to->nHeight)
                continue;
            std::memcpy(
                to->pData + static_cast<std::size_t>(ty) * Pitch(to) + static_cast<std::size_t>(tx) * bpp,
                from->pData + static_cast<std::size_t>(fy) * Pitch(from) + static_cast<std::size_t>(fx) * bpp,
                static_cast<std::size_t>(bpp));
        }
}

void VidPlaneFlipVertical(TVidPlane* plane)
{
    const std::size_t pitch = Pitch(plane);
    std::vector<std::uint8_t> row(pitch);
    // Stops at half the height, since going on would swap the rows back; the middle row of an odd
    // height stays put.
    for (std::uint32_t y = 0; y < plane->nHeight / 2u; ++y)
    {
        std::uint8_t* a = VidPlaneRow(plane, y);
        std::uint8_t* b = VidPlaneRow(plane, plane->nHeight - 1u - y);
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}

std::uint8_t VidPlaneGetByte(const TVidPlane* plane, std::uint32_t x, std::uint32_t y, std::uint32_t byte)
{
    return VidPlaneRow(plane, y)[x * plane->nBytesPerPixel + byte];
}

void VidPlaneSetByte(TVidPlane* plane, std::uint32_t x, std::uint32_t y, std::uint32_t byte,
                     std::uint8_t value)
{
    VidPlaneRow(plane, y)[x * plane->nBytesPerPixel + byte] = value;
}

// The row is not range-checked, and even a const plane yields a writable pointer.
std::uint8_t* VidPlaneRow(const TVidPlane* plane, std::uint32_t y)
{
    return plane->pData + y * Pitch(plane);
}

// The source must have 4 bytes per pixel and alpha one byte for each pixel. Packed rows let a
// single index walk both planes.
void VidPlaneExtractAlpha(const TVidPlane* rgba, TVidPlane* alpha)
{
    const std::size_t count = std::size_t{rgba->nWidth} * rgba->nHeight;
    for (std::size_t i = 0; i < count; ++i)
        alpha->pData[i] = rgba->pData[i * 4 + 3];
}

void VidPlaneInsertAlpha(TVidPlane* rgba, const TVidPlane* alpha)
{
    const std::size_t count = std::size_t{rgba->nWidth} * rgba->nHeight;
    for (std::size_t i = 0; i < count; ++i)
        rgba->pData[i * 4 + 3] = alpha->pData[i];
}

int VidPlaneSubsample(const TVidPlane* in, TVidPlane* out, int chroma)
{
    const std::uint32_t width = in->nWidth / 2u;
    const std::uint32_t height = chroma == kVidChroma420 ? in->nHeight / 2u : in->nHeight;
    const std::uint32_t step = chroma == kVidChroma420 ? 2 : 1;
    if (in->nBytesPerPixel != 4 || !VidAllocPlane(out, width, height, 4))
        return 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            std::memcpy(VidPlaneRow(out, y) + x * 4, VidPlaneRow(in, y * step + step - 1) + (x * 2 + 1) * 4,
                        4);
    return 1;
}

void VidRgbToYCbCr(const TVidPlane* rgb, TVidPlane* y, TVidPlane* cb, TVidPlane* cr, int chroma)
{
    const std::uint32_t bpp = rgb->nBytesPerPixel;
    for (std::uint32_t row = 0; row < rgb->nHeight; ++row)
        for (std::uint32_t x = 0; x < rgb->nWidth; ++x)
        {
            std::uint8_t luma = 0, b = 0, r = 0;
            ToYCbCr(VidPlaneRow(rgb, row) + x * bpp, luma, b, r);
            VidPlaneRow(y, row)[x] = luma;
            // Each group's chroma is that of its last pixel.
            const bool lastInGroup = (x & 1) == 1 && (chroma != kVidChroma420 || (row & 1) == 1);
            // Only cb's size is tested, so cr must have the same dimensions.
            if (lastInGroup && x / 2 < cb->nWidth && ChromaRowOf(row, chroma) < cb->nHeight)
            {
                VidPlaneRow(cb, ChromaRowOf(row, chroma))[x / 2] = b;
                VidPlaneRow(cr, ChromaRowOf(row, chroma))[x / 2] = r;
            }
        }
}

// Chroma is kept for each pixel, so no format is passed. Both outputs hold two bytes per pixel:
// luma with alpha, and Cb with Cr.
void VidRgbToYCbCrInterleaved(const TVidPlane* rgb, TVidPlane* yAlpha, TVidPlane* cbCr)
{
    const std::uint32_t bpp = rgb->nBytesPerPixel;
    for (std::uint32_t row = 0; row < rgb->nHeight; ++row)
        for (std::uint32_t x = 0; x < rgb->nWidth; ++x)
        {
            const std::uint8_t* p = VidPlaneRow(rgb, row) + x * bpp;
            std::uint8_t* ya = VidPlaneRow(yAlpha, row) + x * 2;
            std::uint8_t* bc = VidPlaneRow(cbCr, row) + x * 2;
            ToYCbCr(p, ya[0], bc[0], bc[1]);
            // Sources without a fourth byte become opaque.
            ya[1] = bpp == 4 ? p[3] : 255;
        }
}

void VidYCbCrToRgb(const TVidPlane* y, const TVidPlane* cb, const TVidPlane* cr, const TVidPlane* alpha,
                   TVidPlane* rgb, int chroma)
{
    const std::uint32_t bpp = rgb->nBytesPerPixel;
    for (std::uint32_t row = 0; row < rgb->nHeight; ++row)
        for (std::uint32_t x = 0; x < rgb->nWidth; ++x)
        {
            // Chroma is repeated, not interpolated. The limit covers odd sizes: with 5 pixels and
            // 2 chroma columns, x = 4 would ask for column 2 and uses 1. The chroma planes need at
            // least one sample, or the subtraction wraps.
            const std::uint32_t cx = std::min<std::uint32_t>(x / 2, cb->nWidth - 1u);
            const std::uint32_t cy = std::min<std::uint32_t>(ChromaRowOf(row, chroma), cb->nHeight - 1u);
            std::uint8_t* p = VidPlaneRow(rgb, row) + x * bpp;
            ToRgb(VidPlaneRow(y, row)[x], VidPlaneRow(cb, cy)[cx], VidPlaneRow(cr, cy)[cx], p);
            // Without an alpha plane a 4-byte output is opaque; a 3-byte output has no alpha to
            // write.
            if (bpp == 4)
                p[3] = alpha ? VidPlaneRow(alpha, row)[x] : 255;
        }
}

void VidYCbCrInterleavedToRgb(const TVidPlane* yAlpha, const TVidPlane* cbCr, TVidPlane* rgb)
{
    const std::uint32_t bpp = rgb->nBytesPerPixel;
    for (std::uint32_t row = 0; row < rgb->nHeight; ++row)
        for (std::uint32_t x = 0; x < rgb->nWidth; ++x)
        {
            const std::uint8_t* ya = VidPlaneRow(yAlpha, row) + x * 2;
            const std::uint8_t* bc = VidPlaneRow(cbCr, row) + x * 2;
            std::uint8_t* p = VidPlaneRow(rgb, row) + x * bpp;
            ToRgb(ya[0], bc[0], bc[1], p);
            if (bpp == 4)
                p[3] = ya[1];
        }
}

// The sign of the difference does not matter and positions repeat every 8. A strength outside 1 to
// 31 gives 0, meaning no smoothing.
std::uint32_t VidDeblockWeight(int strength, int position, int difference)
{
    if (strength < 1 || strength > 31)
        return 0;
    return DeblockTable()
        .weights[(strength * 8 + (position & 7)) * 256 + std::min(std::abs(difference), 255)];
}

void VidDeblock(TVidPlane* plane, int strength, int channels)
{
    if (strength < 1 || strength > 31 || plane->nWidth < 3 || plane->nHeight < 3)
        return;
    const std::uint32_t bpp = plane->nBytesPerPixel;
    // A one-byte plane has a single channel. Wider pixels have their first one or two channels
    // filtered, and the remaining bytes stay as they are.
    const int count = bpp == 1 ? 1 : std::clamp(channels, 1, 2);
    // The filter reads from this copy, so pixels already smoothed do not feed into their
    // neighbours and the result does not depend on scan order.
    const std::vector<std::uint8_t> source(plane->pData, plane->pData + Pitch(plane) * plane->nHeight);
    const std::size_t pitch = Pitch(plane);
    for (int c = 0; c < count; ++c)
        for (std::uint32_t y = 1; y + 1 < plane->nHeight; ++y)
            for (std::uint32_t x = 1; x + 1 < plane->nWidth; ++x)
            {
                const std::size_t at = y * pitch + x * bpp + static_cast<std::size_t>(c);
                const std::int64_t p = source[at];
                const std::int64_t neighbours[4] = {source[at - bpp], source[at + bpp], source[at - pitch],
                                                    source[at + pitch]};
                // Same order as the neighbours: left and right are weighted by the column within
                // the 8-pixel block, above and below by the row.
                const int positions[4] = {static_cast<int>(x % 8), static_cast<int>(x % 8),
                                          static_cast<int>(y % 8), static_cast<int>(y % 8)};
                std::int64_t total = 0, sum = 0;
                for (int n = 0; n < 4; ++n)
                {
                    const std::int64_t w =
                        VidDeblockWeight(strength, positions[n], static_cast<int>(neighbours[n] - p));
                    total += w;
                    sum += w * neighbours[n];
                }
                // Four weights of at most 65536 sum to at most 1 << 18, so the centre's share is
                // not negative and the result stays within the input range. With a centre of 100,
                // four neighbours of 112 and weights of 32768, each side counts half and the
                // result is 106.
                plane->pData[at] = static_cast<std::uint8_t>((((1 << 18) - total) * p + sum) >> 18);
            }
}
