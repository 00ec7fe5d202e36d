/*
 * Reads what the device has drawn into pictures in memory and writes them out as PNG files. One
 * path takes the back buffer, draws crosses over the copy and saves it; the other collects one
 * picture per render pass from the scene's and the manager's targets. Projection of level points
 * gives positions in whole back buffer pixels, the same coordinates the crosses use. The functions
 * report failure by returning false, and the pass pictures need a session whose scene and global
 * manager exist.
 */
#include "tools/levelshot/LevelShotPicture.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kMarkArm = 6;

// A magenta cross with a black outline, visible on any picture.
void DrawMark(TSurfacePicture& picture, const TPixelMark& mark)
{
    // The casts drop the fraction, so a mark at x 12.9 is centred on column 12.
    const int cx = static_cast<int>(mark.x);
    const int cy = static_cast<int>(mark.y);
    const int w = static_cast<int>(picture.nWidth);
    const int h = static_cast<int>(picture.nHeight);
    // Clips each pixel by itself, so a cross near an edge loses just the part outside. The fourth
    // byte, alpha, keeps its value. In a picture 1280 wide, pixel (2, 1) starts at byte (1 * 1280
    // + 2) * 4 = 5128.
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
    // Black goes first because the magenta is drawn over its middle. These bars run from -7 to 7
    // and are three pixels wide, which leaves a one-pixel rim around the magenta bars from -6 to
    // 6.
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

// The blurred glow the final image adds, at half the screen's size whatever size it was blurred at:
// the level's quarter-size blur is stretched, filtered as the final image samples it, into the half-size
// glow target (which a level does not show), so that its pictures keep one size.
CBaseRenderTarget* HalfSizeShownGlow(CGameManager& manager)
{
    CBaseRenderTarget* pShown = manager.GetShownGlow();
    CBaseRenderTarget* pHalf = manager.GetRenderTarget(GAME_RT_GLOW);
    // When the shown glow already is the half-size target there is nothing to stretch, and a
    // target must not be drawn into from itself. With no shown glow, the half-size target is
    // returned as it stands.
    if (pShown && pHalf && pShown != pHalf)
        DownsampleTarget4x4(nullptr, pHalf, pShown, 0);
    return pHalf;
}
} // namespace

bool WritePicturePng(const TSurfacePicture& picture, const std::string& path)
{
    // Rows are packed without padding, so the stride is four bytes a pixel: 5120 for a width of
    // 1280. The library returns 0 on failure.
    return stbi_write_png(path.c_str(), static_cast<int>(picture.nWidth), static_cast<int>(picture.nHeight),
                          4, picture.rgba.data(), static_cast<int>(picture.nWidth * 4)) != 0;
}

bool ReadBackBuffer(CGraphicsDevice& device, TSurfacePicture& picture)
{
    if (!ReadBackBufferPicture(device, picture))
    {
        std::fprintf(stderr, "re-levelshot: the back buffer could not be read\n");
        return false;
    }
    return true;
}

bool WriteMarkedBackBufferPng(CGraphicsDevice& device, const std::string& path,
                              const std::vector<TPixelMark>& marks)
{
    TSurfacePicture picture;
    if (!ReadBackBuffer(device, picture))
        return false;
    // Marks go onto the copy in memory, leaving the back buffer as it was; where two overlap, the
    // later one covers the earlier.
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
    // Building this table already draws: the glow entry may stretch the blur into its target,
    // which therefore happens before the first surface is read.
    const struct
    {
        const char* name;
        IDirect3DSurface9* surface;
        bool alpha;
    } passes[] = {
        {"shadow", SurfaceOf(pScene->m_pShadowTarget), false},
        {"paint", SurfaceOf(pScene->m_pPaintTarget), true},
        {"glow", SurfaceOf(HalfSizeShownGlow(*pManager)), true},
        {"height", SurfaceOf(pScene->m_pHeightTarget), true},
        {"copy", SurfaceOf(pManager->GetRenderTarget(GAME_RT_SCENE_COPY)), false},
        {"scene", SurfaceOf(pManager->GetRenderTarget(GAME_RT_MAIN_SCENE)), false},
        {"final", static_cast<IDirect3DSurface9*>(session.Device().GetBackBufferSurface()->GetD3DPtr()),
         false},
    };
    // A failed read leaves the passes before it in the list: if "height" fails, shadow, paint and
    // glow remain.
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

bool LevelPointToPixel(const CGameScene& scene, const D3DXVECTOR3& vPoint, D3DXVECTOR2& vPixel)
{
    const CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics)
        return false;
    // The frame on the whole back buffer, whatever target the manager's viewport last followed.
    const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
    D3DVIEWPORT9 frame{};
    ComputeLetterboxOfSize(&frame, back.Width, back.Height, PictureAspectOfSize(back.Width, back.Height));
    if (!ProjectToScreen(scene.m_matViewProj, vPoint, static_cast<float>(frame.Width),
                         static_cast<float>(frame.Height), vPixel))
        return false;
    // The projection is relative to the frame's corner, so the bars are added here: with a frame
    // starting at Y 40, a projected y of 100 becomes 140.
    vPixel.x += static_cast<float>(frame.X);
    vPixel.y += static_cast<float>(frame.Y);
    return true;
}
