/*
 * Reads one outline file through a temporary line loader, clearing the outputs first so that a
 * failed load leaves nothing of their earlier contents.
 */
#include "powder/Lines/OutlineFile.h"

#include "powder/Lines/LineLoader.h"

int LoadOutline(const String& fileName, DynArray<D3DXVECTOR2>& points, int& nCount, int& nColour)
{
    CLineLoader loader;
    points.Resize(0);
    nCount = 0;
    nColour = 0;
    if (!loader.LoadOutline(fileName.c_str()))
        return 0;
    points = loader.GetPoints();
    nCount = loader.GetCount() >= kMinOutlinePoints ? loader.GetCount() : 0;
    nColour = static_cast<int>(loader.GetColor());
    return points.IsEmpty() ? 0 : 1;
}
