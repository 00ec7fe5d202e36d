/*
 * Plays keyframe sequences on a four-point line and checks the points, lengths, velocity, grid
 * registration and attached visual that result. The fixture lays out the line and registers its
 * segments; Start then binds a sequence and sets the line running, and each UpdateAnimation call
 * advances it by one step and registers the segments where they now are. Sequences are written in
 * layer coordinates, so level positions pass through LayerPoint first. Time 0 is evaluated by the
 * first update, which is why movement shows only from the second one on.
 */
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/LineVisual.h"
#include "powder/Physics/scenes/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace
{

constexpr float kStep = 1.0f / 600.0f;

// The default layer maps layer coordinates (0..1, y down) onto (0, 0)-(1920, 1080), y up.
D3DXVECTOR2 LayerPoint(D3DXVECTOR2 level)
{
    // The level's centre (960, 540) becomes (0.5, 0.5), and y is flipped because the layer counts
    // downward.
    return D3DXVECTOR2(level.x / 1920.0f, 1.0f - level.y / 1080.0f);
}

// Both keys share the pivot and scale 1, so only the angle changes between them: a pure rotation.
CKeyframeSequence* Turning(D3DXVECTOR2 pivot, float fAngle, float fSeconds, int nMode)
{
    return new CKeyframeSequence(
        {{0.0f, LayerPoint(pivot), 0.0f, 1.0f}, {fSeconds, LayerPoint(pivot), fAngle, 1.0f}}, nMode);
}

class LineAnimation : public ::testing::Test
{
protected:
    LineAnimation()
    {
        const D3DXVECTOR2 points[] = {
            {800.0f, 500.0f}, {900.0f, 520.0f}, {1000.0f, 480.0f}, {1100.0f, 500.0f}};
        line.SetPoints(points, 4, 1.0f);
        line.RegisterSegments(grid);
    }
    // The loop flag is in place before the sequence is bound, and the running flag is set last,
    // whatever StartAnimation left in it.
    void Start(IAnimationSequence* pSequence, bool bLoop)
    {
        line.m_bLoopAnim = bLoop ? 1 : 0;
        line.StartAnimation(pSequence, TLayerFrame());
        line.m_bAnimRunning = 1;
    }
    // Looks only in the one cell that contains the point, and a point outside the grid counts as
    // not held. The const_cast is needed because LineData stores a non-const line pointer while
    // this method sees a const line.
    bool CellOfPointHolds(D3DXVECTOR2 p, std::uint32_t i) const
    {
        int x = 0;
        int y = 0;
        if (!grid.FindCell(p, x, y))
            return false;
        const GridCell& cell = grid.GetCell(x, y);
        for (int k = 0; k < cell.GetSegmentCount(); ++k)
        {
            if (cell.GetSegment(k) == LineData{const_cast<CLineObject*>(&line), i})
                return true;
        }
        return false;
    }

    // The grid reaches 50 units past the level on each side, so a line that turns or slides near
    // the edge still finds cells.
    GridHolder grid{-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120};
    CLineObject line;
};

TEST_F(LineAnimation, StartingLeavesThePointsWhereTheyAre)
{
    Start(Turning({950.0f, 500.0f}, 1.0f, 2.0f, IAnimationSequence::kPlayOnce), false);
    EXPECT_EQ(line.m_bAnimated, 1);
    EXPECT_EQ(line.m_pPoints[0], D3DXVECTOR2(800.0f, 500.0f));
    // The points are now held relative to the pivot.
    EXPECT_NEAR(line.m_pLocalPoints[0].x, -150.0f, 1e-3f);
    EXPECT_NEAR(line.m_pLocalPoints[0].y, 0.0f, 1e-3f);
    line.UpdateAnimation(kStep, &grid);
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(line.m_pPoints[k].x, line.m_pPrevPoints[k].x, 1e-2f) << "time 0 is the start pose";
}

TEST_F(LineAnimation, PureRotationKeepsEveryLength)
{
    // The stored lengths are compared bit for bit: recomputing them from the turned points at each
    // step would let rounding change them. The points themselves are only held to 0.01.
    const float lengths[] = {line.GetLength(0), line.GetLength(1), line.GetLength(2)};
    Start(Turning({950.0f, 500.0f}, 3.0f, 2.0f, IAnimationSequence::kPlayLoop), true);
    // 3000 steps are five seconds, so the two-second loop wraps twice.
    for (int step = 0; step < 3000; ++step)
    {
        line.UpdateAnimation(kStep, &grid);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(line.GetLength(i)),
                      std::bit_cast<std::uint32_t>(lengths[i]));
            const D3DXVECTOR2 d = line.GetSegmentEnd(i) - line.GetSegmentStart(i);
            ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), lengths[i], 1e-2f);
            const D3DXVECTOR2 dir = line.GetDirection(i);
            ASSERT_NEAR(dir.x * dir.x + dir.y * dir.y, 1.0f, 1e-4f);
        }
    }
    EXPECT_EQ(line.m_bAnimRunning, 1) << "a looping animation keeps running";
}

TEST_F(LineAnimation, NonLoopingAnimationStopsAtItsLastKey)
{
    Start(Turning({950.0f, 500.0f}, 0.5f, 0.1f, IAnimationSequence::kPlayOnce), false);
    // The last key lies 60 steps in; the bound of 200 ends the loop even if the animation fails to
    // stop.
    for (int step = 0; step < 200 && line.m_bAnimRunning; ++step)
        line.UpdateAnimation(kStep, &grid);
    EXPECT_EQ(line.m_bAnimRunning, 0);
    // Adding up steps of 1/600 need not land on 0.1f, so the exact match requires the time to be
    // held at the last key.
    EXPECT_EQ(line.m_fAnimTime, 0.1f);
    const std::vector<D3DXVECTOR2> stopped(line.m_pPoints.get(), line.m_pPoints.get() + 4);
    line.UpdateAnimation(kStep, &grid);
    EXPECT_EQ(stopped, std::vector<D3DXVECTOR2>(line.m_pPoints.get(), line.m_pPoints.get() + 4));
    // The final pose is the last key: turned by 0.5 about the pivot.
    const D3DXVECTOR2 rel = line.m_pPoints[0] - D3DXVECTOR2(950.0f, 500.0f);
    // The first point starts straight left of the pivot, at angle pi. Turned by 0.5 it is at about
    // 3.64, which atan2 reports as -2.64, hence the full turn taken off.
    EXPECT_NEAR(std::atan2(rel.y, rel.x), 3.14159265f + 0.5f - 2.0f * 3.14159265f, 1e-4f);
}

TEST_F(LineAnimation, AStopFrameStopsTheAnimation)
{
    CKeyframeSequence* pSequence = Turning({950.0f, 500.0f}, 1.0f, 2.0f, IAnimationSequence::kPlayLoop);
    pSequence->SetStopTime(0.05f);
    Start(pSequence, true);
    int nSteps = 0;
    // 1000 steps are about 1.67 seconds, less than the two-second sequence, so reaching its end
    // cannot be what stops it.
    while (line.m_bAnimRunning && nSteps < 1000)
    {
        line.UpdateAnimation(kStep, &grid);
        ++nSteps;
    }
    EXPECT_EQ(line.m_bAnimRunning, 0);
    // The step that evaluates time 0.05 (about the 31st) stops it.
    EXPECT_NEAR(static_cast<float>(nSteps) * kStep, 0.05f + kStep, 1.5f * kStep);
}

TEST_F(LineAnimation, SegmentsAreReRegisteredAfterEachStep)
{
    // A quarter turn over one second moves the line far from where it was registered.
    Start(Turning({950.0f, 500.0f}, 1.5707964f, 1.0f, IAnimationSequence::kPlayOnce), false);
    for (int step = 0; step < 600; ++step)
    {
        line.UpdateAnimation(kStep, &grid);
        if (step % 50 != 0)
            continue;
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            // The midpoint lies on the segment, so the cell containing it must list the segment
            // wherever the line has turned.
            const D3DXVECTOR2 mid = (line.GetSegmentStart(i) + line.GetSegmentEnd(i)) * 0.5f;
            ASSERT_TRUE(CellOfPointHolds(mid, i)) << "step " << step << " segment " << i;
        }
    }
    // After the quarter turn the first point has gone from (800, 500) to about (950, 350), well
    // away from this spot.
    EXPECT_FALSE(CellOfPointHolds({805.0f, 500.0f}, 0)) << "the old place no longer holds it";
    EXPECT_TRUE(CellOfPointHolds(line.GetSegmentStart(0), 0));
}

TEST_F(LineAnimation, VelocityIsTheMeanPointVelocityAndZeroStepIsSafe)
{
    // A slide 60 units to the right over one second.
    const D3DXVECTOR2 from = LayerPoint({950.0f, 500.0f});
    const D3DXVECTOR2 to = LayerPoint({1010.0f, 500.0f});
    Start(new CKeyframeSequence({{0.0f, from, 0.0f, 1.0f}, {1.0f, to, 0.0f, 1.0f}},
                                IAnimationSequence::kPlayOnce),
          false);
    line.UpdateAnimation(kStep, &grid);
    // The first update only sets the start pose. The second moves the line by 60 / 600 = 0.1
    // units, and dividing that by the step gives 60 units a second.
    line.UpdateAnimation(kStep, &grid);
    EXPECT_NEAR(line.m_vVelocity.x, 60.0f, 0.5f);
    EXPECT_NEAR(line.m_vVelocity.y, 0.0f, 0.5f);

    const float fTime = line.m_fAnimTime;
    // With no time passing nothing moves, so the velocity must become zero and not keep its last
    // value.
    line.UpdateAnimation(0.0f, &grid);
    EXPECT_EQ(line.m_vVelocity, D3DXVECTOR2()) << "no 0/0 with a frozen clock";
    EXPECT_EQ(line.m_fAnimTime, fTime);
}

TEST_F(LineAnimation, ScaleKeysChangeTheLengths)
{
    const float fLength = line.GetLength(0);
    const D3DXVECTOR2 pivot = LayerPoint({950.0f, 500.0f});
    Start(new CKeyframeSequence({{0.0f, pivot, 0.0f, 1.0f}, {0.1f, pivot, 0.0f, 2.0f}},
                                IAnimationSequence::kPlayOnce),
          false);
    for (int step = 0; step < 100; ++step)
        line.UpdateAnimation(kStep, &grid);
    // Unlike a rotation, scaling must renew the stored lengths: the first segment grows from about
    // 101.98 to 203.96. The 100 steps run past the last key at step 60, so the final scale is
    // reached.
    EXPECT_NEAR(line.GetLength(0), 2.0f * fLength, 1e-2f);
}

class RecordingVisual final : public ILineVisual
{
public:
    void SetWorldTransform(const D3DXMATRIX& transform) override { world = transform; }
    void SetVideoTime(float fTime) override { fVideoTime = fTime; }

    D3DXMATRIX world;
    // A negative start value shows whether SetVideoTime was called at all.
    float fVideoTime = -1.0f;
};

TEST_F(LineAnimation, VisualFollowsThePivotFromItsStartPose)
{
    RecordingVisual visual;
    line.m_pVisual = &visual;
    line.UpdateVisualTransform();
    EXPECT_EQ(visual.fVideoTime, -1.0f) << "nothing to follow without an animation";

    Start(Turning({950.0f, 500.0f}, 1.0f, 2.0f, IAnimationSequence::kPlayOnce), false);
    for (int step = 0; step < 120; ++step)
        line.UpdateAnimation(kStep, &grid);
    line.UpdateVisualTransform();
    // With row vectors the left matrix acts first: it undoes the start pose, then the current pose
    // is applied, so a pivot still at its start leaves the visual unmoved.
    EXPECT_EQ(visual.world, line.m_matInitialInverse * line.m_matTransform);
    EXPECT_EQ(visual.fVideoTime, line.m_pAnimation->GetCurrentTime());

    line.m_bMoveVideoWithPivot = 0;
    // The recorded matrix is put back by hand, so any write by the next call would show.
    visual.world = D3DXMATRIX();
    line.UpdateVisualTransform();
    EXPECT_EQ(visual.world, D3DXMATRIX());
}

} // namespace
