#include "powder/Overlays/Tutorials/TextObjectRelease.h"

#include "powder/NotBuiltYet.h"

void ReleaseTextObject(CTextObject*& pObject)
{
    // Text objects are made only by the drawing, which comes with the sprites; until then there is
    // never one to delete.
    if (!pObject)
        return;
    NOT_BUILT_YET("ReleaseTextObject");
    pObject = nullptr;
}
