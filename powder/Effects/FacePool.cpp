/*
 * Lends single face records from a block pool it does not own; the constructor swaps the global
 * clip-on pool and the destructor swaps it back, so nested instances must end in reverse order.
 */
#include "powder/Effects/FacePool.h"

#include "powder/Effects/ClipOnPool.h"
#include "powder/Effects/JellyFace.h"

CPooledFaces::CPooledFaces(CBlockPool<CJellyFace>& pool) : m_Pool(pool)
{
    m_pPreviousClipOns = SetClipOnPool(&gClipOnPool);
}

CPooledFaces::~CPooledFaces()
{
    SetClipOnPool(m_pPreviousClipOns);
}

CJellyFace* CPooledFaces::AllocateFace()
{
    return m_Pool.Allocate(1);
}

void CPooledFaces::WarmUp()
{
    CJellyFace* pFace = AllocateFace();
    if (!pFace)
        return;
    pFace->CreateClipOns();
    pFace->Clear();
    m_Pool.Free(pFace, 1);
}
