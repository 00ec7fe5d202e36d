/*
 * Lets tests compare two lists of pixel rectangles exactly, corner by corner.
 */
#pragma once

#include "platform/d3d9/D3D9Structs.h"

#include <algorithm>
#include <vector>

// The same rectangles in the same order.
inline bool SameRects(const std::vector<D3DRECT>& a, const std::vector<D3DRECT>& b)
{
    // Passing both ends makes lists of different lengths unequal instead of reading past the
    // shorter one; two empty lists match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const D3DRECT& p, const D3DRECT& q)
                      { return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2; });
}
