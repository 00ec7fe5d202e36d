/*
 * Reads a surface back from the device and converts it to tightly packed 8-bit RGBA.
 * ReadSurfacePicture copies the surface into one in system memory, locks that and passes each row
 * to ConvertRow, which picks the conversion by format. ReadBackBufferPicture does the same for the
 * back buffer, with alpha forced to opaque.
 */
#include "coreengine/Graphics/Screen/SurfacePicture.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/HeldDraws.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
std::uint8_t Eight(std::uint16_t value)
{
    // Adding half the divisor rounds to nearest: 128 gives 0, 129 gives 1 and 65535 gives 255.
    return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
}

// A half float's value clamped to 0..1, in 8 bits.
std::uint8_t EightFromHalf(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = static_cast<float>(half & 0x3FF) / 1024.0f;
    // Exponent 0 marks zero and subnormals, which lack the implicit leading 1. For 0x3800 the
    // exponent is 14 and the mantissa 0, so the value is 0.5 and the result 128.
    float value = exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0f + mantissa, exponent - 15);
    // Anything with the sign bit becomes 0; positive infinity and NaN become 1.
    if ((half & 0x8000u) || exponent == 0x1F)
        value = (half & 0x8000u) ? 0.0f : 1.0f;
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool Readable(D3DFORMAT format)
{
    // A format added here needs its own case in ConvertRow, which takes whatever is not 16 bits a
    // channel for 32-bit ARGB.
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A16B16G16R16 ||
           format == D3DFMT_A16B16G16R16F;
}

void ConvertRow(D3DFORMAT format, const std::uint8_t* pRow, unsigned w, bool bAlpha, std::uint8_t* pOut)
{
    for (unsigned x = 0; x < w; ++x, pOut += 4)
    {
        if (format == D3DFMT_A16B16G16R16 || format == D3DFMT_A16B16G16R16F)
        {
            std::uint16_t channels[4];
            // These formats store red first, so the channels are already in output order.
            std::memcpy(channels, pRow + static_cast<std::size_t>(x) * 8, sizeof(channels));
            for (int c = 0; c < 4; ++c)
                pOut[c] = format == D3DFMT_A16B16G16R16 ? Eight(channels[c]) : EightFromHalf(channels[c]);
        }
        else
        {
            std::uint32_t argb = 0;
            std::memcpy(&argb, pRow + static_cast<std::size_t>(x) * 4, sizeof(argb));
            // 0xFF336699 comes out as the bytes 33, 66, 99, FF.
            pOut[0] = static_cast<std::uint8_t>(argb >> 16);
            pOut[1] = static_cast<std::uint8_t>(argb >> 8);
            pOut[2] = static_cast<std::uint8_t>(argb);
            pOut[3] = static_cast<std::uint8_t>(argb >> 24);
        }
        if (!bAlpha || format == D3DFMT_X8R8G8B8)
            pOut[3] = 255;
    }
}
} // namespace

bool ReadSurfacePicture(CGraphicsDevice& device, IDirect3DSurface9* pSurface, bool bAlpha,
                        TSurfacePicture& picture)
{
    DrawHeldDraws();
    IDirect3DDevice9* d3d = device.GetDeviceWrapper() ? device.GetDeviceWrapper()->GetD3DDevice() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!d3d || !pSurface || FAILED(pSurface->GetDesc(&desc)))
        return false;
    if (!Readable(desc.Format))
        return false;
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format.
    if (FAILED(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr)))
        return false;
    // Returns above this point leave the caller's picture untouched; a read-back that fails below
    // leaves it sized but all zeros.
    picture.nWidth = desc.Width;
    picture.nHeight = desc.Height;
    picture.rgba.assign(static_cast<std::size_t>(desc.Width) * desc.Height * 4, 0);
    D3DLOCKED_RECT locked{};
    bool bRead = false;
    if (SUCCEEDED(d3d->GetRenderTargetData(pSurface, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        // Source rows are a pitch apart, which may exceed the row's bytes; output rows follow each
        // other without gaps.
        for (unsigned y = 0; y < desc.Height; ++y)
            ConvertRow(desc.Format,
                       static_cast<const std::uint8_t*>(locked.pBits) +
                           y * static_cast<unsigned>(locked.Pitch),
                       desc.Width, bAlpha, &picture.rgba[static_cast<std::size_t>(y) * desc.Width * 4]);
        copy->UnlockRect();
        bRead = true;
    }
    copy->Release();
    return bRead;
}

bool ReadBackBufferPicture(CGraphicsDevice& device, TSurfacePicture& picture)
{
    CWGraphicsSurface* back = device.GetBackBufferSurface();
    return back &&
           ReadSurfacePicture(device, static_cast<IDirect3DSurface9*>(back->GetD3DPtr()), false, picture);
}
