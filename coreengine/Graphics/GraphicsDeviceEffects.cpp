/*
 * Hands out effects by name, creating one at the first request and sharing it until
 * ReleaseEffectCache empties the cache. m_EffectNames and m_EffectCache run in parallel, so an
 * index must mean the same effect in both. Names match without regard to case.
 */
#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/Graphics/Effect_DX9.h"

#include <new>

CBaseEffect* CGraphicsDevice::GetEffect(const String& name)
{
    // Held through creation too, so two threads cannot both create an effect for the same name.
    std::lock_guard<std::mutex> lock(m_EffectCacheLock);
    for (int i = 0; i < m_EffectNames.GetSize(); ++i)
    {
        if (m_EffectNames[i].EqualsNoCase(name))
        {
            m_EffectCache[i]->AddRef();
            return m_EffectCache[i];
        }
    }
    CBaseEffect* effect = CreateEffect(name);
    if (!effect)
        return nullptr;
    m_EffectNames.Add(name);
    m_EffectCache.Add(effect);
    effect->AddRef();
    return effect;
}

CBaseEffect* CGraphicsDevice::CreateEffect(const String& name)
{
    auto* effect = new (std::nothrow) CEffect_DX9(name);
    if (effect)
        effect->CreateEffectFromFile(name);
    return effect;
}

void CGraphicsDevice::ReleaseEffectCache()
{
    // The references are given up from a copy, so no Release runs while the non-recursive mutex is
    // held.
    DynArray<CBaseEffect*> cache;
    {
        std::lock_guard<std::mutex> lock(m_EffectCacheLock);
        cache = m_EffectCache;
        m_EffectCache.RemoveAll();
        m_EffectNames.RemoveAll();
    }
    for (CBaseEffect* effect : cache)
        effect->Release();
}
