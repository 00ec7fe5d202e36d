/*
 * Registers objects with the device, takes them off again and reports how many there are. Changes
 * go through two templates that hold m_DeviceLock, while the effect cache count takes
 * m_EffectCacheLock, the lock that guards that cache. A device loss moves texture handles and
 * active videos to lost lists and a reset empties those, so where an entry is found depends on the
 * state of the device.
 */
#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/ThreadWork/CriticalSectionLock.h"

namespace
{
// Every list of the device is changed under the device lock; null is never listed.
template <typename T> void AddUnlisted(CRITICAL_SECTION& section, DynArray<T*>& list, T* entry)
{
    CCriticalSectionLock lock(&section);
    if (entry)
        list.AddUnique(entry);
}

template <typename T> void RemoveListed(CRITICAL_SECTION& section, DynArray<T*>& list, T* entry)
{
    CCriticalSectionLock lock(&section);
    list.Remove(entry);
}
} // namespace

void CGraphicsDevice::AddEffect(CBaseEffect* pEffect)
{
    AddUnlisted(m_DeviceLock, m_Effects, pEffect);
}

void CGraphicsDevice::RemoveEffect(CBaseEffect* pEffect)
{
    RemoveListed(m_DeviceLock, m_Effects, pEffect);
}

void CGraphicsDevice::AddRenderObject(CDeviceLossClient* pObject)
{
    AddUnlisted(m_DeviceLock, m_RenderObjects, pObject);
}

void CGraphicsDevice::RemoveRenderObject(CDeviceLossClient* pObject)
{
    RemoveListed(m_DeviceLock, m_RenderObjects, pObject);
}

void CGraphicsDevice::AddRenderTarget(CDeviceLossClient* pTarget)
{
    AddUnlisted(m_DeviceLock, m_RenderTargets, pTarget);
}

void CGraphicsDevice::RemoveRenderTarget(CDeviceLossClient* pTarget)
{
    RemoveListed(m_DeviceLock, m_RenderTargets, pTarget);
}

void CGraphicsDevice::AddActiveVideo(CDeviceLossClient* pVideo)
{
    AddUnlisted(m_DeviceLock, m_ActiveVideos, pVideo);
}

void CGraphicsDevice::RemoveActiveVideo(CDeviceLossClient* pVideo)
{
    RemoveListed(m_DeviceLock, m_ActiveVideos, pVideo);
}

// LoseClients moves the active videos to the lost list, so a video that goes away before the reset
// must leave through here; RemoveActiveVideo searches the active list alone.
void CGraphicsDevice::RemoveLostVideo(CDeviceLossClient* pVideo)
{
    RemoveListed(m_DeviceLock, m_LostVideos, pVideo);
}

void CGraphicsDevice::AddTextureHandle(CTextureHandle* pHandle)
{
    AddUnlisted(m_DeviceLock, m_TextureHandles, pHandle);
}

void CGraphicsDevice::RemoveTextureHandle(CTextureHandle* pHandle)
{
    // A handle that dies while the device is lost sits in the lost list.
    CCriticalSectionLock lock(&m_DeviceLock);
    // One lock spans both searches, so LoseClients or RestoreClients cannot move the handle from
    // one list to the other between them.
    if (!m_TextureHandles.Remove(pHandle))
        m_LostTextureHandles.Remove(pHandle);
}

void CGraphicsDevice::AddCacheHolder(CacheHolderRelease release)
{
    AddUnlisted(m_DeviceLock, m_CacheHolders, release);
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

// The number may be outdated once the lock is dropped. With 2 videos active and none lost,
// LoseClients leaves 0 here and 2 in GetLostVideoCount.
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
