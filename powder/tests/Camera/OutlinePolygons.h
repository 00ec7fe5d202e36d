// Outline polygons the mesher tests build their cases from.
#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <algorithm>
#include <vector>

namespace outline_polygons
{

using TPolygon = std::vector<D3DXVECTOR2>;

inline TPolygon Rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The same outline wound the other way round.
inline TPolygon Reversed(TPolygon polygon)
{
    std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

} // namespace outline_polygons
