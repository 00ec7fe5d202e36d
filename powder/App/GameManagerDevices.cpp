// Device loss: every device resource of the engine and of the game is taken down in a fixed order,
// the device reset, and the resources brought back.
#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameScene.h"

namespace
{
constexpr DWORD kTextureStages = 8;
constexpr UINT kStreams = 8;
constexpr DWORD kExtraTargets = 4;

void UnbindEverything(CWGraphicsDevice* device, bool bAll)
{
    if (!device)
        return;
    for (DWORD stage = 0; stage < kTextureStages; ++stage)
        device->SetTexture(stage, nullptr);
    device->SetIndices(nullptr);
    const UINT nStreams = bAll ? kStreams : 1;
    for (UINT stream = 0; stream < nStreams; ++stream)
        device->SetStreamSource(stream, nullptr, 0, 0);
    if (!bAll)
        return;
    device->SetDepthStencilSurface(nullptr);
    for (DWORD target = 1; target < kExtraTargets; ++target)
        device->SetRenderTarget(target, nullptr);
}
} // namespace

void CGameManager::PauseDevices()
{
    CGraphicsDevice* graphics = ::GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : m_pDevice;
    UnbindEverything(device, false);
    FontsOnLostDevice();
    if (CLineRender* pLines = GetLineRender())
        pLines->OnLostDevice();
    if (m_pScene)
        m_pScene->PauseEffects();
    if (device && graphics && graphics->GetBackBufferSurface())
        device->SetRenderTarget(0, graphics->GetBackBufferSurface());
    UnbindEverything(device, true);
    if (graphics)
        graphics->OnLostDevice();
    m_bDevicesActive = 0;
}

int CGameManager::ResumeDevices()
{
    CGraphicsDevice* graphics = ::GetGraphicsDevice();
    if (!graphics)
        return 0;
    // A loss that was not handled yet is handled first, so releases always precede the reset.
    if (m_bDevicesActive)
        PauseDevices();
    if (!graphics->OnResetDevice())
        return 0;
    RestoreDeviceResources();
    return 1;
}

void CGameManager::RestoreDeviceResources()
{
    FontsOnResetDevice();
    if (CLineRender* pLines = GetLineRender())
        pLines->CreateTextures();
    if (m_pScene)
        m_pScene->ResumeEffects();
    m_bDevicesActive = 1;
}
