#pragma once

#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

// The world box around some quads; empty (min above max) until something is added.
struct TQuadBounds
{
    D3DXVECTOR3 vMin{1e30f, 1e30f, 1e30f};
    D3DXVECTOR3 vMax{-1e30f, -1e30f, -1e30f};
    bool IsEmpty() const { return vMin.x > vMax.x; }
    // The box of everything: it reaches the whole of any view.
    static TQuadBounds Unbounded();
    void Add(float x, float y, float z);
    void Add(const TQuadBounds& other);
};

// The view's pixels, as a rectangle.
D3DRECT WholeViewRect(const D3DVIEWPORT9& view);
// The pixels of the view the box can reach on screen through the matrix, with a margin beyond any
// rounding of the edges; the whole view when part of the box lies behind the eye or a coordinate is
// not a number.
D3DRECT ScreenRectOf(const TQuadBounds& bounds, const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection);
// The same for one square about (x, y, z) reaching w either way along x and y.
D3DRECT ScreenRectOfSquare(const D3DXVECTOR4& square, const D3DVIEWPORT9& view,
                           const D3DXMATRIX& viewProjection);
