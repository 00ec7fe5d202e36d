#include "tools/levelshot/LevelShotPicture.h"

#include "coreengine/Graphics/GraphicsDevice.h"

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int kMarkArm = 6;

// A magenta cross with a black outline, visible on any picture.
void DrawMark(std::vector<std::uint8_t>& rgba, unsigned w, unsigned h, const TPixelMark& mark)
{
    const int cx = static_cast<int>(mark.x);
    const int cy = static_cast<int>(mark.y);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h))
            return;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    for (int d = -kMarkArm - 1; d <= kMarkArm + 1; ++d)
    {
        for (int side = -1; side <= 1; ++side)
        {
            put(cx + d, cy + side, 0, 0, 0);
            put(cx + side, cy + d, 0, 0, 0);
        }
    }
    for (int d = -kMarkArm; d <= kMarkArm; ++d)
    {
        put(cx + d, cy, 255, 0, 255);
        put(cx, cy + d, 255, 0, 255);
    }
}
} // namespace

bool ReadBackBuffer(CGraphicsDevice& device, TBackBufferPicture& picture)
{
    IDirect3DDevice9* d3d = device.GetDeviceWrapper()->GetD3DDevice();
    auto* surface = static_cast<IDirect3DSurface9*>(device.GetBackBufferSurface()->GetD3DPtr());
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr)))
    {
        std::fprintf(stderr, "re-levelshot: no read-back surface\n");
        return false;
    }
    const unsigned w = desc.Width;
    const unsigned h = desc.Height;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    D3DLOCKED_RECT locked{};
    bool bRead = false;
    if (SUCCEEDED(d3d->GetRenderTargetData(surface, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (unsigned y = 0; y < h; ++y)
        {
            const auto* pRow = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + y * static_cast<unsigned>(locked.Pitch));
            for (unsigned x = 0; x < w; ++x)
            {
                const std::uint32_t argb = pRow[x];
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(argb >> 16);
                p[1] = static_cast<std::uint8_t>(argb >> 8);
                p[2] = static_cast<std::uint8_t>(argb);
                // The back buffer's alpha is not part of the picture.
                p[3] = 255;
            }
        }
        copy->UnlockRect();
        bRead = true;
    }
    copy->Release();
    if (!bRead)
    {
        std::fprintf(stderr, "re-levelshot: the back buffer could not be read\n");
        return false;
    }
    picture.nWidth = w;
    picture.nHeight = h;
    picture.rgba = std::move(rgba);
    return true;
}

bool WriteBackBufferPng(CGraphicsDevice& device, const std::string& path,
                        const std::vector<TPixelMark>& marks)
{
    TBackBufferPicture picture;
    if (!ReadBackBuffer(device, picture))
        return false;
    for (const TPixelMark& mark : marks)
        DrawMark(picture.rgba, picture.nWidth, picture.nHeight, mark);
    if (!stbi_write_png(path.c_str(), static_cast<int>(picture.nWidth), static_cast<int>(picture.nHeight), 4,
                        picture.rgba.data(), static_cast<int>(picture.nWidth * 4)))
    {
        std::fprintf(stderr, "re-levelshot: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
