// The flip banner of a player with the flip talent: its clip turns over with each flip, held still
// between flips, in the lower left corner.
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFFu;
} // namespace

void CGameHUD::BuildFlipBanner()
{
    if (CGameManager* pManager = gGlobalGameManager)
        pManager->LoadGUIVideo("HUD\\Flip.bik", &m_pFlipVideo, 0, 0, 1);
    if (m_pFlipVideo)
    {
        m_pFlipVideo->SetPlayMode(CVideoWrapper::kPlayLoop);
        m_pFlipVideo->Update(0);
        // The clip is paused because UpdateFlipBanner sets its time by hand from the scene's flip
        // timer.
        m_pFlipVideo->Pause();
    }
    m_nFlipSide = 0;
    m_bHasFlipBanner = 1;
    m_pFlipLayer = CGUILayer::Create();
    if (!m_pFlipLayer)
        return;
    m_pFlipLayer->SetVideoObject(m_pFlipVideo, 1);
    float width = 0.0f;
    float height = 0.0f;
    if (m_pFlipVideo && GetBackBufferSize(width, height))
    {
        // On axes from -1 to 1 a picture's half-width is its width over the screen's width. A 256
        // pixel clip on a 1280 pixel screen is centred at 0.2 - 1 = -0.8, which puts its left edge
        // at -1; the height works the same way.
        const D3DXVECTOR3 position(static_cast<float>(m_pFlipVideo->GetWidth()) / width - 1.0f,
                                   static_cast<float>(m_pFlipVideo->GetHeight()) / height - 1.0f, 0.0f);
        m_pFlipLayer->SetTransform(position, D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth,
                                   kGUIReferenceHeight, 1);
    }
    m_pFlipLayer->Show();
    m_pFlipLayer->m_dwColor = kTransparentWhite;
    m_pFlipLayer->SetAlphaRecursive(1.0f);
}

void CGameHUD::UpdateFlipBanner()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!m_pFlipVideo || !pScene)
        return;
    const float t = pScene->m_fFlipTimer;
    const float total = pScene->m_fFlipDuration;
    const float duration = m_pFlipVideo->GetDuration();
    if (t > 0.0f && total > 0.0f)
    {
        // A flip has just begun: the banner turns to its other side.
        if (t == total)
            m_nFlipSide = 1 - m_nFlipSide;
        // The timer runs down from the flip's duration, so progress goes from 0 to 0.25 of the
        // clip. Side 0 covers 0.5 to 0.75 and side 1 covers 0.75 to 1. On side 0, with 0.5 of 2
        // seconds left, progress is 0.1875 and the clip stands at 0.6875.
        const float progress = 0.25f * (1.0f - t / total);
        m_pFlipVideo->SetTime(duration * ((m_nFlipSide == 0 ? 0.5f : 0.75f) + progress));
    }
    else
        m_pFlipVideo->SetTime(duration * (m_nFlipSide == 0 ? 0.75f : 0.5f));
    m_pFlipVideo->Update(0);
}

void CGameHUD::DrawFlipBanner()
{
    if (!m_pFlipLayer)
        return;
    const CGameRound* pRound = CurrentHUDRound();
    // The banner also stays visible during a tutorial element when the HUD is not live. The fade
    // is stepped here, so it advances once per drawing.
    BlendHUDLayer(m_pFlipLayer, (pRound && pRound->HasActiveTutorialElement()) || IsLive());
    m_pFlipLayer->SetPixelPosition(0, 0, 1.0f, GUIANCHOR_BOTTOM, 0);
    m_pFlipLayer->Render(1.0f);
}
