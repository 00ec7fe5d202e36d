/*
 * Hands out clip-on records one at a time, building the pool on demand and returning null if that
 * fails.
 */
#include "powder/Effects/ClipOnPool.h"

CClipOnBlockPool gClipOnPool;

CJellyClipOn* CClipOnBlockPool::Alloc()
{
    if (!m_Records.IsInitialised() && !m_Records.Init(kClipOnPoolSize, 1))
        return nullptr;
    return m_Records.Allocate(1);
}

void CClipOnBlockPool::Free(CJellyClipOn* pClipOn)
{
    m_Records.Free(pClipOn, 1);
}
