/*
 * Converts colours and depth values into the bytes of a pixel and moves such pixels around in
 * memory. A colour is split into four 8-bit channels, which the packer for its format family
 * rescales and stores; the resulting pixel and its byte count suit the rectangle fill. The fill,
 * copy and stretch routines know nothing of formats, only pixel sizes and pitches, and leave
 * bounds checking to the caller. The functions share no state, so they can be called in any order.
 */
#include "platform/d3d9/core/ImageOps.h"

#include "platform/d3d9/D3D9Enums.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace d3d9core
{
namespace
{
// Channel values from 0 to 255, held as DWORD so that the shifts and multiplications below stay in
// unsigned 32-bit arithmetic.
struct Channels
{
    DWORD a, r, g, b;
};

Channels Split(D3DCOLOR colour)
{
    return {(colour >> 24) & 0xFFu, (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu};
}

float Unit(DWORD channel)
{
    return static_cast<float>(channel) / 255.0f;
}

// Rescales 0..255 to 0..2^bits - 1, rounded to nearest by adding 127 before dividing by 255. For 5
// bits, 128 gives (128 * 31 + 127) / 255 = 16 and 255 gives 31; for 1 bit, 127 gives 0 and 128
// gives 1.
DWORD Bits(DWORD channel, UINT bits)
{
    return (channel * ((1u << bits) - 1u) + 127u) / 255u;
}

// Copies with memcpy because the pixel pointer is a plain byte buffer with no promised alignment
// for T.
template <typename T> void Store(BYTE* pixel, UINT& bytes, const T* values, UINT count)
{
    std::memcpy(pixel, values, sizeof(T) * count);
    bytes = static_cast<UINT>(sizeof(T) * count);
}

bool PackHalfFloats(D3DFORMAT format, const Channels& c, BYTE* pixel, UINT& bytes)
{
    const WORD rgba[4] = {FloatToHalf(Unit(c.r)), FloatToHalf(Unit(c.g)), FloatToHalf(Unit(c.b)),
                          FloatToHalf(Unit(c.a))};
    // The array is in red, green, blue, alpha order, so narrower formats simply take its first one
    // or two entries.
    UINT count = format == D3DFMT_R16F ? 1 : format == D3DFMT_G16R16F ? 2 : 4;
    Store(pixel, bytes, rgba, count);
    return true;
}

bool PackFloats(D3DFORMAT format, const Channels& c, BYTE* pixel, UINT& bytes)
{
    const float rgba[4] = {Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a)};
    UINT count = format == D3DFMT_R32F ? 1 : format == D3DFMT_G32R32F ? 2 : 4;
    Store(pixel, bytes, rgba, count);
    return true;
}

bool PackUnorm16(D3DFORMAT format, const Channels& c, BYTE* pixel, UINT& bytes)
{
    // Multiplying by 257 repeats the byte in both halves of the word, so 0x80 becomes 0x8080 and
    // 255 becomes exactly 65535.
    const WORD rgba[4] = {static_cast<WORD>(c.r * 257u), static_cast<WORD>(c.g * 257u),
                          static_cast<WORD>(c.b * 257u), static_cast<WORD>(c.a * 257u)};
    Store(pixel, bytes, rgba, format == D3DFMT_G16R16 ? 2u : 4u);
    return true;
}

// Builds formats whose channels share one 16-bit or 32-bit word. An unknown format returns false
// before anything is stored, which lets PackColour go on to PackBytes.
bool PackPacked(D3DFORMAT format, const Channels& c, BYTE* pixel, UINT& bytes)
{
    DWORD value32 = 0;
    WORD value16 = 0;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        value32 = (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
        Store(pixel, bytes, &value32, 1);
        return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        value32 = (c.a << 24) | (c.b << 16) | (c.g << 8) | c.r;
        Store(pixel, bytes, &value32, 1);
        return true;
    case D3DFMT_A2B10G10R10:
        value32 = (Bits(c.a, 2) << 30) | (Bits(c.b, 10) << 20) | (Bits(c.g, 10) << 10) | Bits(c.r, 10);
        Store(pixel, bytes, &value32, 1);
        return true;
    case D3DFMT_R5G6B5:
        value16 = static_cast<WORD>((Bits(c.r, 5) << 11) | (Bits(c.g, 6) << 5) | Bits(c.b, 5));
        Store(pixel, bytes, &value16, 1);
        return true;
    // The format without alpha shares this layout, so its unused top bit still receives the
    // rounded alpha.
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        value16 = static_cast<WORD>((Bits(c.a, 1) << 15) | (Bits(c.r, 5) << 10) | (Bits(c.g, 5) << 5) |
                                    Bits(c.b, 5));
        Store(pixel, bytes, &value16, 1);
        return true;
    case D3DFMT_A4R4G4B4:
        value16 = static_cast<WORD>((Bits(c.a, 4) << 12) | (Bits(c.r, 4) << 8) | (Bits(c.g, 4) << 4) |
                                    Bits(c.b, 4));
        Store(pixel, bytes, &value16, 1);
        return true;
    default:
        return false;
    }
}

bool PackBytes(D3DFORMAT format, const Channels& c, BYTE* pixel, UINT& bytes)
{
    switch (format)
    {
    case D3DFMT_A8:
        pixel[0] = static_cast<BYTE>(c.a);
        bytes = 1;
        return true;
    case D3DFMT_L8:
        // Luminance is taken from the red channel alone; green and blue are ignored.
        pixel[0] = static_cast<BYTE>(c.r);
        bytes = 1;
        return true;
    case D3DFMT_A8L8:
        pixel[0] = static_cast<BYTE>(c.r);
        pixel[1] = static_cast<BYTE>(c.a);
        bytes = 2;
        return true;
    default:
        return false;
    }
}
} // namespace

bool PackColour(D3DFORMAT format, D3DCOLOR colour, BYTE* pixel, UINT& bytes)
{
    const Channels c = Split(colour);
    switch (format)
    {
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
        return PackHalfFloats(format, c, pixel, bytes);
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
        return PackFloats(format, c, pixel, bytes);
    case D3DFMT_G16R16:
    case D3DFMT_A16B16G16R16:
        return PackUnorm16(format, c, pixel, bytes);
    default:
        // PackBytes runs only if PackPacked did not recognise the format. When both refuse, pixel
        // and bytes are left untouched.
        return PackPacked(format, c, pixel, bytes) || PackBytes(format, c, pixel, bytes);
    }
}

// Updates the pixel in place: it must already hold the old value, since the parts not named in
// clearFlags are read from it and stored again.
void PackDepthStencil(D3DFORMAT format, DWORD clearFlags, float z, DWORD stencil, BYTE* pixel)
{
    const float clamped = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
    if (format == D3DFMT_D16)
    {
        if (clearFlags & D3DCLEAR_ZBUFFER)
        {
            WORD depth = static_cast<WORD>(clamped * 65535.0f + 0.5f);
            std::memcpy(pixel, &depth, 2);
        }
        // A D16 pixel is only two bytes long, so it must leave before the four-byte read and write
        // below.
        return;
    }
    DWORD value;
    std::memcpy(&value, pixel, 4);
    if (format == D3DFMT_D32)
    {
        // Needs double: 4294967295 has no exact float, and the nearest one, 2^32, would not fit a
        // DWORD when z is 1.
        if (clearFlags & D3DCLEAR_ZBUFFER)
            value = static_cast<DWORD>(static_cast<double>(clamped) * 4294967295.0 + 0.5);
    }
    else
    {
        if (clearFlags & D3DCLEAR_ZBUFFER)
            value = (value & 0xFFu) | (static_cast<DWORD>(clamped * 16777215.0f + 0.5f) << 8);
        // The stencil is the low byte; for D24X8 a stencil request leaves that byte as it was.
        if ((clearFlags & D3DCLEAR_STENCIL) && format == D3DFMT_D24S8)
            value = (value & ~0xFFu) | (stencil & 0xFFu);
    }
    std::memcpy(pixel, &value, 4);
}

// A clear is most of what a device without a screen does in a frame: rows are filled as blocks (one
// byte value by memset, otherwise the first row is built by doubling and copied to the others) rather
// than a copy call per pixel.
void FillPixels(BYTE* base, UINT pitch, UINT pixelBytes, LONG left, LONG top, LONG right, LONG bottom,
                const BYTE* pixel)
{
    // An empty or inverted rectangle draws nothing, and the check keeps right - left positive
    // before it becomes a size_t.
    if (left >= right || top >= bottom || pixelBytes == 0)
        return;
    const size_t rowBytes = static_cast<size_t>(right - left) * pixelBytes;
    const auto rowAt = [&](LONG y)
    { return base + static_cast<size_t>(y) * pitch + static_cast<size_t>(left) * pixelBytes; };
    if (std::all_of(pixel, pixel + pixelBytes, [pixel](BYTE b) { return b == pixel[0]; }))
    {
        for (LONG y = top; y < bottom; ++y)
            std::memset(rowAt(y), pixel[0], rowBytes);
        return;
    }
    BYTE* first = rowAt(top);
    std::memcpy(first, pixel, pixelBytes);
    // Each pass copies what is already filled, capped by what remains, so source and target never
    // overlap. A row of five 4-byte pixels grows from 4 to 8 to 16 to 20 bytes.
    for (size_t done = pixelBytes; done < rowBytes;)
    {
        const size_t more = std::min(done, rowBytes - done);
        std::memcpy(first + done, first, more);
        done += more;
    }
    for (LONG y = top + 1; y < bottom; ++y)
        std::memcpy(rowAt(y), first, rowBytes);
}

void CopyRows(const BYTE* source, UINT sourcePitch, BYTE* destination, UINT destinationPitch, UINT rowBytes,
              UINT rows)
{
    // memmove lets the source and destination bytes of a row overlap; rows are copied from first
    // to last.
    for (UINT y = 0; y < rows; ++y)
        std::memmove(destination + static_cast<size_t>(y) * destinationPitch,
                     source + static_cast<size_t>(y) * sourcePitch, rowBytes);
}

// Each destination index maps to (2 * i + 1) * source / (2 * destination), in integers. Doubling 2
// pixels to 4 reads 0, 0, 1, 1; halving 4 to 2 reads 1 and 3. The result stays below the source
// size, and an empty destination skips the loops, so there is no division by zero.
void StretchPixels(const BYTE* source, UINT sourcePitch, const RECT& sourceRect, BYTE* destination,
                   UINT destinationPitch, const RECT& destinationRect, UINT pixelBytes)
{
    const LONG sourceWidth = sourceRect.right - sourceRect.left;
    const LONG sourceHeight = sourceRect.bottom - sourceRect.top;
    const LONG width = destinationRect.right - destinationRect.left;
    const LONG height = destinationRect.bottom - destinationRect.top;
    for (LONG y = 0; y < height; ++y)
    {
        // Sample at the destination pixel's centre, as a point filter does.
        const LONG sy = sourceRect.top + static_cast<LONG>((2 * y + 1) * sourceHeight / (2 * height));
        for (LONG x = 0; x < width; ++x)
        {
            const LONG sx = sourceRect.left + static_cast<LONG>((2 * x + 1) * sourceWidth / (2 * width));
            std::memcpy(destination + static_cast<size_t>(destinationRect.top + y) * destinationPitch +
                            static_cast<size_t>(destinationRect.left + x) * pixelBytes,
                        source + static_cast<size_t>(sy) * sourcePitch + static_cast<size_t>(sx) * pixelBytes,
                        pixelBytes);
        }
    }
}

WORD FloatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps a zero mantissa; a NaN becomes a quiet NaN with its sign kept and its payload
    // dropped.
    if (exponent == 0xFFu)
        return static_cast<WORD>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    // Swaps the float exponent bias of 127 for the half bias of 15, so 1.0 gives 15 and packs to
    // 0x3C00.
    const int halfExponent = static_cast<int>(exponent) - 127 + 15;
    if (halfExponent >= 31)
        return static_cast<WORD>(sign | 0x7C00u);
    if (halfExponent <= 0)
    {
        // Below 2^-25 even rounding up cannot reach the smallest half, 2^-24, so only a signed
        // zero remains.
        if (halfExponent < -10)
            return static_cast<WORD>(sign);
        // A subnormal half has no implicit leading one, so it is made explicit and shifted into
        // place. For 2^-24, halfExponent is -9, the shift is 23 and the result is 1.
        mantissa |= 0x800000u;
        const int shift = 14 - halfExponent;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1);
        // Rounds up above the halfway point, and on a tie only when the kept value is odd. Exactly
        // 2^-25 is a tie with half = 0 and so becomes zero.
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<WORD>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(halfExponent) << 10) | (mantissa >> 13);
    const std::uint32_t rest = mantissa & 0x1FFFu;
    // For 65520 the kept bits are 0x7BFF with a tie left over; being odd, they round up to 0x7C00,
    // infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half; // may carry into the exponent, which rounds up to the next power of two or to infinity
    return static_cast<WORD>(sign | half);
}

float HalfToFloat(WORD half)
{
    const std::uint32_t sign = (static_cast<std::uint32_t>(half) & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // A subnormal half is a normal float, so the mantissa is shifted until its leading one
            // reaches bit 10, with e counting the shifts less one. For 0x0001 that takes ten
            // shifts, e is 9 and the float exponent is 103, which is 2^-24.
            int e = -1;
            do
            {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | (static_cast<std::uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    return std::bit_cast<float>(bits);
}

} // namespace d3d9core
