/*
 * Keeps one list of screen rectangles per particle type and fills a list only when it is asked
 * for. All lists belong to one view and matrix, so a call with another pair marks every type stale
 * before the new pair is stored.
 */
#include "powder/Effects/QuadScreenRects.h"

#include "powder/Effects/QuadBounds.h"

#include <cstring>

void CQuadScreenRects::Forget()
{
    // Only the flags are cleared; the lists keep their memory for the next fill.
    m_Worked.assign(m_Worked.size(), false);
}

bool CQuadScreenRects::SameView(const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection) const
{
    // Bit for bit: the rectangles are reused only where working them out again gives the same.
    return m_bHasView && std::memcmp(&m_View, &view, sizeof(view)) == 0 &&
           std::memcmp(&m_ViewProjection, &viewProjection, sizeof(viewProjection)) == 0;
}

const std::vector<D3DRECT>& CQuadScreenRects::Of(std::size_t nType, const std::vector<D3DXVECTOR4>& quads,
                                                 const D3DVIEWPORT9& view, const D3DXMATRIX& viewProjection)
{
    if (!SameView(view, viewProjection))
    {
        Forget();
        m_View = view;
        m_ViewProjection = viewProjection;
        m_bHasView = true;
    }
    if (nType >= m_Rects.size())
    {
        // Growing the outer vector may move the lists, so a reference returned earlier must not be
        // held across a call with a higher type.
        m_Rects.resize(nType + 1);
        m_Worked.resize(nType + 1, false);
    }
    std::vector<D3DRECT>& rects = m_Rects[nType];
    // A changed quad count also forces a refill, but quads moved in place are noticed only through
    // Forget.
    if (m_Worked[nType] && rects.size() == quads.size())
        return rects;
    rects.clear();
    rects.reserve(quads.size());
    for (const D3DXVECTOR4& quad : quads)
        rects.push_back(ScreenRectOfSquare(quad, view, viewProjection));
    m_Worked[nType] = true;
    return rects;
}
