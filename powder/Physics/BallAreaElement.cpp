/*
 * Holds the winding, signed-area and shared-element tests that the neighbour search builds on.
 */
#include "powder/Physics/BallAreaElement.h"

bool CBallAreaElement::HasDirectedEdge(const CBasicBall* a, const CBasicBall* b) const
{
    return (a == m_pBall0 && b == m_pBall1) || (a == m_pBall1 && b == m_pBall2) ||
           (a == m_pBall2 && b == m_pBall0);
}

float SignedTriangleArea(const D3DXVECTOR2& p0, const D3DXVECTOR2& p1, const D3DXVECTOR2& p2)
{
    // Counter-clockwise (0,0), (1,0), (0,1) gives 0.5 x (1 x 1 - 0 x 0) = 0.5; swapping two
    // corners gives -0.5.
    return 0.5f * ((p2.y - p0.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p0.x));
}

int CountCommon(const DynArray<CBallAreaElement*>& a, const DynArray<CBallAreaElement*>& b, int* pFirst)
{
    int nCommon = 0;
    for (int j = 0; j < a.GetSize(); ++j)
    {
        for (int k = 0; k < b.GetSize(); ++k)
        {
            if (a[j] != b[k])
                continue;
            // Without a match *pFirst keeps the caller's value.
            if (nCommon == 0 && pFirst)
                *pFirst = j;
            ++nCommon;
        }
    }
    return nCommon;
}
