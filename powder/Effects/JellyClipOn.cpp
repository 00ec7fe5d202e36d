#include "powder/Effects/JellyClipOn.h"

#include "powder/NotBuiltYet.h"

void CJellyClipOn::Release()
{
    NOT_BUILT_YET("CJellyClipOn::Release");
}

void CJellyClipOn::UpdatePlacement(const D3DXVECTOR2*)
{
    NOT_BUILT_YET("CJellyClipOn::UpdatePlacement");
}

void FreeClipOn(CJellyClipOn*)
{
    NOT_BUILT_YET("FreeClipOn");
}
