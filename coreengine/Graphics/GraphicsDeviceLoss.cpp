#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"
#include "platform/d3dx9/Effect/D3DXSprite.h"

namespace
{
// A copy of a list taken under the lock: the calls out run without it, and a client that changes
// the list from inside its call cannot upset the walk.
template <typename T> DynArray<T*> Snapshot(CRITICAL_SECTION* lock, const DynArray<T*>& list)
{
    CCriticalSectionLock held(lock);
    return list;
}
} // namespace

void CGraphicsDevice::OnLostDevice()
{
    // Draws held back are drawn while their targets and buffers still exist.
    DrawHeldDraws();
    m_bReady = 0;
    const int keep = m_pContext ? m_pContext->ResourcesSurviveReset() : 0;
    if (m_pSprite)
        m_pSprite->OnLostDevice();
    for (CDeviceLossClient* target : Snapshot(&m_DeviceLock, m_RenderTargets))
        target->OnLostDevice();
    if (!keep)
        LoseClients();
    if (m_pDebugDraw)
        m_pDebugDraw->OnLostDevice();
    ReleaseDefaultSurfaces();
}

void CGraphicsDevice::LoseClients()
{
    ReleaseTextureCache();
    m_KeptFileTextures.ReleaseAll();
    for (CBaseEffect* effect : Snapshot(&m_DeviceLock, m_Effects))
        effect->OnLostDevice();
    for (CDeviceLossClient* object : Snapshot(&m_DeviceLock, m_RenderObjects))
        object->OnLostDevice();
    DynArray<CDeviceLossClient*> videos;
    DynArray<CTextureHandle*> handles;
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        m_LostVideos.Append(m_ActiveVideos);
        m_ActiveVideos.Resize(0);
        videos = m_LostVideos;
        m_LostTextureHandles.Append(m_TextureHandles);
        m_TextureHandles.Resize(0);
        handles = m_LostTextureHandles;
    }
    for (CDeviceLossClient* video : videos)
        video->OnLostDevice();
    for (CTextureHandle* handle : handles)
        handle->OnLostDevice();
}

int CGraphicsDevice::OnResetDevice()
{
    if (!m_pContext || !m_pContext->ResetDevice())
        return 0;
    TakeDefaultSurfaces();
    m_bReady = 1;
    if (m_pSprite)
        m_pSprite->OnResetDevice();
    for (CDeviceLossClient* target : Snapshot(&m_DeviceLock, m_RenderTargets))
        target->OnResetDevice();
    if (m_pContext->ResourcesSurviveReset())
        return 1;
    RestoreClients();
    if (m_pDebugDraw)
        m_pDebugDraw->OnResetDevice();
    return 1;
}

void CGraphicsDevice::RestoreClients()
{
    DynArray<CTextureHandle*> handles;
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        handles = m_LostTextureHandles;
    }
    for (CTextureHandle* handle : handles)
        handle->Load();
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        m_TextureHandles.Append(m_LostTextureHandles);
        m_LostTextureHandles.Resize(0);
    }
    for (CBaseEffect* effect : Snapshot(&m_DeviceLock, m_Effects))
        effect->OnResetDevice();
    // Each video takes itself off the lost list and registers as active again; the walk is over a
    // copy, so a video that does not cannot keep the reset going for ever.
    DynArray<CDeviceLossClient*> videos;
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        videos = m_LostVideos;
        m_LostVideos.Resize(0);
    }
    for (CDeviceLossClient* video : videos)
        video->OnResetDevice();
    for (CDeviceLossClient* object : Snapshot(&m_DeviceLock, m_RenderObjects))
        object->OnResetDevice();
}
