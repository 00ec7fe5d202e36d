#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"

#include <cmath>

// The force passes. Reciprocals and square roots are computed exactly (a division and std::sqrt), never
// with the processor's approximations, so every machine produces the same bits: replays re-simulate.
// Each pass writes only the force lanes of the balls.

namespace
{

template <typename T> void PadList(DynArray<T*>& list, T* pFillWhenEmpty)
{
    const int nCount = list.GetSize();
    T* pFill = nCount > 0 ? list[nCount - 1] : pFillWhenEmpty;
    list.Resize(nCount + kSolverPadding);
    for (int i = nCount; i < nCount + kSolverPadding; ++i)
        list[i] = pFill;
    list.Resize(nCount);
}

void ClampRange(int& nFirst, int& nLast, int nCount)
{
    if (nFirst < 0)
        nFirst = 0;
    if (nLast > nCount)
        nLast = nCount;
}

void ApplySpringForce(const CBallSpring& spring)
{
    CBasicBall& b0 = *spring.m_pBall0;
    CBasicBall& b1 = *spring.m_pBall1;
    const float dx = b0.m_vPos.x - b1.m_vPos.x;
    const float dy = b0.m_vPos.y - b1.m_vPos.y;
    const float fLengthSq = dx * dx + dy * dy;
    // Coincident balls have no direction: no force.
    const float r = fLengthSq > 0.0f ? 1.0f / std::sqrt(fLengthSq) : 0.0f;
    const float nx = dx * r;
    const float ny = dy * r;
    const float fLength = fLengthSq * r;
    const float vn = (b0.m_vVel.x - b1.m_vVel.x) * nx + (b0.m_vVel.y - b1.m_vVel.y) * ny;
    const float f = (fLength - spring.m_fRestLength) * spring.m_fK + vn * spring.m_fD;
    const float fx = f * nx;
    const float fy = f * ny;
    b0.m_vForce.x -= fx;
    b0.m_vForce.y -= fy;
    b1.m_vForce.x += fx;
    b1.m_vForce.y += fy;
}

// Pushes the vertex opposite the edge (from -> to) along the edge's outward normal by s, and the two
// end vertices back by half of it each, so the edge's contributions sum to zero.
void PushAcrossEdge(float s, const D3DXVECTOR2& from, const D3DXVECTOR2& to, CBasicBall& opposite,
                    CBasicBall& endFrom, CBasicBall& endTo)
{
    const float ex = to.x - from.x;
    const float ey = to.y - from.y;
    const float fLengthSq = ex * ex + ey * ey;
    if (fLengthSq <= kDegenerateEdgeLengthSq)
        return;
    const float r = 1.0f / std::sqrt(fLengthSq);
    const float fx = s * (ey * r);
    const float fy = s * (-ex * r);
    opposite.m_vForce.x += fx;
    opposite.m_vForce.y += fy;
    endFrom.m_vForce.x -= 0.5f * fx;
    endFrom.m_vForce.y -= 0.5f * fy;
    endTo.m_vForce.x -= 0.5f * fx;
    endTo.m_vForce.y -= 0.5f * fy;
}

void ApplyAreaForce(CBallAreaElement& element)
{
    CBasicBall& b0 = *element.m_pBall0;
    CBasicBall& b1 = *element.m_pBall1;
    CBasicBall& b2 = *element.m_pBall2;
    const D3DXVECTOR2 p0 = b0.m_vPos;
    const D3DXVECTOR2 p1 = b1.m_vPos;
    const D3DXVECTOR2 p2 = b2.m_vPos;
    const float fArea = SignedTriangleArea(p0, p1, p2);
    element.m_fArea = fArea;
    const float s = (fArea - element.m_fRestArea) * element.m_fK;
    PushAcrossEdge(s, p1, p2, b0, b1, b2);
    PushAcrossEdge(s, p2, p0, b1, b2, b0);
    PushAcrossEdge(s, p0, p1, b2, b0, b1);
}

} // namespace

void CPowderPhysics::PadSolverArrays()
{
    PadList(m_Springs, m_SpringPool.GetData());
    PadList(m_Elements, m_ElementPool.GetData());
}

int CPowderPhysics::SolveSprings(int nFirst, int nLast)
{
    ClampRange(nFirst, nLast, m_Springs.GetSize());
    CBallSpring* const* ppSprings = m_Springs.GetData();
    for (int i = nFirst; i < nLast; ++i)
        ApplySpringForce(*ppSprings[i]);
    return 1;
}

int CPowderPhysics::SolveAreaElements(int nFirst, int nLast)
{
    ClampRange(nFirst, nLast, m_Elements.GetSize());
    CBallAreaElement* const* ppElements = m_Elements.GetData();
    for (int i = nFirst; i < nLast; ++i)
        ApplyAreaForce(*ppElements[i]);
    return 1;
}

int CPowderPhysics::SolveAll()
{
    SolveSprings(0, m_Springs.GetSize());
    SolveAreaElements(0, m_Elements.GetSize());
    return 1;
}
