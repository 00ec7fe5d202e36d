#pragma once

#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstddef>
#include <vector>

// The screen rectangles of the particle quads of each type, worked out once per fill of the quads for
// a view and camera: the height pass marks where its quads reached and the jelly image finds its tiles
// from the very same rectangles, so a frame places each quad once. A change of view or camera works
// them out afresh.
class CQuadScreenRects
{
public:
    // The quads were filled again: every rectangle kept is stale.
    void Forget();
    // The rectangles of the type's quads in the view through the matrix, one per quad in their order
    // (as ScreenRectOfSquare gives them).
    const std::vector<D3DRECT>& Of(std::size_t nType, const std::vector<D3DXVECTOR4>& quads,
                                   const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection);

private:
    bool SameView(const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection) const;

    D3DVIEWPORT9 m_View{};
    D3DXMATRIX m_ViewProjection{};
    bool m_bHasView = false;
    std::vector<std::vector<D3DRECT>> m_Rects;
    std::vector<bool> m_Worked;
};
