/*
 * Builds soft bodies out of balls, springs and three-ball area elements and wraps them in groups
 * for the scene. BuildShape takes a group record and hands it to BuildShapeInto, which sets the
 * jelly type, lets BuildKind choose a builder and its sizes, and fills the group last. The
 * builders add their records through a CPowderShapeRecords and call Keep only when everything was
 * added, so an early return leaves without it. Elements list their balls counter-clockwise
 * throughout. Registration with the scene comes after Keep, once per body.
 */
#include "platform/win32/AssertReport.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/PowderShapeRecords.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kSingleBallRadius = 20.0f;
constexpr double kPi = 3.14159265358979323846;

// Shape kinds of the editor's palette.
constexpr int kShapeRing7 = 0;
constexpr int kShapeTriangle = 1;
constexpr int kShapeBar = 2;
constexpr int kShapeBlock = 3;
constexpr int kShapeFlower = 4;

// The spring, element and ball constants of "GameSetup.XML" as the scene holds them.
struct TShapeConstants
{
    float fBaseK;
    float fBaseD;
    float fAreaK;
};

TShapeConstants ConstantsOf(const CGameScene& scene)
{
    return TShapeConstants{scene.m_Setup.fPowderBaseK, scene.m_Setup.fPowderBaseD,
                           scene.m_Setup.fPowderAreaK};
}

// The scene to build in, or null when there is no world to take records from.
CGameScene* BuildingScene()
{
    CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_pPhysics ? pScene : nullptr;
}

// Every point moved by vPos - (their mean); the mean is the sum times the reciprocal of the count.
void CentreOn(DynArray<D3DXVECTOR2>& points, const D3DXVECTOR2& vPos)
{
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    for (const D3DXVECTOR2& v : points)
        vSum += v;
    // Needs at least one point, or this divides by zero; the callers check their counts first.
    // Points (0, 0) and (20, 0) have the mean (10, 0), so with vPos (100, 50) they move by (90,
    // 50) to (90, 50) and (110, 50).
    const float fInvCount = 1.0f / static_cast<float>(points.GetSize());
    const D3DXVECTOR2 vShift = vPos - vSum * fInvCount;
    for (D3DXVECTOR2& v : points)
        v += vShift;
}

// One ball per point, in order; false when the ball pool runs dry.
bool AddBalls(CPowderShapeRecords& records, const DynArray<D3DXVECTOR2>& points, float fRadius,
              const D3DXVECTOR2& vVel, DynArray<CBasicBall*>& balls)
{
    for (const D3DXVECTOR2& v : points)
    {
        // Ball i belongs to point i, and the callers rely on that when they work out neighbours
        // from row and column numbers.
        CBasicBall* pBall = records.AddBall(v, fRadius, vVel);
        if (!pBall)
            return false;
        balls.Add(pBall);
    }
    return true;
}

// A spring between every pair of the listed balls: for each ball, to every later one (the later ball
// first).
bool AddAllPairSprings(CPowderShapeRecords& records, const DynArray<CBasicBall*>& balls,
                       const TShapeConstants& k)
{
    for (int i = 0; i < balls.GetSize(); ++i)
    {
        // Starting at i + 1 gives each pair one spring and no ball a spring to itself: three balls
        // get (1, 0), (2, 0) and (2, 1). The total equals PairCount, which the callers reserve.
        for (int j = i + 1; j < balls.GetSize(); ++j)
        {
            if (!records.AddSpring(balls[j], balls[i], k.fBaseK, k.fBaseD))
                return false;
        }
    }
    return true;
}

int PairCount(int n)
{
    return n * (n - 1) / 2;
}
} // namespace

// Leaves the registration to the caller, so that the flower can add its outer balls before the
// scene is told of the body; BuildRing registers at once.
int CPowderBall::BuildRingBalls(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fCentreRadius,
                                float fRingRadius, int n)
{
    CGameScene* pScene = BuildingScene();
    if (!pScene || n < 3)
        return 0;
    const TShapeConstants k = ConstantsOf(*pScene);
    CPowderShapeRecords records(*this, *pScene);
    // Each ring ball brings three springs along the ring, one to the centre and one element.
    records.Reserve(n + 1, 4 * n, n);

    // The centre has to be added before the ring, because AddOuterRing expects the ring balls from
    // list entry 1 on.
    CBasicBall* pCentre = records.AddBall(vPos, fCentreRadius, vVel);
    if (!pCentre)
        return 0;
    // The first ring ball lies straight below the centre and the ring runs counter-clockwise.
    DynArray<CBasicBall*> ring;
    const float fStep = kTwoPi / static_cast<float>(n);
    const float fDistance = fCentreRadius + fRingRadius;
    float fAngle = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const D3DXVECTOR2 vOffset(std::sin(fAngle), -std::cos(fAngle));
        CBasicBall* pBall = records.AddBall(vPos + vOffset * fDistance, fRingRadius, vVel);
        if (!pBall)
            return 0;
        ring.Add(pBall);
        fAngle += fStep;
    }
    for (int i = 0; i < n; ++i)
    {
        // With n = 7 the three balls ahead make 21 springs, exactly one per pair of ring balls.
        // With n = 5 the ball three ahead is also the one two behind, so those five pairs get two
        // springs each.
        for (int nAhead = 1; nAhead <= 3; ++nAhead)
        {
            if (!records.AddSpring(ring[(i + nAhead) % n], ring[i], k.fBaseK, k.fBaseD))
                return 0;
        }
        // Adding n before the modulo keeps the index from going negative: for i = 0 and n = 7 it
        // is 6, which closes the ring between the last ball and the first.
        if (!records.AddElement(pCentre, ring[(i + n - 1) % n], ring[i], k.fAreaK) ||
            !records.AddSpring(ring[i], pCentre, k.fBaseK, k.fBaseD))
            return 0;
    }
    records.Keep();
    return 1;
}

int CPowderBall::BuildRing(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fCentreRadius,
                           float fRingRadius, int n)
{
    if (!BuildRingBalls(vPos, vVel, fCentreRadius, fRingRadius, n))
        return 0;
    RegisterWithScene();
    return 1;
}

int CPowderBall::BuildTriangle(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int n)
{
    CGameScene* pScene = BuildingScene();
    if (!pScene || n < 1)
        return 0;
    const TShapeConstants k = ConstantsOf(*pScene);
    const int nCount = n * (n + 1) / 2;
    CPowderShapeRecords records(*this, *pScene);
    records.Reserve(nCount, PairCount(nCount), (n - 1) * (n - 1));

    // Rows go up, each row 2r above the last and shifted right by r.
    DynArray<D3DXVECTOR2> points;
    // Rows differ in length, so the index of each row's first ball is kept: 0, 3 and 5 for n = 3.
    DynArray<int> rowStart;
    for (int j = 0; j < n; ++j)
    {
        rowStart.Add(points.GetSize());
        for (int i = 0; i < n - j; ++i)
            points.Add(
                D3DXVECTOR2(static_cast<float>(2 * i + j) * fRadius, static_cast<float>(2 * j) * fRadius));
    }
    CentreOn(points, vPos);
    DynArray<CBasicBall*> balls;
    if (!AddBalls(records, points, fRadius, vVel, balls) || !AddAllPairSprings(records, balls, k))
        return 0;
    for (int j = 0; j + 1 < n; ++j)
    {
        // Each neighbouring pair carries an upright element, and an inverted one fills the gap to
        // the next pair, which the last pair lacks. For n = 3, row 0 gives balls (3, 0, 1), (4, 3,
        // 1) and (4, 1, 2) and row 1 gives (5, 3, 4), the (n - 1) squared elements reserved above.
        const int nPairs = n - j - 1;
        for (int i = 0; i < nPairs; ++i)
        {
            CBasicBall* pLeft = balls[rowStart[j] + i];
            CBasicBall* pRight = balls[rowStart[j] + i + 1];
            CBasicBall* pAbove = balls[rowStart[j + 1] + i];
            if (!records.AddElement(pAbove, pLeft, pRight, k.fAreaK))
                return 0;
            if (i + 1 < nPairs &&
                !records.AddElement(balls[rowStart[j + 1] + i + 1], pAbove, pRight, k.fAreaK))
                return 0;
        }
    }
    records.Keep();
    RegisterWithScene();
    return 1;
}

int CPowderBall::BuildGrid(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int nRows,
                           int nColumns)
{
    const bool bHasBalls = nRows > 0 && nColumns > 0;
    RUNTIME_ASSERT_AT(bHasBalls, "m_dwNumBalls", "PowderBall.cpp");
    CGameScene* pScene = BuildingScene();
    if (!pScene || !bHasBalls)
        return 0;
    const TShapeConstants k = ConstantsOf(*pScene);
    const int nCount = nRows * nColumns;
    CPowderShapeRecords records(*this, *pScene);
    // Two elements per cell of four balls: a 2 x 4 grid has 8 balls, 28 springs and 6 elements.
    records.Reserve(nCount, PairCount(nCount), 2 * (nRows - 1) * (nColumns - 1));

    // Row by row, rows going down, 2r apart both ways.
    DynArray<D3DXVECTOR2> points;
    for (int i = 0; i < nRows; ++i)
    {
        for (int j = 0; j < nColumns; ++j)
            points.Add(
                D3DXVECTOR2(static_cast<float>(2 * j) * fRadius, static_cast<float>(-2 * i) * fRadius));
    }
    CentreOn(points, vPos);
    DynArray<CBasicBall*> balls;
    if (!AddBalls(records, points, fRadius, vVel, balls) || !AddAllPairSprings(records, balls, k))
        return 0;
    auto at = [&](int i, int j) { return balls[i * nColumns + j]; };
    for (int i = 0; i + 1 < nRows; ++i)
    {
        for (int j = 0; j + 1 < nColumns; ++j)
        {
            // The cell is cut from its upper right to its lower left ball; both elements share
            // that edge and so cover the cell without overlapping.
            if (!records.AddElement(at(i, j + 1), at(i, j), at(i + 1, j), k.fAreaK) ||
                !records.AddElement(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), k.fAreaK))
                return 0;
        }
    }
    records.Keep();
    RegisterWithScene();
    return 1;
}

// Works on a body whose ring is already built and sets one ball outside each of n ring edges. Like
// BuildRingBalls it does not register the body.
int CPowderBall::AddOuterRing(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int nRingSize,
                              int n)
{
    RUNTIME_ASSERT_AT(m_Balls.GetSize() + n > 0, "m_dwNumBalls", "PowderBall.cpp");
    CGameScene* pScene = BuildingScene();
    // The ring balls are list entries 1 .. nRingSize - 1, and each new ball needs an edge of its own.
    if (!pScene || n < 1 || n > nRingSize - 1 || m_Balls.GetSize() < nRingSize)
        return 0;
    const TShapeConstants k = ConstantsOf(*pScene);
    CPowderShapeRecords records(*this, *pScene);
    records.Reserve(n, 2 * n, n);

    // Ball i sits outside the edge from ring entry i + 1 to the entry after it, wrapping to the start.
    auto edgeStart = [&](int i) { return m_Balls[i + 1]; };
    // The wrap happens only when n is nRingSize - 1, a closed ring: with nRingSize 6 and n 5, ball
    // 4 spans entries 5 and 1.
    auto edgeEnd = [&](int i) { return m_Balls[i + 2 >= nRingSize ? i + 2 - n : i + 2]; };
    // The height of an equilateral triangle of side 2r, about 1.732 r. Over an edge of length 2r
    // the new ball's centre is thus 2r from both ends.
    const float fHeight = std::sqrt(3.0f * fRadius * fRadius);
    DynArray<D3DXVECTOR2> points;
    for (int i = 0; i < n; ++i)
    {
        const D3DXVECTOR2 a = edgeStart(i)->m_vPos;
        const D3DXVECTOR2 b = edgeEnd(i)->m_vPos;
        const D3DXVECTOR2 vEdge = b - a;
        const float fLength = std::sqrt(vEdge.x * vEdge.x + vEdge.y * vEdge.y);
        // Two edge balls at the same spot give a zero direction instead of a division by zero.
        const D3DXVECTOR2 vDir = fLength > 0.0f ? vEdge * (1.0f / fLength) : D3DXVECTOR2(0.0f, 0.0f);
        // This points to the right of the edge, which is outwards because the ring runs
        // counter-clockwise: the direction (1, 0) at the bottom gives (0, -1).
        const D3DXVECTOR2 vNormal(vDir.y, -vDir.x);
        points.Add((a + b) * 0.5f + vNormal * fHeight);
    }
    CentreOn(points, vPos);
    DynArray<CBasicBall*> balls;
    if (!AddBalls(records, points, fRadius, vVel, balls))
        return 0;
    for (int i = 0; i < n; ++i)
    {
        CBasicBall* pA = edgeStart(i);
        CBasicBall* pB = edgeEnd(i);
        // An outer ball is tied only to the two ends of its edge, with four times the base spring
        // values and twice the area value.
        if (!records.AddSpring(balls[i], pA, 4.0f * k.fBaseK, 4.0f * k.fBaseD) ||
            !records.AddSpring(pB, balls[i], 4.0f * k.fBaseK, 4.0f * k.fBaseD) ||
            !records.AddElement(balls[i], pB, pA, 2.0f * k.fAreaK))
            return 0;
    }
    records.Keep();
    return 1;
}

int CPowderBall::BuildSingleBall(const D3DXVECTOR2& vPos, float fVelX, float fVelY)
{
    CGameScene* pScene = BuildingScene();
    if (!pScene)
        return 0;
    CPowderShapeRecords records(*this, *pScene);
    // The radius is fixed here and does not follow the scene's setup, unlike the shapes of
    // BuildKind.
    if (!records.AddBall(vPos, kSingleBallRadius, D3DXVECTOR2(fVelX, fVelY)))
        return 0;
    records.Keep();
    RegisterWithScene();
    return 1;
}

// Uses the scene pointer unchecked and reads m_nJellyType, so the caller must have checked the one
// and set the other, as BuildShapeInto does.
int CPowderBall::BuildKind(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, int nShapeKind, int nRadiusExtra)
{
    const float r0 = gGlobalPointerToScene->m_Setup.fPowderBallRadius;
    const float r = static_cast<float>(nRadiusExtra) + r0;
    if (m_nJellyType == JELLY_COIN)
        return BuildGrid(vPos, vVel, r, 2, 2);
    switch (nShapeKind)
    {
    case kShapeRing7:
    {
        // Seven ring balls that touch the centre ball and each other.
        const float fCentre = r + 1.0f / 3.0f;
        // Ring neighbours touch when half their distance equals their radius q, that is (c + q) *
        // s = q with s = sin(pi / 7), which gives q = c * s / (1 - s). With s about 0.434, a
        // centre radius of 10 gives a ring radius of about 7.66.
        const double dSin = std::sin(kPi / 7.0);
        const float fRing = static_cast<float>(static_cast<double>(fCentre) * dSin / (1.0 - dSin));
        return BuildRing(vPos, vVel, fCentre, fRing, 7);
    }
    case kShapeTriangle:
        // Only the setup's radius is scaled: r0 = 10 and an extra of 2 give 13.5, not 13.8.
        return BuildTriangle(vPos, vVel, r0 * 1.15f + static_cast<float>(nRadiusExtra), 3);
    case kShapeBar:
        return BuildGrid(vPos, vVel, r, 2, m_nJellyType == JELLY_BOMB ? 6 : 4);
    case kShapeBlock:
        return BuildGrid(vPos, vVel, r - 0.5f, 3, 3);
    case kShapeFlower:
    {
        // The body is registered once, with its outer balls in place.
        CPowderShapeRecords ring(*this, *gGlobalPointerToScene);
        // Each of the two steps keeps its own records, while the outer object spans both and is
        // kept only if both succeed. The 6 counts the centre and five ring balls. nRadiusExtra has
        // no effect on this kind.
        if (!BuildRingBalls(vPos, vVel, r0, r0, 5) || !AddOuterRing(vPos, vVel, r0 * 1.22f, 6, 5))
            return 0;
        ring.Keep();
        RegisterWithScene();
        return 1;
    }
    default:
        return 0;
    }
}

int CPowderBall::BuildShape(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, int nJellyType, int nShapeKind,
                            int nRadiusExtra)
{
    CGameScene* pScene = BuildingScene();
    if (!pScene)
        return 0;
    // The group record is taken first so that a full group pool refuses before any ball exists.
    CPowderGroup* pGroup = pScene->m_GroupPool.Allocate(1);
    if (!pGroup)
        return 0;
    if (!BuildShapeInto(*pGroup, vPos, vVel, nJellyType, nShapeKind, nRadiusExtra))
    {
        // BuildShapeInto touches the group only after its last failing exit, so the record goes
        // back unused.
        pScene->m_GroupPool.Free(pGroup, 1);
        return 0;
    }
    return 1;
}

int CPowderBall::BuildShapeInto(CPowderGroup& group, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel,
                                int nJellyType, int nShapeKind, int nRadiusExtra)
{
    CGameScene* pScene = BuildingScene();
    if (!pScene)
        return 0;
    const int nOldJellyType = m_nJellyType;
    // BuildKind reads the type for the coin and for the bar's length, so it is set first and put
    // back if the build fails.
    m_nJellyType = nJellyType;
    if (!BuildKind(vPos, vVel, nShapeKind, nRadiusExtra))
    {
        m_nJellyType = nOldJellyType;
        return 0;
    }
    for (CBasicBall* pBall : m_Balls)
        pBall->m_dwColor = 0;
    // The group is filled and measured before it is marked ready and handed to the scene, so the
    // scene does not receive a half-made one.
    group.InitFromPowderBall(this);
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    group.m_bReady = 1;
    pScene->AddPowderGroup(&group);
    return 1;
}

void CPowderBall::RegisterWithScene()
{
    gGlobalPointerToScene->AddPowderBall(this);
}
