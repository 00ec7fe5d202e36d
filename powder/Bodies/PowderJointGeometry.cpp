/*
 * Works out where two bodies can be joined, tests whether the joint would fit and takes the pool
 * records for it. FindJointCorners fills the corners that IsJointShapeSound and TakeJointRecords
 * then read, so it has to succeed first; neither of them checks the corner pointers for null.
 * Winding carries the geometry: the direction of an edge tells on which side of a ball a neighbour
 * lies, and the sign of an area tells whether an element is wound the right way.
 */
#include "powder/Bodies/PowderJointGeometry.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameSetup.h"

#include <cmath>

namespace
{
constexpr int kCorners = 3;
constexpr float kJointTolerance = 0.2f;
// What a missing body spring counts as: no expected area can match it.
constexpr float kMissingSpringLength = -1000.0f;

// A pointer stays null when no outline edge was found on that side, and FindJointCorners then
// gives up.
struct TOutlineNeighbours
{
    CBasicBall* pAfter = nullptr;
    CBasicBall* pBefore = nullptr;
};

CBasicBall* CornerOf(const CBallAreaElement& element, int k)
{
    if (k == 0)
        return element.m_pBall0;
    return k == 1 ? element.m_pBall1 : element.m_pBall2;
}

int CornerIndexOf(const CBallAreaElement& element, const CBasicBall* pBall)
{
    for (int k = 0; k < kCorners; ++k)
    {
        if (CornerOf(element, k) == pBall)
            return k;
    }
    return -1;
}

bool AnotherElementHasEdge(const DynArray<CBallAreaElement*>& elements, const CBallAreaElement* pSkip,
                           const CBasicBall* pFrom, const CBasicBall* pTo)
{
    for (const CBallAreaElement* pElement : elements)
    {
        // Joint elements are passed over, so an edge covered only by an earlier joint still counts
        // as outline.
        if (pElement != pSkip && !pElement->m_bJoint && pElement->HasDirectedEdge(pFrom, pTo))
            return true;
    }
    return false;
}

// An edge of the ball's elements that no other of them shares in the opposite direction lies on the
// body's outline: its far end follows the ball (after) or precedes it (before) going round the body.
TOutlineNeighbours FindOutlineNeighbours(const CBasicBall& ball)
{
    TOutlineNeighbours result;
    const DynArray<CBallAreaElement*>& elements = ball.m_Elements;
    for (const CBallAreaElement* pElement : elements)
    {
        const int k = pElement->m_bJoint ? -1 : CornerIndexOf(*pElement, &ball);
        if (k < 0)
            continue;
        // With the ball at corner 1, next is corner 2 and previous is corner 3 % 3 = 0. Adding 2
        // instead of subtracting 1 keeps the index from going negative at corner 0.
        CBasicBall* pNext = CornerOf(*pElement, (k + 1) % kCorners);
        CBasicBall* pPrev = CornerOf(*pElement, (k + 2) % kCorners);
        // This element runs the edge from ball to next, so a neighbour of the same winding would
        // run it from next to ball. The first outline edge found wins; later elements do not
        // replace it.
        if (!result.pAfter && !AnotherElementHasEdge(elements, pElement, pNext, &ball))
            result.pAfter = pNext;
        if (!result.pBefore && !AnotherElementHasEdge(elements, pElement, &ball, pPrev))
            result.pBefore = pPrev;
    }
    return result;
}

float Distance(const CBasicBall& a, const CBasicBall& b)
{
    const D3DXVECTOR2 d = a.m_vPos - b.m_vPos;
    return D3DXVec2Length(&d);
}

float RestLengthBetween(const CBasicBall& from, const CBasicBall& to)
{
    const CBallSpring* pSpring = from.FindSpringTo(&to);
    return pSpring ? pSpring->m_fRestLength : kMissingSpringLength;
}

// Written so that a NaN anywhere fails.
bool IsNear(float fValue, float fExpected)
{
    // The tolerance scales with the expected value: 10 accepts about 8 to 12, and a negative
    // expectation accepts nothing.
    return std::fabs(fValue - fExpected) <= kJointTolerance * fExpected;
}

float AreaOf(CBasicBall* const (&apBalls)[3])
{
    return SignedTriangleArea(apBalls[0]->m_vPos, apBalls[1]->m_vPos, apBalls[2]->m_vPos);
}

CBallAreaElement* TakeJointElement(CPowderPhysics& physics, CBasicBall* const (&apBalls)[3], float fK)
{
    CBallAreaElement* pElement = physics.CreateAreaElement(apBalls[0], apBalls[1], apBalls[2], fK, 0.0f);
    if (pElement)
        pElement->m_bJoint = 1;
    return pElement;
}

// Records that were never registered go straight back to their pools.
void GiveBackSpring(CPowderPhysics& physics, CBallSpring*& pSpring)
{
    // TakeJointRecords gives back all four records whichever of them it obtained, so null is an
    // ordinary case here.
    if (!pSpring)
        return;
    physics.FreeSpring(pSpring);
    pSpring = nullptr;
}

void GiveBackElement(CPowderPhysics& physics, CBallAreaElement*& pElement)
{
    if (!pElement)
        return;
    *pElement = CBallAreaElement();
    // The record was reset first, so what was set for this joint does not go back to the pool with
    // it.
    physics.m_ElementPool.Free(pElement, 1);
    pElement = nullptr;
}
} // namespace

bool FindJointCorners(CBasicBall& a, CBasicBall& b, TJointCorners& corners)
{
    const TOutlineNeighbours na = FindOutlineNeighbours(a);
    const TOutlineNeighbours nb = FindOutlineNeighbours(b);
    if (!na.pAfter || !na.pBefore || !nb.pAfter || !nb.pBefore)
        return false;
    // Where two bodies of equal winding face each other their outlines run in opposite directions,
    // so the ball before a is paired with the one after b, and the ball after a with the one
    // before b.
    const D3DXVECTOR2 vLower = na.pBefore->m_vPos - nb.pAfter->m_vPos;
    const D3DXVECTOR2 vUpper = na.pAfter->m_vPos - nb.pBefore->m_vPos;
    corners.pA = &a;
    corners.pB = &b;
    if (D3DXVec2Length(&vLower) <= D3DXVec2Length(&vUpper))
    {
        // Example with y up: a (0,0), b (2,0), E (0,-2), F (2,-2). Both b, a, E and F, b, E then
        // run counter-clockwise with area 2.
        corners.pE = na.pBefore;
        corners.pF = nb.pAfter;
        corners.apElement0[0] = &b;
        corners.apElement0[1] = &a;
        corners.apElement0[2] = na.pBefore;
        corners.apElement1[0] = nb.pAfter;
        corners.apElement1[1] = &b;
        corners.apElement1[2] = na.pBefore;
    }
    else
    {
        // The mirrored side, E and F now above a and b, needs the opposite corner order to stay
        // counter-clockwise.
        corners.pE = na.pAfter;
        corners.pF = nb.pBefore;
        corners.apElement0[0] = &a;
        corners.apElement0[1] = &b;
        corners.apElement0[2] = na.pAfter;
        corners.apElement1[0] = nb.pBefore;
        corners.apElement1[1] = na.pAfter;
        corners.apElement1[2] = &b;
    }
    return true;
}

bool IsJointShapeSound(const TJointCorners& corners)
{
    const CBasicBall& a = *corners.pA;
    const CBasicBall& b = *corners.pB;
    const CBasicBall& e = *corners.pE;
    const CBasicBall& f = *corners.pF;
    const float fRestAE = RestLengthBetween(a, e);
    const float fRestBF = RestLengthBetween(b, f);
    // Half of base times height: the base is the rest length of a-E, the height the mean radius of
    // E and a plus the radius of b. With all radii 1 and a rest length of 2 that is 2 * (1 + 1) /
    // 2 = 2, so areas from about 1.6 to 2.4 pass.
    const float fExpected0 = fRestAE * ((e.m_fRadius + a.m_fRadius) / 2.0f + b.m_fRadius) / 2.0f;
    const float fExpected1 = fRestBF * ((f.m_fRadius + b.m_fRadius) / 2.0f + e.m_fRadius) / 2.0f;
    const float fArea0 = AreaOf(corners.apElement0);
    const float fArea1 = AreaOf(corners.apElement1);
    // Stated, not left to the tolerance: a missing spring or a backward element never makes a joint.
    if (fRestAE == kMissingSpringLength || fRestBF == kMissingSpringLength || !(fArea0 > 0.0f) ||
        !(fArea1 > 0.0f))
        return false;
    return IsNear(fArea0, fExpected0) && IsNear(fArea1, fExpected1) &&
           IsNear(Distance(a, b), a.m_fRadius + b.m_fRadius) &&
           IsNear(Distance(e, f), e.m_fRadius + f.m_fRadius);
}

bool TakeJointRecords(CPowderPhysics& physics, const TGameSetup& setup, const TJointCorners& corners,
                      float fStrength, TJointRecords& records)
{
    const float fAreaK = setup.fPowderAreaK * fStrength;
    const float fK = setup.fPowderAttachK * fStrength;
    const float fD = setup.fPowderAttachD * fStrength;
    // All four are requested before any is checked, which leaves a single failure path for every
    // mix of full and empty pools.
    records.pElement0 = TakeJointElement(physics, corners.apElement0, fAreaK);
    records.pElement1 = TakeJointElement(physics, corners.apElement1, fAreaK);
    records.pSpring0 =
        physics.CreateSpring(corners.pA, corners.pB, Distance(*corners.pA, *corners.pB), fK, fD);
    // Both springs take the current distance as rest length, so a new joint starts unstretched
    // even if the balls do not touch exactly.
    records.pSpring1 =
        physics.CreateSpring(corners.pE, corners.pF, Distance(*corners.pE, *corners.pF), fK, fD);
    if (records.pElement0 && records.pElement1 && records.pSpring0 && records.pSpring1)
        return true;
    // Each call also nulls its field through the reference, so a failed call leaves no pointer to
    // a freed record behind.
    GiveBackSpring(physics, records.pSpring0);
    GiveBackSpring(physics, records.pSpring1);
    GiveBackElement(physics, records.pElement0);
    GiveBackElement(physics, records.pElement1);
    return false;
}
