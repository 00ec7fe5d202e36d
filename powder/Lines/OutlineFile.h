#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

// One outline file read with a line loader of its own: its points in pixels of the 1920 x 1080 level
// picture (y down), closed by the loader's copy of the first point; its "count" (0 unless it was at
// least 3) and its "color". 1 when the outline has a point; 0 (no points, count 0) when the file is
// missing or damaged.
int LoadOutline(const String& fileName, DynArray<D3DXVECTOR2>& points, int& nCount, int& nColour);
