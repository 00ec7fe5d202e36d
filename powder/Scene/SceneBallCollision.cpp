// The visit of one ball in the collision pass. It runs on worker threads: it writes its own ball and
// its slice's log, and only reads everything else.
#include "powder/Physics/BallPairContact.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/NeighbourFilter.h"
#include "powder/Scene/SceneCollisionPass.h"

#include <cmath>

namespace
{

// Slide push along slippery lines.
constexpr float kSlidePushThreshold = 500.0f;
constexpr float kSlidePushFactor = 0.012f;
constexpr float kSlidePushGain = 700.0f;
constexpr float kSlidePushMinimum = 1e-6f;
CPowderGroup* GroupOf(const CBasicBall& ball)
{
    return ball.m_pPowder ? ball.m_pPowder->m_pGroup : nullptr;
}

// The matrix index of a group; -1 when the group has none or the matrix does not match the list.
int PressureIndexOf(const CPowderGroup& group, int nGroups)
{
    const int i = group.m_nSceneIndex;
    return i >= 0 && i < nGroups ? i : -1;
}

} // namespace

void CSceneCollisionPass::CollideBall(CBasicBall& ball, TCollisionSlice& slice, TSliceMemo& memo)
{
    const GridCell* pCell = m_Scene.m_pGrid ? m_Scene.m_pGrid->FindCellAt(ball.m_vPrevPos) : nullptr;
    if (!pCell)
    {
        ball.m_vPrevPos = ball.m_vPos;
        return;
    }
    CPowderGroup* pGroup = GroupOf(ball);
    if (!pGroup || pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT || pGroup->IsCoin())
        return;
    const GridCell& cell = *pCell;
    TPowderContactRun& run = slice.RunFor(ball.m_pPowder, pGroup);
    if (CollideWithNeighbours(ball, cell, run, slice, memo.columns))
        run.dwFlags |= kRunGroupContact;
    if (!CollideWithSegments(ball, cell, run, slice, memo))
    {
        ball.m_vPrevPos = ball.m_vPos;
        ball.m_pRestLine = nullptr;
        ball.m_nRestIndex = -1;
    }
    PushAlongSlide(ball);
}

namespace
{

// One ball's visit of the balls that overlap it.
class CNeighbourVisit
{
public:
    CNeighbourVisit(CBasicBall& ball, TPowderContactRun& run, TCollisionSlice& slice,
                    const TCollisionPassRules& rules, const TBallSnapshots& snapshots, std::uint32_t dwBody)
        : m_Ball(ball), m_Run(run), m_Slice(slice), m_Rules(rules), m_Snapshots(snapshots),
          m_Group(*run.pGroup), m_dwBody(dwBody), m_nGroups(rules.nPressureGroups),
          m_nRow(PressureIndexOf(m_Group, m_nGroups)),
          m_bKnocksBombsOff(rules.nKnocking > 0 && KnocksBombsOff(rules, &m_Group))
    {
    }

    // A ball whose disc overlaps this one's.
    void Touch(CBasicBall* pOther, const TBallSnapshot& other)
    {
        // The balls of one body (and the ball itself) are held in shape by the body's springs and area
        // elements. A penalty between them as well, at this stiffness and step length, makes the body
        // ring ever harder when it is squeezed (a dropped body gains height with every bounce), so it
        // acts between bodies only.
        if (other.dwBody == m_dwBody &&
            (m_dwBody != TBallSnapshot::kNoBody || pOther->m_pPowder == m_Ball.m_pPowder))
            return;
        const std::size_t i = static_cast<std::size_t>(pOther - m_Snapshots.pBase);
        const TBallOwner owner = i < m_Snapshots.nCount ? m_Snapshots.pOwners[i] : ReadOwner(*pOther);
        if (!owner.pGroup)
            return;
        const bool bRespond = IsPushedBy(m_Rules, m_Group.m_nJellyType, owner.nJellyType);
        if (bRespond && !Push(owner, other))
            return;
        if (owner.pGroup != &m_Group)
            m_bOtherGroup = true;
        if (owner.nJellyType == JELLY_COIN && !m_Group.HasOverrideColor())
        {
            TCollisionEvent& event = m_Slice.events.emplace_back();
            event.nKind = kEventPickup;
            event.pBall = &m_Ball;
            event.pOther = pOther;
            return;
        }
        if (!m_bKnocksBombsOff || !bRespond || !m_bOtherGroup)
            return;
        CPowderBall* pOtherPowder = pOther->m_pPowder;
        if (pOtherPowder->IsBomb() && pOtherPowder != m_pLastKnocked)
        {
            TCollisionEvent& event = m_Slice.events.emplace_back();
            event.nKind = kEventReleasePowder;
            event.pPowder = pOtherPowder;
            m_pLastKnocked = pOtherPowder;
        }
    }

    bool TouchedOtherGroup() const { return m_bOtherGroup; }

private:
    // The penalty and its pressure; false when the balls lie at the same place (no push, no touch).
    bool Push(const TBallOwner& owner, const TBallSnapshot& other)
    {
        const D3DXVECTOR2 d(m_Ball.m_vPos.x - other.x, m_Ball.m_vPos.y - other.y);
        const float fPen = PushBallApart(m_Ball, d, d.x * d.x + d.y * d.y, m_Ball.m_fRadius + other.fRadius);
        if (!(fPen > 0.0f))
            return false;
        if (owner.pGroup == &m_Group)
        {
            m_Run.fSelfPressure += fPen;
            m_Run.dwFlags |= kRunSelfPressure;
            return true;
        }
        const int nColumn = owner.nSceneIndex >= 0 && owner.nSceneIndex < m_nGroups ? owner.nSceneIndex : -1;
        if (m_nRow >= 0 && nColumn >= 0 && !m_Run.AddPressure(nColumn, fPen))
            m_Slice.pressure.push_back({m_nRow * m_nGroups + nColumn, fPen});
        return true;
    }

    CBasicBall& m_Ball;
    TPowderContactRun& m_Run;
    TCollisionSlice& m_Slice;
    const TCollisionPassRules& m_Rules;
    const TBallSnapshots& m_Snapshots;
    const CPowderGroup& m_Group;
    const std::uint32_t m_dwBody;
    const int m_nGroups;
    const int m_nRow;
    const bool m_bKnocksBombsOff;
    bool m_bOtherGroup = false;
    const CPowderBall* m_pLastKnocked = nullptr;
};

} // namespace

// Balls of the cell push this one away when the masks say so; touching other groups is noted, coin
// pickups are collected, and the controlled body knocks the bombs it hits off their lines.
// True when a ball of another group was touched.
bool CSceneCollisionPass::CollideWithNeighbours(CBasicBall& ball, const GridCell& cell,
                                                TPowderContactRun& run, TCollisionSlice& slice,
                                                TCellColumns& columns)
{
    const std::uint32_t dwBody = SnapshotOf(ball).dwBody;
    CNeighbourVisit visit(ball, run, slice, m_Rules, m_Snapshots, dwBody);
    // The position is copied: the forces written on the way must not be read back as positions. The
    // ball's own body is left out at once (Touch says why).
    const D3DXVECTOR2 p = ball.m_vPos;
    ForEachOverlappingBall(
        cell, TOverlapProbe{p.x, p.y, ball.m_fRadius, dwBody}, m_Snapshots, columns,
        [this](const CBasicBall& other) { return SnapshotOf(other); },
        [&visit](CBasicBall* pOther, const TBallSnapshot& other) { visit.Touch(pOther, other); });
    return visit.TouchedOtherGroup();
}

// True when the ball touched a segment.
bool CSceneCollisionPass::CollideWithSegments(CBasicBall& ball, const GridCell& cell, TPowderContactRun& run,
                                              TCollisionSlice& slice, TSliceMemo& memo)
{
    const int nCount = cell.GetSegmentCount();
    if (nCount == 0)
        return false;
    CPowderBall& powder = *run.pPowder;
    // The rules are looked up for the first segment the ball may touch: most balls near a line rest
    // well in front of it.
    const TBallLineRules* pRules = nullptr;
    bool bTouched = false;
    for (int k = 0; k < nCount; ++k)
    {
        const LineData& segment = cell.GetSegment(k);
        if (!MayTouchSegment(ball, segment))
            continue;
        if (!pRules)
            pRules = &LineRulesOf(powder, *run.pGroup, memo);
        TSegmentContact contact;
        if (!CollideBallWithSegment(ball, segment, *pRules, contact))
            continue;
        bTouched = true;
        const CLineObject& line = *segment.m_pLine;
        run.dwFlags |= kRunLineContact;
        if (!line.m_bSticky)
            run.dwFlags |= kRunSlideContact;
        if (line.m_bSpiky && !powder.IsBomb())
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
            event.pPowder = &powder;
            event.vPos = contact.vSparkPos;
        }
    }
    return bTouched;
}

// Worked out once for the balls of one powder ball visited in a row.
const TBallLineRules& CSceneCollisionPass::LineRulesOf(const CPowderBall& powder, const CPowderGroup& group,
                                                       TSliceMemo& memo) const
{
    if (memo.pRulesPowder != &powder)
    {
        memo.lineRules = LineRulesFor(m_Rules, powder, group);
        memo.pRulesPowder = &powder;
    }
    return memo.lineRules;
}

// A body racing along a slippery line is pushed on along it.
void CSceneCollisionPass::PushAlongSlide(CBasicBall& ball) const
{
    const CLineObject* pLine = ball.m_pRestLine;
    if (!pLine || pLine->m_bSticky || ball.m_pPowder->IsBomb())
        return;
    if (ball.m_nRestIndex < 0 || static_cast<std::uint32_t>(ball.m_nRestIndex) >= pLine->m_dwNumLines)
        return;
    const D3DXVECTOR2& n = pLine->m_pDirections[ball.m_nRestIndex];
    const D3DXVECTOR2 v = ball.m_pPowder->m_pGroup->m_vVelocity;
    const float fExcess = std::fabs(v.x * n.x + v.y * n.y) - kSlidePushThreshold;
    const float a = (fExcess > 0.0f ? fExcess : 0.0f) * m_Rules.fStepTime * kSlidePushFactor;
    if (!(a > kSlidePushMinimum))
        return;
    const float fAlong = n.x * ball.m_vVel.x + n.y * ball.m_vVel.y;
    ball.m_vVel += (fAlong > 0.0f ? n : -n) * (a * kSlidePushGain);
}
