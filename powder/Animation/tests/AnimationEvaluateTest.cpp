// Evaluation: how each play mode settles the clock, where the transform lies at, between and past
// the keys, when stop keys and the end are reported, and sequences that break the key rules.

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Animation/AnimationSequence.h"
#include "powder/Animation/tests/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using animation_test::Key;
using animation_test::SetKeys;
using animation_test::Translation;

namespace
{

// NaN compares false with everything, so a clamp built from comparisons can let it through. The
// table below expects such a time to settle at 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kHalfPi = 1.5707963f;

// Right along x for one second, then up along y for one: duration 2.
class Evaluation : public ::testing::Test
{
protected:
    // The two segments last equally long but cover 10 and 20 units along different axes, so
    // picking the wrong segment or the wrong fraction shows up in the position.
    Evaluation()
    {
        SetKeys(sequence, {Key(0.0f, {0.0f, 0.0f, 0.0f}), Key(1.0f, {10.0f, 0.0f, 0.0f}),
                           Key(2.0f, {10.0f, 20.0f, 0.0f})});
    }

    // Where the path is at a time within [0, 2].
    static D3DXVECTOR3 PathAt(float t)
    {
        // Linear interpolation worked out by hand: 0.5 gives (5, 0, 0) and 1.5 gives (10, 10, 0).
        // Both branches agree on (10, 0, 0) at the inner key.
        return t <= 1.0f ? D3DXVECTOR3(10.0f * t, 0.0f, 0.0f) : D3DXVECTOR3(10.0f, 20.0f * (t - 1.0f), 0.0f);
    }

    // Moves the shared sequence as well as reading it: the clock, the cursor and the wrapped flag
    // stay as this call leaves them, and tests check them afterwards.
    D3DXVECTOR3 PositionAt(float fTime)
    {
        D3DXMATRIX m;
        sequence.Evaluate(fTime, &m);
        return Translation(m);
    }

    CAnimationSequence sequence;
};

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

} // namespace

// All rows run on the same sequence, so each one also starts from the clock and cursor that the
// row before left behind.
TEST_F(Evaluation, EachModeSettlesTheClockAndReportsTheEnd)
{
    struct Case
    {
        const char* what;
        int nMode;
        float fTime;
        float fSettled;
        bool bWrapped;
    };
    // Once clamps to [0, 2]. Loop takes off whole durations: 5 - 2 * 2 = 1. Ping-pong folds over a
    // round trip of 4: 3 lies on the way back at 4 - 3 = 1, and 7.5 leaves 3.5, which folds to
    // 0.5. Floats near 1e9 are 64 apart, so the far-off time is exact and a multiple of 2, hence
    // 0.
    const Case cases[] = {
        {"once: before the start", IAnimationSequence::kPlayOnce, -1.0f, 0.0f, false},
        {"once: first key", IAnimationSequence::kPlayOnce, 0.0f, 0.0f, false},
        {"once: between keys", IAnimationSequence::kPlayOnce, 0.5f, 0.5f, false},
        {"once: inner key", IAnimationSequence::kPlayOnce, 1.0f, 1.0f, false},
        {"once: last key", IAnimationSequence::kPlayOnce, 2.0f, 2.0f, true},
        {"once: past the end", IAnimationSequence::kPlayOnce, 5.0f, 2.0f, true},
        {"once: endless", IAnimationSequence::kPlayOnce, kInfinity, 2.0f, true},
        {"once: not a number", IAnimationSequence::kPlayOnce, kNaN, 0.0f, false},
        {"loop: between keys", IAnimationSequence::kPlayLoop, 1.5f, 1.5f, false},
        {"loop: exactly the duration", IAnimationSequence::kPlayLoop, 2.0f, 0.0f, true},
        {"loop: second round", IAnimationSequence::kPlayLoop, 2.5f, 0.5f, true},
        {"loop: several rounds", IAnimationSequence::kPlayLoop, 5.0f, 1.0f, true},
        {"loop: far off", IAnimationSequence::kPlayLoop, 1.0e9f + 64.0f, 0.0f, true},
        {"loop: before the start", IAnimationSequence::kPlayLoop, -0.5f, 0.0f, false},
        {"loop: endless", IAnimationSequence::kPlayLoop, kInfinity, 0.0f, true},
        {"ping-pong: going", CAnimationSequence::kPlayPingPong, 1.5f, 1.5f, false},
        {"ping-pong: turning", CAnimationSequence::kPlayPingPong, 2.0f, 2.0f, false},
        {"ping-pong: coming back", CAnimationSequence::kPlayPingPong, 3.0f, 1.0f, false},
        {"ping-pong: round trip", CAnimationSequence::kPlayPingPong, 4.0f, 0.0f, true},
        {"ping-pong: second trip back", CAnimationSequence::kPlayPingPong, 7.5f, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        sequence.SetPlayMode(c.nMode);
        D3DXMATRIX m;
        // The return value and HasWrapped must tell the same story, since callers may use either.
        EXPECT_EQ(sequence.Evaluate(c.fTime, &m), c.bWrapped) << c.what;
        EXPECT_EQ(sequence.HasWrapped(), c.bWrapped) << c.what;
        // Exact comparison works because the settled times are multiples of 0.5, which floats hold
        // without rounding.
        EXPECT_EQ(sequence.GetCurrentTime(), c.fSettled) << c.what;
        ExpectNear(Translation(m), PathAt(c.fSettled), c.what);
    }
}

TEST_F(Evaluation, AnUnknownModeKeepsTheClockWhereItWas)
{
    // With mode 7 the time handed to Evaluate has no effect: 0.25 goes in and the clock stays at
    // the 1.5 set by hand.
    sequence.SetPlayMode(7);
    sequence.SetCurrentTime(1.5f);
    // A null matrix is allowed: the clock and flags are still updated, and no transform is
    // written.
    EXPECT_FALSE(sequence.Evaluate(0.25f, nullptr));
    EXPECT_EQ(sequence.GetCurrentTime(), 1.5f);
    // A clock left past the last key holds the last key rather than reading past the keys.
    sequence.SetCurrentTime(9.0f);
    // The 0 passed here is ignored too, so the position comes from the clock at 9, far beyond the
    // duration of 2, and must be (10, 20, 0).
    ExpectNear(PositionAt(0.0f), PathAt(2.0f), "past the keys");
}

TEST_F(Evaluation, TheCursorFollowsTheClockBothWays)
{
    sequence.SetPlayMode(IAnimationSequence::kPlayOnce);
    // The order jumps between the segments in both directions and lands exactly on each key. A
    // cursor that only searched forwards would still be in the second segment when 0.1 is asked
    // for after 1.9.
    const float times[] = {1.9f, 0.1f, 1.0f, 0.0f, 2.0f, 1.25f, 0.75f};
    for (float t : times)
        ExpectNear(PositionAt(t), PathAt(t), "after a jump");
}

TEST_F(Evaluation, ANonLoopingSequenceStopsAtItsLastKey)
{
    sequence.SetPlayMode(IAnimationSequence::kPlayOnce);
    // Adding 0.1 repeatedly collects rounding error, so the twentieth sum is only near 2. The
    // bound of 1.99 keeps it out whichever side it falls on.
    for (float t = 0.0f; t < 1.99f; t += 0.1f)
        EXPECT_FALSE(sequence.Evaluate(t, nullptr)) << t;
    for (float t : {2.0f, 2.01f, 3.0f, 100.0f})
    {
        // PositionAt calls Evaluate, so the wrapped flag checked next belongs to this time.
        ExpectNear(PositionAt(t), PathAt(2.0f), "held at the end");
        EXPECT_TRUE(sequence.HasWrapped()) << "reported on every call at the end";
    }
}

TEST(AnimationRotation, KeysTurnBySphericalInterpolation)
{
    CAnimationSequence sequence;
    // Halfway through a quarter turn is 45 degrees, so the entries are about 0.7071. Blending the
    // two matrices entry by entry would give 0.5 instead.
    SetKeys(sequence, {Key(0.0f, {0.0f, 0.0f, 0.0f}, 0.0f), Key(1.0f, {0.0f, 0.0f, 0.0f}, kHalfPi)});
    D3DXMATRIX m;
    sequence.Evaluate(0.5f, &m);
    // Row vectors: x turns towards y.
    EXPECT_NEAR(m._11, std::cos(kHalfPi / 2.0f), 1e-5f);
    EXPECT_NEAR(m._12, std::sin(kHalfPi / 2.0f), 1e-5f);
    EXPECT_NEAR(m._21, -std::sin(kHalfPi / 2.0f), 1e-5f);
}

TEST(AnimationTransform, ScalesThenTurnsThenMoves)
{
    CAnimationSequence sequence;
    // Both keys hold the same pose, so the transform is constant and only the order of its three
    // parts is tested.
    SetKeys(sequence,
            {Key(0.0f, {5.0f, 0.0f, 0.0f}, kHalfPi, 2.0f), Key(1.0f, {5.0f, 0.0f, 0.0f}, kHalfPi, 2.0f)});
    ASSERT_TRUE(sequence.AnimatesScale());
    D3DXMATRIX m;
    sequence.Evaluate(0.0f, &m);
    const D3DXVECTOR3 vPoint(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vMoved;
    D3DXVec3TransformCoord(&vMoved, &vPoint, &m);
    // The order shows in the result: moving first would take (1,0) to (6,0), then (12,0), then
    // (0,12).
    ExpectNear(vMoved, D3DXVECTOR3(5.0f, 2.0f, 0.0f), "(1,0): scaled to (2,0), turned to (0,2), moved");
}

TEST(AnimationScale, OnlyScalesBeyondAuthoringNoiseAreApplied)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 vScale;
        bool bScaled;
    };
    // The rows bracket the tolerance on both sides of 1: 1.015 still counts as unscaled, while
    // 1.03 and 0.97 do not. One component outside it is enough, whichever axis it is on.
    const Case cases[] = {
        {"all 1", {1.0f, 1.0f, 1.0f}, false},
        {"within 1.015", {1.01f, 1.015f, 1.0f}, false},
        {"one component at 1.03", {1.0f, 1.03f, 1.0f}, true},
        {"one component at 0.97", {1.0f, 1.0f, 0.97f}, true},
        {"missing from the file (0)", {0.0f, 0.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        CAnimationSequence sequence;
        // Time 1 is the duration here. Playing once holds the last key there, whereas looping
        // would wrap to 0 and read the unscaled first key.
        sequence.SetPlayMode(IAnimationSequence::kPlayOnce);
        CKeyFrame scaled = Key(1.0f, {0.0f, 0.0f, 0.0f});
        scaled.m_vScale = c.vScale;
        // Only the second key carries the scale, so the flag has to take in more than the first
        // key.
        SetKeys(sequence, {Key(0.0f, {0.0f, 0.0f, 0.0f}), scaled});
        EXPECT_EQ(sequence.AnimatesScale(), c.bScaled) << c.what;
        D3DXMATRIX m;
        sequence.Evaluate(1.0f, &m);
        // Without rotation, _22 is the y scale alone. In the row with 1.015 it must be exactly 1,
        // which shows that a scale within the tolerance is dropped, not merely unflagged.
        EXPECT_EQ(m._22, c.bScaled ? c.vScale.y : 1.0f) << c.what;
    }
    // Replacing the keys replaces the flag.
    CAnimationSequence sequence;
    SetKeys(sequence, {Key(0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 2.0f), Key(1.0f, {0.0f, 0.0f, 0.0f})});
    SetKeys(sequence, {Key(0.0f, {0.0f, 0.0f, 0.0f}), Key(1.0f, {0.0f, 0.0f, 0.0f})});
    EXPECT_FALSE(sequence.AnimatesScale());
}

TEST(AnimationStopKeys, OnlyPassingAStopKeyForwardsRaisesTheFlag)
{
    CAnimationSequence sequence;
    SetKeys(sequence,
            {Key(0.0f, {}), Key(1.0f, {}, 0.0f, 1.0f, 1), Key(2.0f, {}), Key(3.0f, {}, 0.0f, 1.0f, 1)});
    sequence.SetPlayMode(IAnimationSequence::kPlayOnce);
    struct Step
    {
        float fTime;
        bool bPassed;
        const char* what;
    };
    // Each row moves on from the time of the row before, so their order matters. A stop key counts
    // when the clock goes from at or before it to beyond it: 1.0 to 1.01 and 0.5 to 2.5 both cross
    // the key at 1, while 1.01 to 1.5 starts past it.
    const Step steps[] = {
        {0.5f, false, "before the stop key"},
        {1.0f, false, "at the stop key, not past it"},
        {1.01f, true, "just past it"},
        {1.5f, false, "already passed before this call"},
        {0.5f, false, "back across it"},
        {2.5f, true, "across it among several keys in one call"},
        {3.0f, false, "a stop on the last key: the end reports wrapped instead"},
        {9.0f, false, "past the end"},
    };
    for (const Step& s : steps)
    {
        sequence.Evaluate(s.fTime, nullptr);
        EXPECT_EQ(sequence.HasPassedStopFrame(), s.bPassed) << s.what;
    }
    EXPECT_TRUE(sequence.HasWrapped());
}

TEST(AnimationStopKeys, AStopKeyJustBeforeTheLoopWrapsStillStops)
{
    CAnimationSequence sequence;
    SetKeys(sequence, {Key(0.0f, {}), Key(1.9f, {}, 0.0f, 1.0f, 1), Key(2.0f, {})});
    sequence.SetPlayMode(IAnimationSequence::kPlayLoop);
    sequence.Evaluate(1.85f, nullptr);
    EXPECT_FALSE(sequence.HasPassedStopFrame());
    // The owner's clock reaches the duration: the loop wraps to 0 over the stop key.
    sequence.Evaluate(2.0f, nullptr);
    // The settled clock went from 1.85 back to 0, which looks like a backwards move if only
    // settled times are compared. The stop key at 1.9 must be noticed all the same.
    EXPECT_TRUE(sequence.HasWrapped());
    EXPECT_TRUE(sequence.HasPassedStopFrame());
    sequence.Evaluate(0.05f, nullptr);
    // The flag describes the latest call only: going from 0 to 0.05 crosses nothing, so it drops
    // again.
    EXPECT_FALSE(sequence.HasPassedStopFrame());
    // Jumping past a whole round passes every stop key.
    sequence.Evaluate(1.95f, nullptr);
    // This settles at 0.5, short of the stop key, but the run from 1.95 to 4.5 covers the whole
    // round in between, including the key's repeat at 3.9.
    sequence.Evaluate(4.5f, nullptr);
    EXPECT_TRUE(sequence.HasPassedStopFrame());
}

TEST(AnimationDegenerate, SequencesWithoutAnIntervalStaySound)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int nMode :
         {IAnimationSequence::kPlayOnce, CAnimationSequence::kPlayPingPong, IAnimationSequence::kPlayLoop})
    {
        CAnimationSequence empty;
        empty.SetPlayMode(nMode);
        // Starts as something other than the identity, so the comparison below proves that
        // Evaluate wrote the matrix.
        D3DXMATRIX m(identity * 3.0f);
        EXPECT_TRUE(empty.Evaluate(5.0f, &m)) << "always at its end";
        EXPECT_EQ(m, identity);
        EXPECT_EQ(empty.GetLastKeyTime(), 0.0f);
        EXPECT_EQ(empty.GetKey(0), nullptr);

        CAnimationSequence single;
        single.SetPlayMode(nMode);
        // One key gives a position but no interval to interpolate over, so its pose is held and
        // the end reported in all three modes.
        SetKeys(single, {Key(0.5f, {3.0f, 4.0f, 0.0f})});
        EXPECT_TRUE(single.Evaluate(5.0f, &m));
        ExpectNear(Translation(m), D3DXVECTOR3(3.0f, 4.0f, 0.0f), "the single key");

        // Equal times and a duration of 0 (keys built in code): no division by zero, no endless wrap.
        CAnimationSequence instant;
        instant.SetPlayMode(nMode);
        SetKeys(instant, {Key(0.0f, {1.0f, 0.0f, 0.0f}), Key(0.0f, {2.0f, 0.0f, 0.0f})});
        EXPECT_TRUE(instant.Evaluate(5.0f, &m));
        ExpectNear(Translation(m), D3DXVECTOR3(2.0f, 0.0f, 0.0f), "the later of two equal keys");
    }
}

TEST(AnimationDegenerate, AFirstKeyAfterTheStartIsHeldUntilItsTime)
{
    CAnimationSequence sequence;
    // Extending the line between these keys back to 0.5 would give x = 0.5. The expected 1 shows
    // that the first key is held instead.
    SetKeys(sequence, {Key(1.0f, {1.0f, 0.0f, 0.0f}), Key(2.0f, {2.0f, 0.0f, 0.0f})});
    sequence.SetPlayMode(IAnimationSequence::kPlayLoop);
    D3DXMATRIX m;
    sequence.Evaluate(0.5f, &m);
    ExpectNear(Translation(m), D3DXVECTOR3(1.0f, 0.0f, 0.0f), "before the first key");
}

TEST(AnimationRemap, KeyPositionsMapFromLayerFractionsToLevelUnits)
{
    CAnimationSequence sequence;
    SetKeys(sequence, {Key(0.0f, {0.25f, 0.75f, 3.0f}), Key(1.0f, {1.0f, 0.0f, 0.0f})});
    // The first vector is the origin, the second the size. Key 0 gets x = 100 + 0.25 * 1920 = 580
    // and y = 50 + (1 - 0.75) * 1080 = 320, and z passes through unchanged.
    sequence.RemapKeyPositions(D3DXVECTOR2(100.0f, 50.0f), D3DXVECTOR2(1920.0f, 1080.0f));
    ExpectNear(sequence.GetKey(0)->m_vPosition, D3DXVECTOR3(580.0f, 320.0f, 3.0f),
               "y grows downwards in files");
    ExpectNear(sequence.GetKey(1)->m_vPosition, D3DXVECTOR3(2020.0f, 1130.0f, 0.0f), "top right corner");
}
