// The letterbox's bars, the front end's frame prologue, the off-screen pass flag and the projection
// of world points to screen pixels.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr float kAspect16x9 = 1.7777778f;
// A blend below this counts as no bars and saves the draw.
constexpr float kNoBars = 0.000001f;
constexpr D3DCOLOR kBarColour = 0xFF000000u;
} // namespace

void CGameManager::ComputeBackBufferLetterbox(D3DVIEWPORT9* pOut, float fAspect) const
{
    const CGraphicsDevice* graphics = ::GetGraphicsDevice();
    // Without a device the description is all zeros, and the letterbox is computed for a 0 by 0
    // buffer.
    const D3DSURFACE_DESC back = graphics ? graphics->GetBackBufferDesc() : D3DSURFACE_DESC{};
    ComputeLetterboxOfSize(pOut, back.Width, back.Height, fAspect);
}

void CGameManager::DrawLetterboxBars(float fScale, float fAspect)
{
    if (fScale < kNoBars)
        return;
    // The height of one bar in whole pixels, rounded down. With a fraction of 0.125, a viewport
    // 800 high and a scale of 0.5, each bar gets 50 pixels; a result under one pixel draws
    // nothing.
    const auto e =
        static_cast<int>(GetLetterboxBarFraction(fAspect) * (static_cast<float>(m_Viewport.Height) * fScale));
    if (e == 0)
        return;
    UINT w = 0;
    UINT h = 0;
    GetCurrentRenderTargetSize(&w, &h);
    CTextureHandle* pBar = m_apSharedTextures[kSharedBlackTexture];
    CWGraphicsTexture* pTexture = pBar ? pBar->GetTexture() : nullptr;
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    const auto fe = static_cast<float>(e);
    const TScreenRect top{0.0f, 0.0f, fw, fe};
    const TScreenRect bottom{0.0f, fh - fe, fw, fh};
    DrawTexturePassThrough(pTexture, 1, &top, kBarColour, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawTexturePassThrough(pTexture, 1, &bottom, kBarColour, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

void CGameManager::ClearScreenLetterboxed()
{
    ResetViewport(0);
    // Drawn under the viewport that ResetViewport(0) set, before ApplyLetterbox16x10 runs.
    DrawLetterboxBars(m_fFrontEndBlend, kAspect16x9);
    ApplyLetterbox16x10();
}

int CGameManager::SetOffscreenPass(int bOffscreen)
{
    m_bOffscreenPass = bOffscreen;
    return bOffscreen;
}

// Projects a point of the plane z = 0 to pixels of the manager's viewport. pOut needs room for two
// floats and is also returned. Without a scene or a manager the result is 0, 0, which callers
// cannot tell from a real corner point.
float* WorldToScreen(float* pOut, float x, float y)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CGameManager* pManager = gGlobalGameManager;
    if (!pScene || !pManager)
    {
        pOut[0] = 0.0f;
        pOut[1] = 0.0f;
        return pOut;
    }
    const D3DXVECTOR4 v(x, y, 0.0f, 1.0f);
    D3DXVECTOR4 p;
    D3DXVec4Transform(&p, &v, &pScene->m_matViewProj);
    // The matrix is built for this divisor.
    const float z = p.z != 0.0f ? p.z : 1.0f;
    // Maps -1..1 to 0..width: 0.5 in a viewport 1280 wide gives 1.5 * 640 = 960.
    pOut[0] = (p.x / z + 1.0f) * (static_cast<float>(pManager->m_Viewport.Width) * 0.5f);
    // Flipped, because screen rows count downwards: 0.5 in a viewport 720 high gives 0.5 * 360 =
    // 180.
    pOut[1] = (1.0f - p.y / z) * (static_cast<float>(pManager->m_Viewport.Height) * 0.5f);
    return pOut;
}
