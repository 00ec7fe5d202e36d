#include "powder/Player/SceneLineBatch.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Render/LineRender.h"
#include "powder/Scene/GameScene.h"

#include <vector>

namespace
{
CSceneLineBatch gEngineLines;

CWGraphicsDevice* DeviceWrapper()
{
    const CGraphicsDevice* pDevice = GetGraphicsDevice();
    return pDevice ? pDevice->GetDeviceWrapper() : nullptr;
}
} // namespace

void CSceneLineBatch::AddPolyline(const D3DXVECTOR3* pPoints, int nCount, std::uint32_t dwColor, float fWidth)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pPoints || nCount < 2)
        return;
    std::vector<float> coordinates;
    coordinates.reserve(static_cast<std::size_t>(nCount) * 3);
    for (int i = 0; i < nCount; ++i)
    {
        coordinates.push_back(pPoints[i].x);
        coordinates.push_back(pPoints[i].y);
        coordinates.push_back(pPoints[i].z);
    }
    GetLineRender()->AddTransformedPolyline(coordinates.data(), static_cast<unsigned>(nCount),
                                            &pScene->m_matViewProj, dwColor, fWidth);
}

// Lines lie over everything: depth test and writes are off while they draw and come back after. In
// the main pass the second colour target is unbound for them (and bound again), so the lines do not
// reach the copy of the layers the liquid reads.
void CSceneLineBatch::Flush(int bMainPass)
{
    CWGraphicsDevice* pDevice = DeviceWrapper();
    if (!pDevice)
    {
        GetLineRender()->Flush();
        return;
    }
    CWGraphicsSurface* pSecondTarget = nullptr;
    if (bMainPass)
    {
        pDevice->GetRenderTarget(1, &pSecondTarget);
        pDevice->SetRenderTarget(1, nullptr);
    }
    DWORD dwZEnable = TRUE;
    DWORD dwZWrite = TRUE;
    pDevice->GetRenderState(D3DRS_ZENABLE, &dwZEnable);
    pDevice->GetRenderState(D3DRS_ZWRITEENABLE, &dwZWrite);
    pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    GetLineRender()->Flush();
    pDevice->SetRenderState(D3DRS_ZENABLE, dwZEnable);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, dwZWrite);
    if (bMainPass)
    {
        pDevice->SetRenderTarget(1, pSecondTarget);
        if (pSecondTarget)
            pSecondTarget->Release();
    }
}

IStuntLines& GetSceneLines()
{
    IStuntLines* pInstalled = GetStuntLines();
    return pInstalled ? *pInstalled : gEngineLines;
}
