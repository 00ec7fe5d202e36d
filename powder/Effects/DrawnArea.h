#pragma once

#include "platform/d3d9/D3D9Structs.h"
#include "powder/Effects/JellyTiles.h"

#include <vector>

// Where a target's draws have reached since it was last cleared, in squares of the view, so that the
// next clear need cover only those: everything else still holds the clear. Nothing is known (the next
// clear is the whole view) until a clear has been made through this record, after Forget, or when the
// target's surface or the view have changed since the last clear.
class CDrawnArea
{
public:
    CDrawnArea();
    // The rectangles a clear must cover now to leave the surface clear through the view (none when
    // nothing was drawn since the last clear).
    std::vector<D3DRECT> ClearRects(const void* pSurface, const D3DVIEWPORT9& view) const;
    // The clear was made over ClearRects: the draws from now on start a new record.
    void Cleared(const void* pSurface, const D3DVIEWPORT9& view);
    // Pixels a draw since the clear may have reached.
    void Drew(const D3DRECT& rect);
    void Forget();
    // The view the last clear was made through.
    const D3DVIEWPORT9& View() const { return m_View; }
    // The squares the draws since the last clear reached, as rectangles.
    std::vector<D3DRECT> DrawnRects() const { return m_Drawn.Rects(); }
    // The rectangles of the last clear, as ClearRects gave them.
    const std::vector<D3DRECT>& LastClear() const { return m_LastClear; }

private:
    bool Knows(const void* pSurface, const D3DVIEWPORT9& view) const;

    const void* m_pSurface = nullptr;
    D3DVIEWPORT9 m_View{0, 0, 0, 0, 0.0f, 1.0f};
    CJellyTiles m_Drawn;
    std::vector<D3DRECT> m_LastClear;
    bool m_bKnown = false;
};
