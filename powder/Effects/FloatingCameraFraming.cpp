#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
constexpr float kFieldOfView = 0.78539819f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 10000.0f;
constexpr float kDefaultAspect = 16.0f / 9.0f;
constexpr float kPictureHalfWidth = 960.0f;
constexpr float kPictureHalfHeight = 540.0f;

float ViewAspect()
{
    const CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics || graphics->GetBackBufferDesc().Height == 0)
        return kDefaultAspect;
    const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
    return static_cast<float>(back.Width) / static_cast<float>(back.Height);
}
} // namespace

void CFloatingCamera::Update()
{
    D3DXVECTOR3 vCentre(kPictureHalfWidth, kPictureHalfHeight, 0.0f);
    float fHalfHeight = kPictureHalfHeight;
    if (const CGameScene* pScene = gGlobalPointerToScene)
    {
        if (const CGraphicsLayer* pMain = pScene->GetMainLayer())
        {
            vCentre = D3DXVECTOR3(pMain->GetCenter().x, pMain->GetCenter().y, 0.0f);
            fHalfHeight = pMain->GetHalfSize().y;
        }
        else if (pScene->m_fTop > pScene->m_fBottom)
        {
            vCentre = D3DXVECTOR3((pScene->m_fLeft + pScene->m_fRight) * 0.5f,
                                  (pScene->m_fBottom + pScene->m_fTop) * 0.5f, 0.0f);
            fHalfHeight = (pScene->m_fTop - pScene->m_fBottom) * 0.5f;
        }
    }
    const float fDistance = fHalfHeight / std::tan(kFieldOfView * 0.5f);
    m_vLookAt = vCentre;
    m_vEye = D3DXVECTOR3(vCentre.x, vCentre.y, fDistance);
    const D3DXVECTOR3 vUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&m_matView, &m_vEye, &m_vLookAt, &vUp);
    D3DXMatrixPerspectiveFovRH(&m_matProjection, kFieldOfView, ViewAspect(), kNearPlane, kFarPlane);
}
