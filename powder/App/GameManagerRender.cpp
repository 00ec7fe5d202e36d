#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameSettings.h"
#include "powder/App/GameVideo.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameScene.h"

#include <chrono>

namespace
{

constexpr char kSource[] = "GameManager";
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr float kAspect16x9 = 1.7777778f;
constexpr float kVisibleFade = 0.000001f;
constexpr float kFullFade = 0.999999f;
constexpr int kRendersPerAverage = 180;

RECT RectOf(const D3DVIEWPORT9& viewport)
{
    return RECT{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                static_cast<LONG>(viewport.X + viewport.Width),
                static_cast<LONG>(viewport.Y + viewport.Height)};
}

} // namespace

void CGameManager::ClearDevice()
{
    if (m_pDevice)
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
}

void CGameManager::ClearBackBuffer()
{
    if (!m_pDevice)
        return;
    const DWORD flags = FinalPassCoversBackBuffer() ? D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    m_pDevice->Clear(0, nullptr, flags, kBlack, 1.0f, 0);
}

void CGameManager::Render()
{
    const auto start = std::chrono::steady_clock::now();
    m_bRendering = 1;
    if (m_bFirstRender)
        ClearFrontEndBackground();
    if (m_nGameState != GAME_STATE_INTRO)
    {
        if (CBillboardManager* billboards = GetBillboardManagerIfExists())
            billboards->Render();
    }
    if (!m_pScene && m_nGameState != GAME_STATE_INTRO)
        RenderFrontEndBackground();

    SetFullViewport();
    ClearBackBuffer();
    ApplyLetterbox16x10();

    // The scene and the overlays are drawn into the main scene target, which the final pass reads.
    CBaseRenderTarget* pMainTarget =
        m_nGameState == GAME_STATE_INTRO ? nullptr : GetRenderTarget(GAME_RT_MAIN_SCENE);
    if (pMainTarget)
        pMainTarget->Begin(1);
    if (m_nGameState == GAME_STATE_INTRO)
    {
        m_fFrontEndFade = 0.0f;
        RenderIntroComposition();
    }
    else if (m_pScene)
    {
        m_fFrontEndFade -= m_fFrameStep;
        m_fFrontEndFade = m_fFrontEndFade < 0.0f ? 0.0f : (m_fFrontEndFade > 1.0f ? 1.0f : m_fFrontEndFade);
        m_pScene->Render();
    }
    else
    {
        m_fFrontEndFade = 1.0f;
        ClearDevice();
    }

    if (m_fFrontEndFade > kVisibleFade)
    {
        ApplyLetterbox16x10();
        if (m_bShowSnapshot)
            RenderSnapshot();
        else
            RenderFrontEndVideo();
    }
    if (gGameSettings.Detail != 0 && m_nGameState != GAME_STATE_INTRO)
        UpdateFocusBlur();
    if (m_pScene && m_pScene->m_pHUD)
        m_pScene->m_pHUD->Render();
    if (m_pGameMenu && (m_pGameMenu->GetState() != 0 || m_pGameMenu->GetNextState() != 0))
    {
        ApplyLetterbox16x10();
        m_pGameMenu->Render();
    }
    if (CDebugDraw* pDebugDraw = GetDeviceDebugDraw())
        pDebugDraw->Render();
    if (pMainTarget)
        pMainTarget->End();

    m_dRenderTimeSum +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    LogAverageRenderTime();
    m_bFirstRender = 0;
    m_bRendering = 0;
    PostRender();
}

// Before anything has drawn into it, the front-end background is black.
void CGameManager::ClearFrontEndBackground()
{
    CBaseRenderTarget* pTarget = GetRenderTarget(GAME_RT_FRONT_END_BACKGROUND);
    if (!pTarget || !m_pDevice)
        return;
    pTarget->Begin(0);
    ClearDevice();
    pTarget->End();
}

// The front end draws into its background target (the menus draw into the letterboxed clear), which is
// then shrunk into the glow target and blurred there: the final pass lays that glow over the frame.
// Without the targets the menus draw straight into the frame.
void CGameManager::RenderFrontEndBackground()
{
    SetOffscreenPass(1);
    CBaseRenderTarget* pBackground = GetRenderTarget(GAME_RT_FRONT_END_BACKGROUND);
    CBaseRenderTarget* pGlow = GetRenderTarget(GAME_RT_GLOW);
    CBaseRenderTarget* pTemp = GetRenderTarget(GAME_RT_BLUR_TEMP);
    if (pBackground)
    {
        pBackground->Begin(0);
        ClearDevice();
        ClearScreenLetterboxed();
        pBackground->End();
    }
    if (m_pDevice)
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Downsampled and blurred as the level's glow is: the downsample goes into the blur's first pass
    // only where that fetches less.
    if (CBaseEffect* pBlur = GetBlurEffect(); pBlur && pBackground && pGlow && pTemp)
    {
        DownsampleAndBlurTarget(pBlur, pGlow, pTemp, pBackground, 0.5f * m_fBlurAmount + 0.75f, 0, 3.0f, 1.0f,
                                gGameSettings.Detail == 2 ? 1 : 0);
        SetShownGlow(GAME_RT_GLOW);
    }
    ClearDevice();
    SetOffscreenPass(0);
}

// A menu that froze the level shows that picture, fading out as the scene comes back.
void CGameManager::RenderSnapshot()
{
    CBaseRenderTarget* pSnapshot = GetRenderTarget(GAME_RT_SNAPSHOT);
    if (!pSnapshot || !pSnapshot->GetColorTexture())
        return;
    const auto alpha = static_cast<D3DCOLOR>(m_fFrontEndFade * 255.0f);
    DrawTexturePassThrough(pSnapshot->GetColorTexture(), 1, nullptr, alpha << 24 | 0x00FFFFFFu,
                           D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

// The intro: the rating card or the logo while they play, the title once it shows, each in the 16:9
// frame; black where there is no video.
void CGameManager::RenderIntroComposition()
{
    RenderTitleScreen(1.0f);
}

void CGameManager::RenderFrontEndVideo()
{
    if (!m_pFrontEndVideo)
        return;
    // The 16:9 frame is measured within the viewport (the picture's frame, between bars on a 4:3
    // screen) and drawn on the target's own pixels.
    D3DVIEWPORT9 frame{};
    ComputeLetterbox(&frame, kAspect16x9);
    frame.X += m_Viewport.X;
    frame.Y += m_Viewport.Y;
    const float opacity = m_fFrontEndFade >= kFullFade ? 1.0f : m_fFrontEndFade;
    const RECT rect = RectOf(frame);
    m_pFrontEndVideo->Render(&rect, opacity);
}

void CGameManager::LogAverageRenderTime()
{
    if (++m_nRenderCount < kRendersPerAverage)
        return;
    m_dRenderTimeSum /= m_nRenderCount;
    DebugLogAt("CGameManager::Render", kSource, __LINE__, "AverageFrame_RenderTime(CPU) - %.2f(ms)\n",
               m_dRenderTimeSum);
    m_nRenderCount = 0;
}

int CGameManager::PostRender()
{
    m_bRendering = 1;
    RenderFinalPass();
    if (m_fFrontEndBlend < kFullFade)
        DrawLetterboxBars(1.0f, GetPictureAspect());
    DrawDebugLines();
    UnbindDevice();
    m_bRendering = 0;
    return 1;
}
