#pragma once

#include "platform/d3dx9/D3DXVector.h"

// Squared distance between the segment a-b and the axis-aligned box lo-hi (0 when they meet).
// Exact: for two disjoint convex shapes in the plane the closest pair involves an end point of the
// segment or a corner of the box. A zero-length segment is treated as a point.
float SegmentBoxDistanceSq(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& lo,
                           const D3DXVECTOR2& hi);

// Squared distance from p to the segment a-b.
float PointSegmentDistanceSq(const D3DXVECTOR2& p, const D3DXVECTOR2& a, const D3DXVECTOR2& b);
