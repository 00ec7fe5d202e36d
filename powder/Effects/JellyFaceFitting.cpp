#include "powder/Effects/JellyFace.h"
#include "powder/Effects/PlaneVectors.h"

#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/AddressHash.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

// Where a face goes on a body: every outline ball is tried as the top middle of the face's square,
// scored by how round the outline around it is (a half disc of the face's size), how well it faces
// outwards, and how much body lies under the square; the best ball wins (the first of equal scores).

namespace
{
using planevec::Dot;
using planevec::Length;

constexpr float kPi = 3.1415927f;
constexpr float kOnOutline = 1.0f;
constexpr float kShapeWeight = 2000.0f;
constexpr float kFacingWeight = 1000.0f;
constexpr float kCoverWeight = 3000.0f;
constexpr float kCornerWeight = 2000.0f;
constexpr float kDistanceWeight = 2.0f;
constexpr float kDistanceCap = 50.0f;
// How far the candidate stands off the chord of its outline stretch, in face sizes.
constexpr float kStandOff = 0.35f;
// The least body under the inner half of the square, as a share of that half.
constexpr float kLeastCover = 0.05f;

D3DXVECTOR2 Normalised(const D3DXVECTOR2& v)
{
    const float fLength = Length(v);
    return fLength > 0.0f ? v / fLength : v;
}

// The outline walked from a ball in one direction until the length reaches q (or the walk closes).
float WalkOutline(CBasicBall* pStart, bool bForward, float q, std::vector<CBasicBall*>& walk)
{
    walk.clear();
    float fLength = 0.0f;
    if (!(q > 0.0f))
        return fLength;
    CBasicBall* pCurrent = pStart;
    do
    {
        CBasicBall* pNext = nullptr;
        if (bForward)
            pCurrent->FindNextNeighbour(&pNext);
        else
            pCurrent->FindPrevNeighbour(&pNext);
        if (!pNext || pNext == pStart)
            break;
        walk.push_back(pNext);
        fLength += Length(pNext->m_vPos - pCurrent->m_vPos);
        pCurrent = pNext;
    } while (fLength < q);
    return fLength;
}

// Far more than the rounding of the coordinates below: a corner this far outside the triangle's bounds
// cannot come out inside it.
constexpr float kBoundsMargin = 0.01f;

bool OutsideBounds(const D3DXVECTOR2& p, const CBallAreaElement& element)
{
    const D3DXVECTOR2& a = element.m_pBall0->m_vPos;
    const D3DXVECTOR2& b = element.m_pBall1->m_vPos;
    const D3DXVECTOR2& c = element.m_pBall2->m_vPos;
    return p.x < std::min({a.x, b.x, c.x}) - kBoundsMargin ||
           p.x > std::max({a.x, b.x, c.x}) + kBoundsMargin ||
           p.y < std::min({a.y, b.y, c.y}) - kBoundsMargin || p.y > std::max({a.y, b.y, c.y}) + kBoundsMargin;
}

bool CornerIn(const D3DXVECTOR2& corner, const CBallAreaElement& element)
{
    // Most corners lie far from most triangles: the cheap bounds test spares the division.
    if (OutsideBounds(corner, element))
        return false;
    TClipAnchor anchor;
    if (!CJellyClipOn::ComputeAnchor(corner, D3DXVECTOR2(1.0f, 0.0f), element, &anchor))
        return false;
    return anchor.fPosU >= 0.0f && anchor.fPosU <= 1.0f && anchor.fPosV >= 0.0f && anchor.fPosV <= 1.0f &&
           anchor.fPosU + anchor.fPosV <= 1.0f;
}

// The triangles met once each: an open-addressed set of pointers, emptied for every candidate. A
// candidate meets most of the body's triangles several times over, and searching the list for each made
// the fitting quadratic in the body's size.
class CTriangleSet
{
public:
    // Empty, with room for the expected number of triangles at most half full.
    void Reset(std::size_t nExpected)
    {
        std::size_t nSlots = 16;
        while (nSlots < 2 * nExpected)
            nSlots *= 2;
        m_Slots.assign(nSlots, nullptr);
        m_nCount = 0;
    }
    // True when the triangle was not in the set (it is now).
    bool Insert(const CBallAreaElement* pElement)
    {
        if (2 * (m_nCount + 1) > m_Slots.size())
            Grow();
        const std::size_t nMask = m_Slots.size() - 1;
        for (std::size_t i = HashAddress(pElement) & nMask;; i = (i + 1) & nMask)
        {
            if (m_Slots[i] == pElement)
                return false;
            if (!m_Slots[i])
            {
                m_Slots[i] = pElement;
                ++m_nCount;
                return true;
            }
        }
    }

private:
    void Grow()
    {
        std::vector<const CBallAreaElement*> old;
        old.swap(m_Slots);
        Reset(old.size());
        for (const CBallAreaElement* pElement : old)
        {
            if (pElement)
                Insert(pElement);
        }
    }

    std::vector<const CBallAreaElement*> m_Slots = std::vector<const CBallAreaElement*>(16, nullptr);
    std::size_t m_nCount = 0;
};

// Scratch lists of one fitting, kept across candidates.
struct TFitLists
{
    std::vector<CBasicBall*> forward;
    std::vector<CBasicBall*> backward;
    std::vector<CBasicBall*> chain;
    std::vector<CBasicBall*> reached;
    std::vector<const CBallAreaElement*> triangles;
    CTriangleSet met;
};

// How much the outline stretch around the ball matches a half disc of size Y; nothing (false) when the
// stretch is too short.
bool ShapeScore(CBasicBall* pBall, float Y, TFitLists& lists, float* pScore)
{
    const float q = Y * kPi * 0.25f;
    const float fForward = WalkOutline(pBall, true, q, lists.forward);
    const float fBackward = WalkOutline(pBall, false, q, lists.backward);
    if (fForward + fBackward < 2.0f * q)
        return false;
    lists.chain.assign(lists.forward.rbegin(), lists.forward.rend());
    lists.chain.push_back(pBall);
    lists.chain.insert(lists.chain.end(), lists.backward.begin(), lists.backward.end());
    const D3DXVECTOR2 p0 = lists.chain.front()->m_vPos;
    const D3DXVECTOR2 pn = lists.chain.back()->m_vPos;
    const D3DXVECTOR2 d = Normalised(pn - p0);
    const D3DXVECTOR2 N(d.y, -d.x);
    float h = 0.0f;
    float xPrev = 0.0f;
    float yPrev = 0.0f;
    for (std::size_t k = 0; k < lists.chain.size(); ++k)
    {
        const D3DXVECTOR2 r = lists.chain[k]->m_vPos - p0;
        const float x = Dot(r, d);
        const float y = Dot(r, N);
        if (k > 0)
            h -= 0.5f * (y + yPrev) * (x - xPrev);
        xPrev = x;
        yPrev = y;
    }
    const float A0 = Y * Y * kPi * 0.125f;
    const float L = Length(pn - p0);
    const float D = std::fabs(Dot(pBall->m_vPos - p0, N));
    const float fStandOff = kStandOff * Y;
    *pScore = kShapeWeight * (1.0f - std::fabs(h - A0) / A0) * (1.0f - std::fabs(L - Y) / Y) *
              (1.0f - std::fabs(D - fStandOff) / fStandOff);
    return true;
}

// The balls within Y of the candidate through springs, and their triangles (first appearance order).
void GatherNearTriangles(CPowderGroup& group, CBasicBall* pBall, float Y, TFitLists& lists)
{
    for (std::uint32_t i = 0; i < group.m_dwNumBalls; ++i)
        group.m_Balls[static_cast<int>(i)]->m_fScratchDistance = FLT_MAX;
    pBall->m_fScratchDistance = 0.0f;
    lists.reached.assign(1, pBall);
    for (std::size_t v = 0; v < lists.reached.size(); ++v)
    {
        CBasicBall* w = lists.reached[v];
        for (const CBallSpring* pSpring : w->m_Springs)
        {
            const float fThrough = w->m_fScratchDistance + pSpring->m_fRestLength;
            if (!(fThrough < Y))
                continue;
            CBasicBall* c = pSpring->OtherBall(w);
            // Every ball reached has a distance below FLT_MAX: that is the list's membership test.
            if (c->m_fScratchDistance == FLT_MAX)
                lists.reached.push_back(c);
            c->m_fScratchDistance = std::min(c->m_fScratchDistance, fThrough);
        }
    }
    lists.triangles.clear();
    lists.met.Reset(static_cast<std::size_t>(group.m_Elements.GetSize()));
    for (const CBasicBall* pReached : lists.reached)
    {
        for (const CBallAreaElement* pElement : pReached->m_Elements)
        {
            if (lists.met.Insert(pElement))
                lists.triangles.push_back(pElement);
        }
    }
}

// The body under the box's inner half and the corners' cover; false when too little body lies there.
bool BoxScore(const COrientedBoundingBox2D& box, float Y, const TFitLists& lists, float* pScore)
{
    const float e = Y * 0.5f;
    const D3DXVECTOR2& c = box.m_vCenter;
    const D3DXVECTOR2 corners[4] = {
        c + e * box.m_vAxisY - e * box.m_vAxisX,
        c + e * box.m_vAxisY + e * box.m_vAxisX,
        c - e * box.m_vAxisY + e * box.m_vAxisX,
        c - e * box.m_vAxisY - e * box.m_vAxisX,
    };
    bool abCovered[4] = {false, false, false, false};
    float C = 0.0f;
    for (const CBallAreaElement* pElement : lists.triangles)
    {
        for (int k = 0; k < 4; ++k)
            abCovered[k] = abCovered[k] || CornerIn(corners[k], *pElement);
        const auto inInnerHalf = [&](const CBasicBall* pBall)
        {
            const D3DXVECTOR2 r = pBall->m_vPos - c;
            const float s = Dot(r, box.m_vAxisY);
            return s <= 0.0f && std::fabs(Dot(r, box.m_vAxisX)) <= e && std::fabs(s) <= e;
        };
        if (inInnerHalf(pElement->m_pBall0) && inInnerHalf(pElement->m_pBall1) &&
            inInnerHalf(pElement->m_pBall2))
            C += pElement->m_fArea;
    }
    const float fHalf = Y * Y * 0.5f;
    if (C < kLeastCover * fHalf)
        return false;
    float fScore = kCoverWeight * C / fHalf;
    fScore += abCovered[0] ? 0.0f : kCornerWeight;
    fScore += abCovered[1] ? 0.0f : kCornerWeight;
    fScore += abCovered[2] ? kCornerWeight : 0.0f;
    fScore += abCovered[3] ? kCornerWeight : 0.0f;
    *pScore = fScore;
    return true;
}

// The whole score of one ball as the face's top middle; false when the ball cannot carry the face.
bool ScoreCandidate(CPowderGroup& group, CBasicBall* a, float Y, TFitLists& lists, float* pScore,
                    COrientedBoundingBox2D* pBox)
{
    if (a->m_Elements.GetSize() >= a->m_Springs.GetSize())
        return false;
    CBasicBall* pNext = nullptr;
    CBasicBall* pPrev = nullptr;
    a->FindWindingNeighbours(&pNext, &pPrev);
    if (!pNext || !pPrev)
        return false;
    float fScore = kOnOutline;
    float fShape = 0.0f;
    if (!ShapeScore(a, Y, lists, &fShape))
        return false;
    fScore += fShape;
    const D3DXVECTOR2 v =
        Normalised(D3DXVECTOR2(-(pPrev->m_vPos.y - pNext->m_vPos.y), pPrev->m_vPos.x - pNext->m_vPos.x));
    const D3DXVECTOR2 o = Normalised(a->m_vPos - group.m_vCentre);
    const float t = Dot(o, v);
    if (t < 0.0f)
        return false;
    fScore += kFacingWeight * t;
    const D3DXVECTOR2 U = Normalised(o + v);
    GatherNearTriangles(group, a, Y, lists);
    COrientedBoundingBox2D box;
    box.m_fWidth = Y;
    box.m_fHeight = Y;
    box.m_vAxisX = D3DXVECTOR2(U.y, -U.x);
    box.m_vAxisY = ClipOnAxisYFor(box.m_vAxisX);
    box.m_vCenter = a->m_vPos - U * (Y * 0.5f);
    float fBox = 0.0f;
    if (!BoxScore(box, Y, lists, &fBox))
        return false;
    fScore += fBox;
    fScore += kDistanceWeight * std::min(Length(a->m_vPos - group.m_vCentre), kDistanceCap);
    *pScore = fScore;
    *pBox = box;
    return true;
}
} // namespace

bool CJellyFace::InitFromGroup(CPowderGroup* pGroup)
{
    if (!pGroup)
        return false;
    CreateClipOns();
    m_pGroup = pGroup;
    m_pGazeTarget = nullptr;
    m_vLookDirection = D3DXVECTOR2(0.0f, 0.0f);
    const float Y = m_fSize;
    TFitLists lists;
    int nBest = -1;
    float fBest = -FLT_MAX;
    COrientedBoundingBox2D best;
    for (std::uint32_t i = 0; i < pGroup->m_dwNumBalls; ++i)
    {
        float fScore = 0.0f;
        COrientedBoundingBox2D box;
        if (!ScoreCandidate(*pGroup, pGroup->m_Balls[static_cast<int>(i)], Y, lists, &fScore, &box))
            continue;
        if (fScore > fBest)
        {
            fBest = fScore;
            nBest = static_cast<int>(i);
            best = box;
        }
    }
    m_nFittedBall = nBest;
    m_fFitScore = nBest >= 0 ? fBest : 0.0f;
    if (nBest < 0)
    {
        GiveUp();
        return false;
    }
    m_FaceBox = best;
    return PlaceOnGroup();
}
