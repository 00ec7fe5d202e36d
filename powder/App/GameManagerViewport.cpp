#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameManager.h"

#include <cmath>

namespace
{

constexpr float kAspect16x9 = 1.7777778f;
constexpr float kAspect16x10 = 1.6f;
// How far a screen's width over height may lie from an aspect and still count as that aspect. One
// tolerance for the viewport and the bars: they must agree on whether there are bars at all.
constexpr float kAspectTolerance = 0.01f;

CGraphicsDevice* EngineGraphics()
{
    return GetGraphicsDevice();
}

// The size of what is drawn into now: the bound render target, else the back buffer.
void CurrentTargetSize(DWORD& width, DWORD& height)
{
    UINT w = 0;
    UINT h = 0;
    GetCurrentRenderTargetSize(&w, &h);
    width = w;
    height = h;
}

float RatioOf(DWORD width, DWORD height)
{
    return static_cast<float>(width) / static_cast<float>(height);
}

bool IsAspect(float fRatio, float fAspect)
{
    return std::fabs(fAspect - fRatio) <= kAspectTolerance;
}

// The picture of that aspect needs bars above and below on a screen of that shape.
bool NeedsBars(float fRatio, float fAspect)
{
    return !IsAspect(fRatio, kAspect16x9) && fAspect > fRatio;
}

} // namespace

int CGameManager::SetViewport(const D3DVIEWPORT9& viewport)
{
    m_Viewport = viewport;
    m_bViewportSet = 1;
    CGraphicsDevice* graphics = EngineGraphics();
    return graphics ? graphics->SetViewport(&m_Viewport) : 0;
}

void CGameManager::ResetViewport(int bDoNotApply)
{
    DWORD width = 0;
    DWORD height = 0;
    CurrentTargetSize(width, height);
    const D3DVIEWPORT9 full{0, 0, width, height, 0.0f, 1.0f};
    if (bDoNotApply)
    {
        m_Viewport = full;
        m_bViewportSet = 0;
        return;
    }
    SetViewport(full);
}

void CGameManager::SetFullViewport()
{
    ResetViewport(0);
}

void ComputeLetterboxOfSize(D3DVIEWPORT9* pOut, DWORD width, DWORD height, float fAspect)
{
    *pOut = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    if (height == 0)
        return;
    if (NeedsBars(RatioOf(width, height), fAspect))
    {
        const DWORD letterboxed = static_cast<DWORD>(static_cast<float>(width) / fAspect);
        pOut->Y = (height - letterboxed) / 2;
        pOut->Height = letterboxed;
    }
}

void CGameManager::ComputeLetterbox(D3DVIEWPORT9* pOut, float fAspect) const
{
    ComputeLetterboxOfSize(pOut, m_Viewport.Width, m_Viewport.Height, fAspect);
}

float CGameManager::GetLetterboxBarFraction(float fAspect) const
{
    const DWORD width = m_Viewport.Width;
    const DWORD height = m_Viewport.Height;
    if (height == 0)
        return 0.0f;
    if (!NeedsBars(RatioOf(width, height), fAspect))
        return 0.0f;
    const unsigned bar = static_cast<unsigned>(
        (static_cast<float>(height) - static_cast<float>(width) / fAspect) * 0.5f + 1.0f);
    return static_cast<float>(bar) / static_cast<float>(height);
}

void CGameManager::ApplyLetterbox(float fAspect)
{
    SetFullViewport();
    if (m_Viewport.Height == 0)
        return;
    if (NeedsBars(RatioOf(m_Viewport.Width, m_Viewport.Height), fAspect))
    {
        D3DVIEWPORT9 letterboxed{};
        ComputeLetterbox(&letterboxed, fAspect);
        SetViewport(letterboxed);
    }
}

void CGameManager::ApplyLetterbox16x9()
{
    ApplyLetterbox(kAspect16x9);
}

float PictureAspectOfSize(DWORD width, DWORD height)
{
    return height != 0 && IsAspect(RatioOf(width, height), kAspect16x10) ? kAspect16x10 : kAspect16x9;
}

float CGameManager::GetPictureAspect() const
{
    const CGraphicsDevice* graphics = EngineGraphics();
    const D3DSURFACE_DESC back = graphics ? graphics->GetBackBufferDesc() : D3DSURFACE_DESC{};
    return PictureAspectOfSize(back.Width, back.Height);
}

void CGameManager::ApplyLetterbox16x10()
{
    SetFullViewport();
    ApplyLetterbox(PictureAspectOfSize(m_Viewport.Width, m_Viewport.Height));
}
