/*
 * Small helpers that read shared game state for the HUD panels and fade their layers. They look up
 * the global scene, manager, device or services on each call and keep nothing between calls. When
 * one of these is missing they fall back to a neutral result, so the panels can call them without
 * checking first.
 */
#include "powder/Overlays/HUDParts.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"

#include <cmath>

int HUDMenuState()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    return pServices ? pServices->GetMenuState() : kMenuStatePlaying;
}

void SetHUDRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue)
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    if (pGraphics && pGraphics->GetDeviceWrapper())
        pGraphics->GetDeviceWrapper()->SetRenderState(eState, dwValue);
}

// Without a device the arguments are left untouched. A back buffer of zero size is written but
// still gives false, so callers must test the result before dividing.
bool GetBackBufferSize(float& width, float& height)
{
    const CGraphicsDevice* pGraphics = GetGraphicsDevice();
    if (!pGraphics)
        return false;
    const D3DSURFACE_DESC& back = pGraphics->GetBackBufferDesc();
    width = static_cast<float>(back.Width);
    height = static_cast<float>(back.Height);
    return back.Width > 0 && back.Height > 0;
}

// Returns the first match; a null icon or a missing manager gives kNoFloatingIcon, one past the
// last index.
int FloatingIconIndex(const CTextureHandle* pIcon)
{
    const CGameManager* pManager = gGlobalGameManager;
    for (int i = 0; pManager && pIcon && i < kNoFloatingIcon; ++i)
    {
        if (pManager->GetStuntIcon(i) == pIcon)
            return i;
    }
    return kNoFloatingIcon;
}

// Does not clamp, so x must lie in 0 to 1: 0.25 gives 0.15625, while 2 would give -4.
float Smoothstep(float x)
{
    return x * x * (3.0f - 2.0f * x);
}

void BlendHUDLayer(CGUILayer* pLayer, bool bLive)
{
    if (pLayer)
        pLayer->BlendAlpha(bLive ? 1.0f : 0.0f, kHUDBlendStep, 1);
}

CGameRound* CurrentHUDRound()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene ? pScene->m_pCurrentRound : nullptr;
}

int FlyingIconCount()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_pSprites ? pScene->m_pSprites->CountOfKind(kFlyingIconSpriteKind) : 0;
}
