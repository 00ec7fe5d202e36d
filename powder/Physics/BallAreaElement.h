#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

#include "powder/Physics/PhysicsConstants.h"

#include <cfloat>

class CBasicBall;

// A triangle of three balls that keeps its signed area. The sign follows the winding
// (counter-clockwise positive, y up) and the rest area keeps the sign of the triangle it was taken from.
class CBallAreaElement
{
public:
    // True when (a, b) is an edge in winding order: (ball0, ball1), (ball1, ball2) or (ball2, ball0).
    bool HasDirectedEdge(const CBasicBall* a, const CBasicBall* b) const;
    bool HasVertex(const CBasicBall* b) const { return b == m_pBall0 || b == m_pBall1 || b == m_pBall2; }

    float m_fK = 0.0f;
    // Stored and carried in files; the area pass does not use it.
    float m_fD = 0.0f;
    float m_fRestArea = FLT_MAX;
    float m_fArea = 0.0f;
    CBasicBall* m_pBall0 = nullptr;
    CBasicBall* m_pBall1 = nullptr;
    CBasicBall* m_pBall2 = nullptr;
    // The element's place in the world's solver list, which also tells its colour (SolverColors.h); -1
    // while it is not registered. The place and the joint mark share one word (the area pass reads
    // every record in every step).
    int m_nSolverIndex : kRecordPlaceBits = -1;
    // Set on the elements a merge adds between two bodies; merging never builds on such an element.
    unsigned m_bJoint : 32 - kRecordPlaceBits = 0;
};

static_assert(sizeof(CBallAreaElement) <= 48, "an area element record fills at most 48 bytes");

// 0.5 x ((p2.y - p0.y)(p1.x - p0.x) - (p1.y - p0.y)(p2.x - p0.x)).
float SignedTriangleArea(const D3DXVECTOR2& p0, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2);

// The number of pairs (j, k) with a[j] == b[k]; the j of the first such pair goes to *pFirst (when
// pFirst is not null and a pair exists).
int CountCommon(const DynArray<CBallAreaElement*>& a, const DynArray<CBallAreaElement*>& b, int* pFirst);
