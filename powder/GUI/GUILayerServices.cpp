/*
 * Gathers the game state that interface layers depend on behind small functions that cope with a
 * missing game manager, menu or graphics device. The letterbox functions start from the device's
 * viewport and let the game manager adjust it; without a manager that viewport comes back as it
 * is.
 */
#include "powder/GUI/GUILayerServices.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"

#include <algorithm>

namespace
{
constexpr float kMostStep = 1.0f / 60.0f;
// The shared texture the loader fills from "MissingTexture.DDS".
constexpr int kDefaultTextureSlot = 0;

D3DVIEWPORT9 DeviceViewport()
{
    // These values stand when there is no device or device wrapper to ask, so callers get a size
    // that is not zero.
    D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    CGraphicsDevice* pDevice = GetGraphicsDevice();
    if (pDevice && pDevice->GetDeviceWrapper())
        pDevice->GetDeviceWrapper()->GetViewport(&viewport);
    return viewport;
}
} // namespace

float GUIFrameTime()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kMostStep;
}

float GUIStepTime()
{
    // A frame of 1/20 s still counts as 1/60 s, so below 60 frames a second whatever runs on this
    // step is slower than real time instead of jumping.
    return std::min(kMostStep, GUIFrameTime());
}

bool IsGUIPadInUse()
{
    return gGlobalGameManager && gGlobalGameManager->m_bPadInputMode;
}

CTextureHandle* GetGUIDefaultTexture()
{
    return gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kDefaultTextureSlot] : nullptr;
}

CBaseEffect* GetGUIEffect()
{
    const GameMenu* pMenu = GetGameMenu();
    return pMenu ? pMenu->m_pEffect : nullptr;
}

void GetGUIMenuScreenScale(float afScale[2], float afOffset[2])
{
    afScale[0] = afScale[1] = 1.0f;
    afOffset[0] = afOffset[1] = 0.0f;
    const GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenu)
        return;
    for (int i = 0; i < 2; ++i)
    {
        afScale[i] = pMenu->m_pMenu->m_vScreenScale[i];
        afOffset[i] = pMenu->m_pMenu->m_vScreenOffset[i];
    }
}

D3DVIEWPORT9 GetGUIBackBufferLetterbox()
{
    D3DVIEWPORT9 viewport = DeviceViewport();
    if (gGlobalGameManager)
        gGlobalGameManager->ComputeBackBufferLetterbox(&viewport, kGUIWideAspect);
    return viewport;
}

D3DVIEWPORT9 GetGUILetterbox(float fAspect)
{
    D3DVIEWPORT9 viewport = DeviceViewport();
    if (gGlobalGameManager)
        gGlobalGameManager->ComputeLetterbox(&viewport, fAspect);
    return viewport;
}

D3DVIEWPORT9 GetGUIViewport()
{
    return gGlobalGameManager && gGlobalGameManager->m_bViewportSet ? gGlobalGameManager->m_Viewport
                                                                    : DeviceViewport();
}

void GetGUIPointerReference(float* pX, float* pY)
{
    *pX = *pY = -1.0f;
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    const D3DVIEWPORT9& vp = pManager->m_Viewport;
    // The viewport's origin is cast to a signed type before subtracting, so a pointer left of it
    // gives a negative result instead of wrapping. On a 1920 wide viewport, 960 pixels in gives
    // 640. An axis of size zero keeps -1.
    if (vp.Width)
        *pX = static_cast<float>(pManager->m_nMouseX - static_cast<int>(vp.X)) /
              static_cast<float>(vp.Width) * kGUIReferenceWidth;
    if (vp.Height)
        *pY = static_cast<float>(pManager->m_nMouseY - static_cast<int>(vp.Y)) /
              static_cast<float>(vp.Height) * kGUIReferenceHeight;
}
