#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/Utility/CriticalSectionLock.h"

namespace
{
template <typename T> void AddUnlisted(DynArray<T*>& list, T* entry)
{
    if (entry)
        list.AddUnique(entry);
}
} // namespace

void CGraphicsDevice::AddEffect(CBaseEffect* pEffect)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    AddUnlisted(m_Effects, pEffect);
}

void CGraphicsDevice::RemoveEffect(CBaseEffect* pEffect)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    m_Effects.Remove(pEffect);
}

void CGraphicsDevice::AddRenderObject(CDeviceLossClient* pObject)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    AddUnlisted(m_RenderObjects, pObject);
}

void CGraphicsDevice::RemoveRenderObject(CDeviceLossClient* pObject)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    m_RenderObjects.Remove(pObject);
}

void CGraphicsDevice::AddRenderTarget(CDeviceLossClient* pTarget)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    AddUnlisted(m_RenderTargets, pTarget);
}

void CGraphicsDevice::RemoveRenderTarget(CDeviceLossClient* pTarget)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    m_RenderTargets.Remove(pTarget);
}

void CGraphicsDevice::AddActiveVideo(CDeviceLossClient* pVideo)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    AddUnlisted(m_ActiveVideos, pVideo);
}

void CGraphicsDevice::RemoveActiveVideo(CDeviceLossClient* pVideo)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    m_ActiveVideos.Remove(pVideo);
}

void CGraphicsDevice::RemoveLostVideo(CDeviceLossClient* pVideo)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    m_LostVideos.Remove(pVideo);
}

void CGraphicsDevice::AddTextureHandle(CTextureHandle* pHandle)
{
    CCriticalSectionLock lock(&m_DeviceLock);
    AddUnlisted(m_TextureHandles, pHandle);
}

void CGraphicsDevice::RemoveTextureHandle(CTextureHandle* pHandle)
{
    // A handle that dies while the device is lost sits in the lost list.
    CCriticalSectionLock lock(&m_DeviceLock);
    if (!m_TextureHandles.Remove(pHandle))
        m_LostTextureHandles.Remove(pHandle);
}

int CGraphicsDevice::GetEffectCacheSize()
{
    std::lock_guard<std::mutex> lock(m_EffectCacheLock);
    return m_EffectCache.GetSize();
}

int CGraphicsDevice::GetTextureCacheSize()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_TextureCache.GetSize();
}

int CGraphicsDevice::GetTextureHandleCount()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_TextureHandles.GetSize();
}

int CGraphicsDevice::GetLostTextureHandleCount()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_LostTextureHandles.GetSize();
}

int CGraphicsDevice::GetActiveVideoCount()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_ActiveVideos.GetSize();
}

int CGraphicsDevice::GetLostVideoCount()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_LostVideos.GetSize();
}

int CGraphicsDevice::GetEffectCount()
{
    CCriticalSectionLock lock(&m_DeviceLock);
    return m_Effects.GetSize();
}
