#include "tools/levelshot/LevelShotPicture.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
std::uint8_t Eight(std::uint16_t value)
{
    return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
}

// A half float's value clamped to 0..1, in 8 bits.
std::uint8_t EightFromHalf(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = static_cast<float>(half & 0x3FF) / 1024.0f;
    float value = exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0f + mantissa, exponent - 15);
    if ((half & 0x8000u) || exponent == 0x1F)
        value = (half & 0x8000u) ? 0.0f : 1.0f;
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool Readable(D3DFORMAT format)
{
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
            std::memcpy(channels, pRow + static_cast<std::size_t>(x) * 8, sizeof(channels));
            for (int c = 0; c < 4; ++c)
                pOut[c] = format == D3DFMT_A16B16G16R16 ? Eight(channels[c]) : EightFromHalf(channels[c]);
        }
        else
        {
            std::uint32_t argb = 0;
            std::memcpy(&argb, pRow + static_cast<std::size_t>(x) * 4, sizeof(argb));
            pOut[0] = static_cast<std::uint8_t>(argb >> 16);
            pOut[1] = static_cast<std::uint8_t>(argb >> 8);
            pOut[2] = static_cast<std::uint8_t>(argb);
            pOut[3] = static_cast<std::uint8_t>(argb >> 24);
        }
        if (!bAlpha || format == D3DFMT_X8R8G8B8)
            pOut[3] = 255;
    }
}

constexpr int kMarkArm = 6;

// A magenta cross with a black outline, visible on any picture.
void DrawMark(TLevelPicture& picture, const TPixelMark& mark)
{
    const int cx = static_cast<int>(mark.x);
    const int cy = static_cast<int>(mark.y);
    const int w = static_cast<int>(picture.nWidth);
    const int h = static_cast<int>(picture.nHeight);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        std::uint8_t* p =
            &picture.rgba[(static_cast<std::size_t>(y) * picture.nWidth + static_cast<std::size_t>(x)) * 4];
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

IDirect3DSurface9* SurfaceOf(CBaseRenderTarget* pTarget)
{
    CWGraphicsSurface* pSurface = pTarget ? pTarget->GetColorSurface() : nullptr;
    return pSurface ? static_cast<IDirect3DSurface9*>(pSurface->GetD3DPtr()) : nullptr;
}
} // namespace

bool ReadSurfacePicture(CGraphicsDevice& device, IDirect3DSurface9* pSurface, bool bAlpha,
                        TLevelPicture& picture)
{
    IDirect3DDevice9* d3d = device.GetDeviceWrapper() ? device.GetDeviceWrapper()->GetD3DDevice() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!d3d || !pSurface || FAILED(pSurface->GetDesc(&desc)))
        return false;
    if (!Readable(desc.Format))
        return false;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(d3d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                &copy, nullptr)))
        return false;
    picture.nWidth = desc.Width;
    picture.nHeight = desc.Height;
    picture.rgba.assign(static_cast<std::size_t>(desc.Width) * desc.Height * 4, 0);
    D3DLOCKED_RECT locked{};
    bool bRead = false;
    if (SUCCEEDED(d3d->GetRenderTargetData(pSurface, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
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

bool WritePicturePng(const TLevelPicture& picture, const std::string& path)
{
    return stbi_write_png(path.c_str(), static_cast<int>(picture.nWidth), static_cast<int>(picture.nHeight),
                          4, picture.rgba.data(), static_cast<int>(picture.nWidth * 4)) != 0;
}

bool ReadBackBuffer(CGraphicsDevice& device, TLevelPicture& picture)
{
    auto* surface = static_cast<IDirect3DSurface9*>(device.GetBackBufferSurface()->GetD3DPtr());
    // The back buffer's alpha is not part of the picture.
    if (!ReadSurfacePicture(device, surface, false, picture))
    {
        std::fprintf(stderr, "re-levelshot: the back buffer could not be read\n");
        return false;
    }
    return true;
}

bool WriteMarkedBackBufferPng(CGraphicsDevice& device, const std::string& path,
                              const std::vector<TPixelMark>& marks)
{
    TLevelPicture picture;
    if (!ReadBackBuffer(device, picture))
        return false;
    for (const TPixelMark& mark : marks)
        DrawMark(picture, mark);
    if (!WritePicturePng(picture, path))
    {
        std::fprintf(stderr, "re-levelshot: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadPassPictures(CLevelShotSession& session, std::vector<TPassPicture>& pictures)
{
    CGameScene* pScene = session.Scene();
    CGameManager* pManager = gGlobalGameManager;
    if (!pScene || !pManager)
        return false;
    const struct
    {
        const char* name;
        IDirect3DSurface9* surface;
        bool alpha;
    } passes[] = {
        {"shadow", SurfaceOf(pScene->m_pShadowTarget), false},
        {"paint", SurfaceOf(pScene->m_pPaintTarget), true},
        {"glow", SurfaceOf(pManager->GetRenderTarget(GAME_RT_GLOW)), true},
        {"height", SurfaceOf(pScene->m_pHeightTarget), true},
        {"copy", SurfaceOf(pManager->GetRenderTarget(GAME_RT_SCENE_COPY)), false},
        {"scene", SurfaceOf(pManager->GetRenderTarget(GAME_RT_MAIN_SCENE)), false},
        {"final", static_cast<IDirect3DSurface9*>(session.Device().GetBackBufferSurface()->GetD3DPtr()),
         false},
    };
    pictures.clear();
    for (const auto& pass : passes)
    {
        TPassPicture read{pass.name, {}};
        if (!ReadSurfacePicture(session.Device(), pass.surface, pass.alpha, read.picture))
        {
            std::fprintf(stderr, "re-levelshot: the %s image could not be read\n", pass.name);
            return false;
        }
        pictures.push_back(std::move(read));
    }
    return true;
}
