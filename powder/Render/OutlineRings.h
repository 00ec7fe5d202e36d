#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <vector>

// The closed ring an outline describes: its points without repeats of the point before (the last
// point's copy of the first included), in the outline's order. Empty when fewer than three distinct
// points remain or a point is not a finite number.
std::vector<D3DXVECTOR2> OutlineRing(const D3DXVECTOR2* pPoints, int nCount);
