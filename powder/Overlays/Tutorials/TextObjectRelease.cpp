#include "powder/Overlays/Tutorials/TextObjectRelease.h"

#include "coreengine/Graphics/Text/TextObject.h"

void ReleaseTextObject(CTextObject*& pObject)
{
    // Text objects go back to their own pool.
    delete pObject;
    pObject = nullptr;
}
