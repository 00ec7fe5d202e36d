/*
 * Finds a ball's linked balls and elements by walking its own spring and element lists. A spring
 * whose two balls share exactly one element lies on the outline, and that element's winding tells
 * whether the other ball comes next or previous. The neighbour queries share one search and differ
 * in when it stops.
 */
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"

namespace
{

enum class NeighbourWanted
{
    Both,
    NextOnly,
    PrevOnly
};

int CountMatchingVertices(const CBallAreaElement& e, const CBasicBall* pA, const CBasicBall* pB)
{
    const auto matches = [&](const CBasicBall* v) { return (v == pA || v == pB) ? 1 : 0; };
    return matches(e.m_pBall0) + matches(e.m_pBall1) + matches(e.m_pBall2);
}

// The one element shared by the two balls, or null when they share none or more than one (a spring
// inside the body).
const CBallAreaElement* SoleSharedElement(const CBasicBall& ball, const CBasicBall& other)
{
    int nFirst = -1;
    if (CountCommon(ball.m_Elements, other.m_Elements, &nFirst) != 1)
        return nullptr;
    // nFirst is valid here, because CountCommon sets it whenever it finds a pair.
    return ball.m_Elements[nFirst];
}

void FindOutlineNeighbours(const CBasicBall& ball, NeighbourWanted wanted, CBasicBall** ppNext,
                           CBasicBall** ppPrev)
{
    CBasicBall* pNext = nullptr;
    CBasicBall* pPrev = nullptr;
    for (const CBallSpring* pSpring : ball.m_Springs)
    {
        CBasicBall* pOther = pSpring->OtherBall(&ball);
        const CBallAreaElement* pShared = pOther ? SoleSharedElement(ball, *pOther) : nullptr;
        if (!pShared)
            continue;
        // In an element (A, B, C), seen from B, the edge (B, C) makes C the next ball and (A, B)
        // makes A the previous one.
        if (pShared->HasDirectedEdge(&ball, pOther))
            pNext = pOther;
        else if (pShared->HasDirectedEdge(pOther, &ball))
            pPrev = pOther;
        const bool bDone = (wanted == NeighbourWanted::Both && pNext && pPrev) ||
                           (wanted == NeighbourWanted::NextOnly && pNext) ||
                           (wanted == NeighbourWanted::PrevOnly && pPrev);
        if (bDone)
            break;
    }
    // A side that was not found is written as null, so callers need not clear their pointers
    // first.
    if (ppNext)
        *ppNext = pNext;
    if (ppPrev)
        *ppPrev = pPrev;
}

} // namespace

CBallSpring* CBasicBall::FindSpringTo(const CBasicBall* pOther) const
{
    for (CBallSpring* pSpring : m_Springs)
    {
        if (pSpring->m_pBall0 == pOther || pSpring->m_pBall1 == pOther)
            return pSpring;
    }
    return nullptr;
}

CBallAreaElement* CBasicBall::FindElementWith(const CBasicBall* pA, const CBasicBall* pB) const
{
    for (CBallAreaElement* pElement : m_Elements)
    {
        // Each vertex counts once, so with pA equal to pB a triangle of three different balls
        // scores 1 and is not returned.
        if (CountMatchingVertices(*pElement, pA, pB) == 2)
            return pElement;
    }
    return nullptr;
}

void CBasicBall::FindWindingNeighbours(CBasicBall** ppNext, CBasicBall** ppPrev) const
{
    FindOutlineNeighbours(*this, NeighbourWanted::Both, ppNext, ppPrev);
}

void CBasicBall::FindNextNeighbour(CBasicBall** ppNext) const
{
    FindOutlineNeighbours(*this, NeighbourWanted::NextOnly, ppNext, nullptr);
}

void CBasicBall::FindPrevNeighbour(CBasicBall** ppPrev) const
{
    FindOutlineNeighbours(*this, NeighbourWanted::PrevOnly, nullptr, ppPrev);
}
