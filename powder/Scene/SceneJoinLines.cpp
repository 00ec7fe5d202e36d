/*
 * Finds still, closed outlines that share a stretch of border and takes the doubled edges out.
 * JoinTouchingOutlines tries each corner of one outline against the others, IsEntry recognises
 * where a shared stretch begins, and FindExit looks for its other end. Join then works directly on
 * the line objects' points, so later corners and pairs are tested against outlines already changed
 * by earlier joins.
 */
#include "powder/Scene/SceneJoinLines.h"

#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

namespace
{

// Entry and exit corners: edges running the same way on the outer side, and back along each other
// on the shared side.
constexpr float kSameWay = 0.0f;
constexpr float kOpposite = -0.5f;
constexpr float kJoinDistance = 4.0f;

// A still, closed outline: its last point repeats its first, so its corners are points 0 .. n - 1 and
// every corner has an edge before and after it.
bool IsJoinable(const CLineObject& line)
{
    if (line.m_bAnimated || !line.m_pPoints || line.m_dwNumLines < 3)
        return false;
    const D3DXVECTOR2& first = line.m_pPoints[0];
    const D3DXVECTOR2& last = line.m_pPoints[line.m_dwNumLines];
    return first.x == last.x && first.y == last.y;
}

// The remainder of a negative number is negative in C++, hence the second step: for i = -1 and n =
// 4 it gives 3, the edge before corner 0.
int Wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// Corners and edges of one outline, indexed cyclically.
struct TOutline
{
    CLineObject* pLine;
    int n;

    const D3DXVECTOR2& Corner(int i) const { return pLine->m_pPoints[Wrap(i, n)]; }
    const D3DXVECTOR2& Edge(int i) const { return pLine->m_pDirections[Wrap(i, n)]; }
};

float Dot(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

bool Near(const D3DXVECTOR2& a, const D3DXVECTOR2& b, float fLimitSq)
{
    const D3DXVECTOR2 d = a - b;
    return Dot(d, d) < fLimitSq;
}

// Take squares r (0,0) (10,0) (10,10) (0,10) and s (10,0) (20,0) (20,10) (10,10). At (10,0), j = 1
// and l = 0: the edges s0 and r0 both run right, while s3 runs down against r1 running up, so the
// shared side starts here. It ends at m = 2 and q = 3.
bool IsEntry(const TOutline& r, int j, const TOutline& s, int l, float fLimitSq)
{
    return Near(s.Corner(l), r.Corner(j), fLimitSq) && Dot(s.Edge(l), r.Edge(j - 1)) > kSameWay &&
           Dot(s.Edge(l - 1), r.Edge(j)) < kOpposite;
}

bool IsExit(const TOutline& r, int m, const TOutline& s, int q, float fLimitSq)
{
    return Near(s.Corner(q), r.Corner(m), fLimitSq) && Dot(s.Edge(q - 1), r.Edge(m)) > kSameWay &&
           Dot(s.Edge(q), r.Edge(m - 1)) < kOpposite;
}

// Forward around r from j + 1 and, for each corner, backward around s from l - 1.
bool FindExit(const TOutline& r, int j, const TOutline& s, int l, float fLimitSq, int& mOut, int& qOut)
{
    // Starting at 1 and stopping before n keeps the entry corners from being taken as the exit.
    // The first match wins, so the nearest exit along r is used.
    for (int dm = 1; dm < r.n; ++dm)
    {
        for (int dq = 1; dq < s.n; ++dq)
        {
            if (IsExit(r, j + dm, s, l - dq, fLimitSq))
            {
                mOut = Wrap(j + dm, r.n);
                qOut = Wrap(l - dq, s.n);
                return true;
            }
        }
    }
    return false;
}

// Corner 0 is stored twice, and both copies must move or the outline would no longer pass
// IsJoinable. The index must already be wrapped.
void MoveCorner(const TOutline& o, int i, const D3DXVECTOR2& p)
{
    o.pLine->m_pPoints[i] = p;
    if (i == 0)
        o.pLine->m_pPoints[o.n] = p;
}

// The edges at a moved corner are registered where they now lie.
void ReRegisterEdgesAt(const TOutline& o, int i, GridHolder* pGrid)
{
    if (!pGrid)
        return;
    for (int e : {Wrap(i - 1, o.n), i})
    {
        pGrid->RemoveSegment(o.pLine, static_cast<std::uint32_t>(e));
        pGrid->InsertSegment(o.pLine, static_cast<std::uint32_t>(e), 0);
    }
}

// Removes edges nFrom up to but not including nTo, passing through 0 if needed: with n = 4, from 3
// to 0 removes just edge 3. An nTo outside 0 .. n - 1 would never be reached.
void RemoveEdges(const TOutline& o, int nFrom, int nTo, GridHolder* pGrid)
{
    for (int e = nFrom; e != nTo; e = Wrap(e + 1, o.n))
        o.pLine->MarkSegmentRemoved(static_cast<std::uint32_t>(e), pGrid);
}

void Join(const TOutline& r, int j, const TOutline& s, int l, int m, int q, GridHolder* pGrid)
{
    const D3DXVECTOR2 mid = (r.Corner(j) + s.Corner(l)) * 0.5f;
    MoveCorner(r, j, mid);
    MoveCorner(s, l, mid);
    r.pLine->RebuildSegments();
    s.pLine->RebuildSegments();
    ReRegisterEdgesAt(r, j, pGrid);
    ReRegisterEdgesAt(s, l, pGrid);
    // Edge j of r and edge l - 1 of s were just registered again as edges of the moved corners, so
    // the removal has to come last.
    RemoveEdges(r, j, m, pGrid);
    RemoveEdges(s, q, l, pGrid);
}

void JoinAtCorner(const TOutline& r, int j, const TOutline& s, float fLimitSq, GridHolder* pGrid)
{
    for (int l = 0; l < s.n; ++l)
    {
        if (!IsEntry(r, j, s, l, fLimitSq))
            continue;
        int m = 0;
        int q = 0;
        if (FindExit(r, j, s, l, fLimitSq, m, q))
            Join(r, j, s, l, m, q, pGrid);
    }
}

TOutline OutlineOf(CLineObject* pLine)
{
    return {pLine, static_cast<int>(pLine->m_dwNumLines)};
}

} // namespace

void JoinTouchingOutlines(DynArray<CLineObject*>& lines, float fLevelScale, GridHolder* pGrid)
{
    const float fLimit = kJoinDistance * fLevelScale;
    const float fLimitSq = fLimit * fLimit;
    for (CLineObject* pR : lines)
    {
        if (!pR || !IsJoinable(*pR))
            continue;
        const TOutline r = OutlineOf(pR);
        for (int j = 0; j < r.n; ++j)
        {
            // Each pair is met in both orders. IsExit is IsEntry with the outlines swapped, so the
            // far end of a shared stretch can act as the entry on the other visit and be drawn to
            // its midpoint too.
            for (CLineObject* pS : lines)
            {
                if (pS && pS != pR && IsJoinable(*pS))
                    JoinAtCorner(r, j, OutlineOf(pS), fLimitSq, pGrid);
            }
        }
    }
}

void CGameScene::JoinTouchingLines()
{
    JoinTouchingOutlines(m_LineObjects, m_fLevelScale, m_pGrid);
}
