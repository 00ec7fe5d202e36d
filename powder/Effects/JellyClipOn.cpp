#include "powder/Effects/JellyClipOn.h"
#include "coreengine/Diagnostics/AbsentHook.h"

#include "powder/NotBuiltYet.h"

namespace
{
IClipOnPool* gClipOnPool = nullptr;
} // namespace

void CJellyClipOn::Init(const char*, CPowderBall*)
{
    NOT_BUILT_YET("CJellyClipOn::Init");
}

void CJellyClipOn::Setup(const COrientedBoundingBox2D&, CRenderObject*)
{
    NOT_BUILT_YET("CJellyClipOn::Setup");
}

void CJellyClipOn::Release()
{
    NOT_BUILT_YET("CJellyClipOn::Release");
}

void CJellyClipOn::UpdatePlacement(const D3DXVECTOR2*)
{
    NOT_BUILT_YET("CJellyClipOn::UpdatePlacement");
}

IClipOnPool* SetClipOnPool(IClipOnPool* pPool)
{
    IClipOnPool* pPrevious = gClipOnPool;
    gClipOnPool = pPool;
    return pPrevious;
}

CJellyClipOn* AllocClipOn()
{
    IClipOnPool* pPool = InstalledOrReported(gClipOnPool, "IClipOnPool");
    return pPool ? pPool->Alloc() : nullptr;
}

void FreeClipOn(CJellyClipOn* pClipOn)
{
    if (!pClipOn)
        return;
    if (!gClipOnPool)
    {
        // Only a pool hands out records; one coming back without it was made elsewhere.
        NOT_BUILT_YET("FreeClipOn");
        return;
    }
    gClipOnPool->Free(pClipOn);
}
