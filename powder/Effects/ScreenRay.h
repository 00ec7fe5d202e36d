#pragma once

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

// Between world points and screen pixels (x to the right, y downwards, on a screen of width x height).

// The ray through a pixel for a view and projection: the origin is the eye, the direction points into
// the picture (not normalised).
void ScreenPointToRay(const D3DXMATRIX& view, const D3DXMATRIX& projection, float x, float y, float width,
                      float height, D3DXVECTOR3& vOrigin, D3DXVECTOR3& vDirection);
// The pixel of a world point through a world-view-projection matrix; false (and the pixel left alone)
// when the point lies in the eye's plane.
bool ProjectToScreen(const D3DXMATRIX& worldViewProjection, const D3DXVECTOR3& vPoint, float width,
                     float height, D3DXVECTOR2& vPixel);
// Where the ray meets the plane z = 0; false when it runs parallel to it.
bool IntersectLevelPlane(const D3DXVECTOR3& vOrigin, const D3DXVECTOR3& vDirection, D3DXVECTOR3& vPoint);
