#include "powder/Effects/JellyClipOn.h"

#include "powder/NotBuiltYet.h"

void CJellyClipOn::Release()
{
    NOT_BUILT_YET("CJellyClipOn::Release");
}

void FreeClipOn(CJellyClipOn*)
{
    NOT_BUILT_YET("FreeClipOn");
}
