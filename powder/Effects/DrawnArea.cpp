#include "powder/Effects/DrawnArea.h"

#include "powder/Effects/QuadBounds.h"

namespace
{
// The side of the squares the drawn area is kept in: smaller squares follow the draws more closely
// and make more rectangles to clear (each a clear of its own).
constexpr LONG kDrawnTile = 32;
} // namespace

CDrawnArea::CDrawnArea() : m_Drawn(kDrawnTile, D3DRECT{0, 0, 0, 0}) {}

std::vector<D3DRECT> CDrawnArea::ClearRects(const void* pSurface, const D3DVIEWPORT9& view) const
{
    if (!Knows(pSurface, view))
        return {WholeViewRect(view)};
    return m_Drawn.Rects();
}

void CDrawnArea::Cleared(const void* pSurface, const D3DVIEWPORT9& view)
{
    m_LastClear = ClearRects(pSurface, view);
    m_pSurface = pSurface;
    m_View = view;
    m_Drawn = CJellyTiles(kDrawnTile, WholeViewRect(view));
    m_bKnown = pSurface != nullptr;
}

void CDrawnArea::Drew(const D3DRECT& rect)
{
    m_Drawn.Mark(rect);
}

void CDrawnArea::Forget()
{
    m_bKnown = false;
}

bool CDrawnArea::Knows(const void* pSurface, const D3DVIEWPORT9& view) const
{
    return m_bKnown && pSurface == m_pSurface && view.X == m_View.X && view.Y == m_View.Y &&
           view.Width == m_View.Width && view.Height == m_View.Height;
}
