// The visits of the collision pass, slice by slice and ball by ball. They run on worker threads: a visit
// writes its own ball and its slice's log, and only reads everything else.
#include "powder/Physics/BallPairContact.h"
#include "powder/Physics/CollisionPass.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/GroupPressure.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/NeighbourFilter.h"
#include "powder/Physics/NeighbourFilterLanes8.h"
#include "powder/Physics/PhysicsGroup.h"
#include "powder/Physics/PowderPhysics.h"

#include <cmath>

namespace
{

// Slide push along slippery lines.
constexpr float kSlidePushThreshold = 500.0f;
constexpr float kSlidePushFactor = 0.012f;
constexpr float kSlidePushGain = 700.0f;
constexpr float kSlidePushMinimum = 1e-6f;

} // namespace

namespace
{

// A pickup collected by the visited ball, or the bomb of a touched ball knocked off its lines when
// the visited body knocks bombs off and the touch pushed a ball of another group (bKnock). Returns the
// body knocked off last. Out of the touch's line: it runs only for a body that collects pickups or
// knocks bombs off, when it touches one.
[[gnu::noinline]] const CPowderBall* NoteTouchEvent(TCollisionSlice& slice, CBasicBall& ball,
                                                    const TBallOwner& self, CBasicBall* pOther,
                                                    const TBallOwner& other, bool bKnock,
                                                    const CPowderBall* pLastKnocked)
{
    if ((other.dwFlags & kOwnerPickup) && (self.dwFlags & kOwnerCollects))
    {
        TCollisionEvent& event = slice.events.emplace_back();
        event.nKind = kEventPickup;
        event.pBall = &ball;
        event.pOther = pOther;
        return pLastKnocked;
    }
    if (!(self.dwFlags & kOwnerKnocksBombs) || !bKnock)
        return pLastKnocked;
    CPowderBall* pOtherBody = pOther->m_pPowder;
    if (!(other.dwFlags & kOwnerBomb) || pOtherBody == pLastKnocked)
        return pLastKnocked;
    TCollisionEvent& event = slice.events.emplace_back();
    event.nKind = kEventBombKnocked;
    event.pBody = pOtherBody;
    return pOtherBody;
}

} // namespace

// What the pass and the slice give every visit is set once per slice; Begin sets what belongs to one
// ball, so a visit costs a few stores instead of a whole setup.
class CCollisionPass::CNeighbourVisit
{
public:
    CNeighbourVisit(const CCollisionPass& pass, TCollisionSlice& slice)
        : m_Pass(pass), m_Slice(slice), m_Setup(pass.m_Setup), m_Snapshots(pass.m_Snapshots),
          m_Rules(pass.m_Rules), m_nGroups(pass.m_nPressureGroups)
    {
    }

    // The visit of the ball begins: nothing touched yet. Owner and run must outlive the visit.
    void Begin(CBasicBall& ball, const TBallOwner& owner, TContactRun& run)
    {
        m_pBall = &ball;
        m_pOwner = &owner;
        m_pRun = &run;
        m_nRow = owner.nPressureIndex < m_nGroups ? owner.nPressureIndex : -1;
        m_dwEventFlags = ((owner.dwFlags & kOwnerCollects) ? kOwnerPickup : 0u) |
                         ((owner.dwFlags & kOwnerKnocksBombs) ? kOwnerBomb : 0u);
        m_bOtherGroup = false;
        m_pLastKnocked = nullptr;
    }

    // The run of the ball about to be visited (TCollisionSlice::RunFor): mostly the last ball's, as the
    // balls of a body come one after the other, and only RunFor adds runs.
    TContactRun& RunOfVisited(const CBasicBall& ball, const TBallOwner& owner)
    {
        if (!m_pRun || !m_pRun->Holds(ball.m_pPowder, owner.pGroup))
            m_pRun = &m_Slice.RunFor(ball.m_pPowder, owner.pGroup, owner.nPressureIndex);
        return *m_pRun;
    }

    // The owner of the ball about to be visited (OwnerOf); it stays put until the next ball's. The balls
    // of a powder ball share its owner (the snapshot describes it once for them) and mostly come one after
    // the other: the record is read for the first of them only.
    const TBallOwner& OwnerOfVisited(const CCollisionPass& pass, const CBasicBall& ball)
    {
        if (ball.m_pPowder && ball.m_pPowder == m_pVisitedPowder)
            return m_VisitedOwner;
        m_pVisitedPowder = ball.m_pPowder;
        m_VisitedOwner = pass.OwnerOf(ball, m_OutsideOwner);
        return m_VisitedOwner;
    }

    // The balls of the cell whose discs overlap this one's, marked in qwHits (MarkOverlappingBalls; all of
    // a cell too crowded to mark), called from the slices built with Marker: the wide slices call the
    // touches compiled for AVX2 as well. One call out of the slice's loop for all of them: inline, they
    // cost the loop more in spilled registers than the call does.
    template <typename Marker>
    void Touch(const GridCell& cell, const TOverlapProbe& probe, const TCellColumns& columns,
               std::uint64_t qwHits)
    {
#if defined(RE_HAVE_AVX2_LANES)
        if constexpr (Marker::kAvx2Build)
        {
            TouchInAvx2(cell, probe, columns, qwHits);
            return;
        }
#endif
        TouchInBaseline(cell, probe, columns, qwHits);
    }

    bool TouchedOtherGroup() const
    {
        return m_bOtherGroup;
    }

private:
    [[gnu::noinline]] void TouchInBaseline(const GridCell& cell, const TOverlapProbe& probe,
                                           const TCellColumns& columns, std::uint64_t qwHits)
    {
        TouchAll(cell, probe, columns, qwHits);
    }
#if defined(RE_HAVE_AVX2_LANES)
    [[gnu::noinline]] RE_TARGET_AVX2 void TouchInAvx2(const GridCell& cell, const TOverlapProbe& probe,
                                                      const TCellColumns& columns, std::uint64_t qwHits)
    {
        TouchAll(cell, probe, columns, qwHits);
    }
#endif

    // The touches, compiled into each build.
    [[gnu::always_inline]] void TouchAll(const GridCell& cell, const TOverlapProbe& probe,
                                         const TCellColumns& columns, std::uint64_t qwHits)
    {
        auto fallback = [this](const CBasicBall& other) { return m_Pass.SnapshotOf(other); };
        const TTouch touch{this};
        if (cell.GetBallCount() > kMarkableCellBalls)
            ForEachOverlappingBallOfCrowdedCell(cell, probe, m_Snapshots, fallback, touch);
        else if (columns.pCell == &cell)
            ForEachMarkedBall(cell, m_Snapshots, columns, qwHits, fallback,
                              TTouchInPool{this, m_Snapshots.pRecords, m_Snapshots.pSweepStarts});
        else
            ForEachMarkedBall(cell, m_Snapshots, columns, qwHits, fallback, touch);
    }

    // The touch as the filter's visit, inline in each build (a lambda here would be compiled once, for the
    // baseline, and called).
    struct TTouch
    {
        CNeighbourVisit* pVisit;
        [[gnu::always_inline]] void operator()(CBasicBall* pOther, const TBallSnapshot& other,
                                               std::size_t nPlace) const
        {
            pVisit->TouchWith(pOther, other, nPlace);
        }
    };

    // The touch of a ball from a cell whose columns are kept: every ball of such a cell has a place, and
    // so a record.
    struct TTouchInPool
    {
        CNeighbourVisit* pVisit;
        const TBallContactRecord* pRecords;
        const D3DXVECTOR2* pSweepStarts;
        [[gnu::always_inline]] void operator()(CBasicBall* pOther, const TBallSnapshot& other,
                                               std::size_t nPlace) const
        {
            pVisit->TouchWithRecord(pOther, other, pRecords[nPlace].owner, pSweepStarts[nPlace]);
        }
    };

    // One touch; nPlace is the other ball's place in the snapshots (TBallSnapshots::PlaceOf).
    [[gnu::always_inline]] void TouchWith(CBasicBall* pOther, const TBallSnapshot& other, std::size_t nPlace)
    {
        if (const TBallContactRecord* pRecord = m_Snapshots.RecordAt(nPlace))
            TouchWithRecord(pOther, other, pRecord->owner, m_Snapshots.pSweepStarts[nPlace]);
        else
            TouchWithRecord(pOther, other, OwnerOutsideThePool(*pOther), pOther->m_vPrevPos);
    }

    // One touch, given the other ball's owner and sweep start.
    [[gnu::always_inline]] void TouchWithRecord(CBasicBall* pOther, const TBallSnapshot& other,
                                                const TBallOwner& owner, const D3DXVECTOR2& vOtherStart)
    {
        CBasicBall& ball = *m_pBall;
        const TBallOwner& self = *m_pOwner;
        // The balls of one body (and the ball itself) are held in shape by the body's springs and area
        // elements, and the shape builders lay them touching. A penalty between them as well is too stiff
        // for the step: a ball of mass 35 pressed by two or three neighbours at 12500000 per unit
        // oscillates faster than semi-implicit steps of 1/600 s can follow (frequency x step above 2), so
        // resting bodies never settle and packed ones (the bomb bar) blow apart within a second, even
        // in free space. The penalty acts between bodies only.
        if (other.dwBody == self.dwBody &&
            (self.dwBody != TBallSnapshot::kNoBody || pOther->m_pPowder == ball.m_pPowder))
            return;
        if (!owner.pGroup)
            return;
        const bool bRespond = IsPushedBy(m_Setup, self.nClass, owner.nClass);
        if (bRespond && !Push(owner, other, vOtherStart))
            return;
        if (owner.pGroup != self.pGroup)
            m_bOtherGroup = true;
        if ((owner.dwFlags & m_dwEventFlags) != 0)
            m_pLastKnocked =
                NoteTouchEvent(m_Slice, ball, self, pOther, owner, bRespond && m_bOtherGroup, m_pLastKnocked);
    }

    // What the pass's records would hold of a ball from outside the world's pool, asked about when it is
    // touched.
    [[gnu::noinline]] const TBallOwner& OwnerOutsideThePool(const CBasicBall& ball)
    {
        m_OutsideOwner = m_Rules.DescribeOwner(ball);
        return m_OutsideOwner;
    }

    // The penalty and its pressure; false when the balls lie at the same place (no push, no touch).
    // vOtherStart is the other ball's sweep start.
    [[gnu::always_inline]] bool Push(const TBallOwner& owner, const TBallSnapshot& other,
                                     const D3DXVECTOR2& vOtherStart)
    {
        CBasicBall& ball = *m_pBall;
        TContactRun& run = *m_pRun;
        const D3DXVECTOR2 d(ball.m_vPos.x - other.x, ball.m_vPos.y - other.y);
        // The ball's own sweep start is read before its segments move it.
        const float fPen =
            RespondToBall(ball, d, ball.m_vPrevPos - vOtherStart, ball.m_fRadius + other.fRadius);
        if (!(fPen > 0.0f))
            return false;
        if (owner.pGroup == m_pOwner->pGroup)
        {
            run.fSelfPressure += fPen;
            run.dwFlags |= kRunSelfPressure;
            return true;
        }
        const int nColumn =
            owner.nPressureIndex >= 0 && owner.nPressureIndex < m_nGroups ? owner.nPressureIndex : -1;
        if (m_nRow >= 0 && nColumn >= 0 && !run.AddPressure(nColumn, fPen))
            m_Slice.pressure.push_back({m_nRow * m_nGroups + nColumn, fPen});
        return true;
    }

    // The pass's and the slice's.
    const CCollisionPass& m_Pass;
    TCollisionSlice& m_Slice;
    const TCollisionPassSetup& m_Setup;
    const TBallSnapshots& m_Snapshots;
    const ICollisionRules& m_Rules;
    // The groups of the pressure matrix (0 without one).
    const int m_nGroups;
    // The visited ball's (Begin).
    CBasicBall* m_pBall = nullptr;
    const TBallOwner* m_pOwner = nullptr;
    TContactRun* m_pRun = nullptr;
    int m_nRow = -1;
    // The flags of a touched ball's owner that may make an event: a pickup when this body collects
    // them, a bomb when it knocks bombs off.
    std::uint32_t m_dwEventFlags = 0;
    bool m_bOtherGroup = false;
    const CPowderBall* m_pLastKnocked = nullptr;
    // The owner of the visited ball and the powder ball it belongs to (OwnerOfVisited).
    const CPowderBall* m_pVisitedPowder = nullptr;
    TBallOwner m_VisitedOwner;
    // Owners of balls from outside the world's pool, while they are read.
    TBallOwner m_OutsideOwner;
};

// at: the cell of the ball's sweep start.
template <typename Marker>
void CCollisionPass::CollideBall(CBasicBall& ball, const TCellAt& at, TCollisionSlice& slice,
                                 CNeighbourVisit& visit, TVisitMemo& memo)
{
    const GridCell* pCell = at.pCell;
    if (!pCell)
    {
        ball.m_vPrevPos = ball.m_vPos;
        return;
    }
    const TBallOwner& owner = visit.OwnerOfVisited(*this, ball);
    if (!owner.pGroup || (owner.dwFlags & kOwnerPassive))
        return;
    const GridCell& cell = *pCell;
    TContactRun& run = visit.RunOfVisited(ball, owner);
    if (CollideWithNeighbours<Marker>(ball, owner, cell, run, visit, memo.ColumnsFor(at.nTile)))
        run.dwFlags |= kRunGroupContact;
    // Balls away from the lines, and most balls near them, find no segment they may touch: no call.
    const int nTouchable = FirstTouchableSegment(ball, cell);
    bool bOnLine = false;
    if (nTouchable < cell.GetSegmentCount())
    {
#if defined(RE_HAVE_AVX2_LANES)
        if constexpr (Marker::kAvx2Build)
            bOnLine = CollideWithSegmentsInAvx2(ball, owner, cell, nTouchable, run, slice, memo);
        else
#endif
            bOnLine = CollideWithSegments(ball, owner, cell, nTouchable, run, slice, memo);
    }
    if (!bOnLine)
    {
        ball.m_vPrevPos = ball.m_vPos;
        // The rest index lies on the record's second line, which a ball away from the lines is not
        // otherwise read or written for in the pass; without a rest line it is -1 already.
        if (ball.m_pRestLine)
        {
            ball.m_pRestLine = nullptr;
            ball.m_nRestIndex = -1;
        }
    }
    PushAlongSlide(ball, owner);
}

// The cell holding the ball's sweep start (none without a ball, or outside the grid).
CCollisionPass::TCellAt CCollisionPass::CellAt(const CCellLocator& cells, const CBasicBall* pBall)
{
    TCellAt at;
    if (pBall)
        at.pCell = cells.Find(pBall->m_vPrevPos, at.nTile);
    return at;
}

// Where the eight-lane neighbour test runs, the slices are compiled for AVX2 as well and call it directly
// (no pointer to load and test per ball, and three-operand instructions throughout); the operations that
// give positions and forces are the same, and nothing is fused. Everything the wide slice calls is compiled
// into it (flatten) but for what is kept out of line on purpose (the touch, the rare paths): left to itself
// the compiler keeps the neighbour test out of the loop, and its call with the spills around it costs more
// than the test's own work on a cell already held in columns.
struct CCollisionPass::TWideSlices
{
#if defined(RE_HAVE_AVX2_LANES)
    static bool Chosen()
    {
        return CWideNeighbourMarker::Get() == &lanes8::MarkInlineCell8;
    }
    [[gnu::flatten]] RE_TARGET_AVX2 static void Collide(CCollisionPass& pass, std::uint32_t nSlice,
                                                        std::uint32_t nFirst, std::uint32_t nStop)
    {
        pass.CollideSliceWith<TInlineWideMarker>(nSlice, nFirst, nStop);
    }
#else
    static bool Chosen()
    {
        return false;
    }
    static void Collide(CCollisionPass&, std::uint32_t, std::uint32_t, std::uint32_t) {}
#endif
};

void CCollisionPass::CollideSlice(std::uint32_t nSlice, std::uint32_t nFirst, std::uint32_t nStop)
{
    if (TWideSlices::Chosen())
        TWideSlices::Collide(*this, nSlice, nFirst, nStop);
    else
        CollideSliceWith<TChosenWideMarker>(nSlice, nFirst, nStop);
}

template <typename Marker>
void CCollisionPass::CollideSliceWith(std::uint32_t nSlice, std::uint32_t nFirst, std::uint32_t nStop)
{
    TCollisionSlice& slice = m_Slices[nSlice];
    TVisitMemo& memo = TVisitMemo::OfThread(m_nPassSerial);
    CNeighbourVisit visit(*this, slice);
    // The slice lies inside the list (SliceStart), so its entries are read without the array's checks.
    CBasicBall* const* const ppBalls = m_pBalls->GetData();
    const GridHolder* pGrid = m_World.GetGrid();
    // Without a grid, no cell is found.
    const CCellLocator cells = pGrid ? pGrid->GetCellLocator() : CCellLocator();
    // Each ball's cell is found from its sweep start when the ball is visited, and the record holding
    // the sweep start is asked for a few balls ahead, so that finding the cell seldom waits for it. Near
    // the slice's end the last ball is asked for again: the place is clamped rather than tested, since a
    // test whose outcome turns a few balls before the end is mispredicted in every slice. (Asked for
    // through a helper, the prefetch would be lost: the compiler takes a function that only prefetches
    // for a pure one, and drops its calls.)
    const std::uint32_t nLast = nStop - 1;
    // The cells are found kCellsAhead balls ahead too (a visit writes only its own ball, so the sweep
    // starts of the balls after it stay as they are), and their lines asked for: the first visit of a
    // cell reads its list of balls, and the cells of a pile's balls lie too far apart to stay in the
    // caches from one step to the next. Lines are asked for whether the memo holds the cell's columns
    // or not: in a pile that is a toss-up, and a branch on it, mispredicted half the time, costs more
    // than asking for lines that are at hand.
    TCellAt aAhead[kCellsAhead];
    for (std::uint32_t k = 0; k < kCellsAhead; ++k)
        aAhead[k] = nFirst + k < nStop ? CellAt(cells, ppBalls[nFirst + k]) : TCellAt();
    for (std::uint32_t i = nFirst; i < nStop; ++i)
    {
        __builtin_prefetch(ppBalls[i + kRecordAhead < nLast ? i + kRecordAhead : nLast]);
        TCellAt& ahead = aAhead[(i - nFirst) % kCellsAhead];
        const TCellAt at = ahead;
        if (i + kCellsAhead < nStop)
        {
            ahead = CellAt(cells, ppBalls[i + kCellsAhead]);
            PrefetchCell(ahead);
        }
        if (CBasicBall* pBall = ppBalls[i])
            CollideBall<Marker>(*pBall, at, slice, visit, memo);
    }
}

void CCollisionPass::PrefetchCell(const TCellAt& at)
{
    if (!at.pCell)
        return;
    const char* const pLines = reinterpret_cast<const char*>(at.pCell);
    for (int nLine = 0; nLine < kPrefetchedCellLines; ++nLine)
        __builtin_prefetch(pLines + 64 * nLine);
}

// Balls of the cell push this one away when the masks say so; touching other groups is noted, pickups
// are collected, and a body that knocks bombs off knocks the bombs it hits off their lines.
// True when a ball of another group was touched.
template <typename Marker>
bool CCollisionPass::CollideWithNeighbours(CBasicBall& ball, const TBallOwner& owner, const GridCell& cell,
                                           TContactRun& run, CNeighbourVisit& visit, TCellColumns& columns)
{
    // The position is copied: the forces written on the way must not be read back as positions. The
    // ball's own body is left out at once (TouchWith says why).
    const D3DXVECTOR2 p = ball.m_vPos;
    const TOverlapProbe probe{p.x, p.y, ball.m_fRadius, owner.dwBody};
    const bool bCrowded = cell.GetBallCount() > kMarkableCellBalls;
    auto fallback = [this](const CBasicBall& other) { return SnapshotOf(other); };
    const std::uint64_t qwHits =
        bCrowded ? 0 : MarkOverlappingBalls<Marker>(cell, probe, m_Snapshots, columns, fallback);
    // A visit that marks no ball (most of those inside a pile) sets up nothing for touches.
    if (qwHits == 0 && !bCrowded)
        return false;
    visit.Begin(ball, owner, run);
    visit.Touch<Marker>(cell, probe, columns, qwHits);
    return visit.TouchedOtherGroup();
}

// The first segment of the cell the ball may touch (MayTouchSegment), or the count when there is none:
// most balls near a line rest well in front of it, and their visits make no call for its segments.
// A cell near a line mostly holds one segment of it: that one is tested in the visit's loop, where
// a loop over the segments would hold registers the visit needs, and those of more segments out of it.
int CCollisionPass::FirstTouchableSegment(const CBasicBall& ball, const GridCell& cell)
{
    const int nCount = cell.GetSegmentCount();
    if (nCount == 0)
        return 0;
    if (nCount == 1)
        return MayTouchSegment(ball, cell.GetSegment(0)) ? 0 : 1;
    return FirstTouchableOfSegments(ball, cell);
}

int CCollisionPass::FirstTouchableOfSegments(const CBasicBall& ball, const GridCell& cell)
{
    const int nCount = cell.GetSegmentCount();
    int k = 0;
    while (k < nCount && !MayTouchSegment(ball, cell.GetSegment(k)))
        ++k;
    return k;
}

bool CCollisionPass::CollideWithSegments(CBasicBall& ball, const TBallOwner& owner, const GridCell& cell,
                                         int nTouchable, TContactRun& run, TCollisionSlice& slice,
                                         TVisitMemo& memo)
{
    return CollideWithSegmentsBy(&CollideBallWithTouchableSegment, ball, owner, cell, nTouchable, run, slice,
                                 memo);
}

#if defined(RE_HAVE_AVX2_LANES)
bool CCollisionPass::CollideWithSegmentsInAvx2(CBasicBall& ball, const TBallOwner& owner,
                                               const GridCell& cell, int nTouchable, TContactRun& run,
                                               TCollisionSlice& slice, TVisitMemo& memo)
{
    return CollideWithSegmentsBy(&CollideBallWithTouchableSegmentInAvx2, ball, owner, cell, nTouchable, run,
                                 slice, memo);
}
#endif

template <typename Contact>
bool CCollisionPass::CollideWithSegmentsBy(Contact collide, CBasicBall& ball, const TBallOwner& owner,
                                           const GridCell& cell, int nTouchable, TContactRun& run,
                                           TCollisionSlice& slice, TVisitMemo& memo)
{
    const int nCount = cell.GetSegmentCount();
    const TBallLineRules& rules = LineRulesOf(ball, owner, memo);
    bool bTouched = false;
    for (int k = nTouchable; k < nCount; ++k)
    {
        const LineData& segment = cell.GetSegment(k);
        if (k != nTouchable && !MayTouchSegment(ball, segment))
            continue;
        TSegmentContact contact;
        if (!collide(ball, segment, rules, contact))
            continue;
        bTouched = true;
        const CLineObject& line = *segment.m_pLine;
        run.dwFlags |= kRunLineContact;
        if (!line.m_bSticky)
            run.dwFlags |= kRunSlideContact;
        if (line.m_bSpiky && !(owner.dwFlags & kOwnerBomb))
            run.dwFlags |= kRunSpikeHit;
        run.fImpact += contact.fImpact;
        run.nBound += contact.bBound;
        run.nReleased += contact.bReleased;
        if (contact.fSpark > 0.0f)
        {
            TCollisionEvent& event = slice.events.emplace_back();
            event.nKind = kEventSpark;
            event.fValue = contact.fSpark;
            event.pBall = &ball;
            event.pBody = ball.m_pPowder;
            event.vPos = contact.vSparkPos;
        }
    }
    return bTouched;
}

// Worked out once for the balls of one body visited in a row.
const TBallLineRules& CCollisionPass::LineRulesOf(const CBasicBall& ball, const TBallOwner& owner,
                                                  TVisitMemo& memo) const
{
    if (memo.pRulesBody != ball.m_pPowder || memo.pRulesGroup != owner.pGroup)
    {
        memo.lineRules = m_Rules.LineRulesFor(ball, owner);
        memo.pRulesBody = ball.m_pPowder;
        memo.pRulesGroup = owner.pGroup;
    }
    return memo.lineRules;
}

// A body racing along a slippery line is pushed on along it. Most balls rest on no line, or are bombs,
// or rest on a sticky one: the test is made in the visit's loop.
void CCollisionPass::PushAlongSlide(CBasicBall& ball, const TBallOwner& owner) const
{
    const CLineObject* pLine = ball.m_pRestLine;
    if (pLine && !pLine->m_bSticky && !(owner.dwFlags & kOwnerBomb))
        PushAlongSlideLine(ball, *pLine, owner);
}

void CCollisionPass::PushAlongSlideLine(CBasicBall& ball, const CLineObject& line,
                                        const TBallOwner& owner) const
{
    if (ball.m_nRestIndex < 0 || static_cast<std::uint32_t>(ball.m_nRestIndex) >= line.m_dwNumLines)
        return;
    const D3DXVECTOR2& n = line.m_pDirections[ball.m_nRestIndex];
    const D3DXVECTOR2 v = owner.pGroup->GetPhysicsVelocity();
    const float fExcess = std::fabs(v.x * n.x + v.y * n.y) - kSlidePushThreshold;
    const float a = (fExcess > 0.0f ? fExcess : 0.0f) * m_fStepTime * kSlidePushFactor;
    if (!(a > kSlidePushMinimum))
        return;
    const float fAlong = n.x * ball.m_vVel.x + n.y * ball.m_vVel.y;
    ball.m_vVel += (fAlong > 0.0f ? n : -n) * (a * kSlidePushGain);
}
