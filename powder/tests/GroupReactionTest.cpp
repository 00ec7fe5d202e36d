/*
 * Steps the action reaction of one Drobble group by direct calls and checks what it does to ball
 * velocities, ball forces, the mode, the direction and the sounds. The fixture class places the
 * group and fixes the step length; a test then arranges contacts, bindings or an aiming
 * controller, picks a mode and a time through Start, and calls UpdateActionReaction. Expected
 * values come from Spun, which works out separately the direction each ball should be given. Start
 * has to come before the step it prepares, because the step advances the time that Start sets.
 */
#include "LiveGroupFixture.h"

#include "powder/Bodies/ActionModes.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Player/PlayerController.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace
{

constexpr float kStep = 1.0f / 600.0f;
// Share of the direction's x part that becomes spin. It has to match the factor in the reaction
// itself, or the expectations built on Spun shift.
constexpr float kSpinShare = 0.3f;

// One Drobble at rest, stepped by direct calls of the reaction.
class GroupReactionTest : public LiveGroupTest
{
protected:
    void SetUp() override
    {
        LiveGroupTest::SetUp();
        group = world->AddDrobble(D3DXVECTOR2(500.0f, 500.0f));
        ASSERT_NE(nullptr, group);
        // The spin is measured from the group's centre, so the centre has to be computed before it
        // is shifted below.
        group->UpdateCenterAndVelocity();
        // Off the centre ball, so that every ball has a clear tangent.
        group->m_vCentre += D3DXVECTOR2(0.5f, 0.25f);
        // Start subtracts the same kStep that the reaction adds to the mode's time, so the two
        // must stay equal.
        Scene().m_fStepTime = kStep;
    }

    // The mode runs with direction F; the next step ends at fStepEnd seconds in the mode.
    void Start(int nMode, const D3DXVECTOR2& vDirection, float fStepEnd)
    {
        group->m_nActionMode = nMode;
        // The direction F is kept in m_vPrevVelocity. Charging, mid-air and talking steps may
        // rewrite it, and the tests read it back from there.
        group->m_vPrevVelocity = vDirection;
        // The step adds kStep before it judges the time: an fStepEnd of 0.05 + kStep stores 0.05,
        // and the step runs at about 0.0517.
        group->m_fActionTime = fStepEnd - kStep;
    }

    int BallCount() const { return group->m_Balls.GetSize(); }
    CBasicBall& Ball(int i) { return *group->m_Balls[i]; }

    // F plus the spin around the centre that the ball is given.
    D3DXVECTOR2 Spun(const CBasicBall& ball, const D3DXVECTOR2& f) const
    {
        const D3DXVECTOR2 d = ball.m_vPos - group->m_vCentre;
        const float fLength = Length(d);
        // A ball exactly on the centre has no tangent; returning F unchanged avoids dividing zero
        // by zero.
        if (fLength == 0.0f)
            return f;
        // With F = (1000, 0) a ball at d = (0, 1) gets (1300, 0), one at (0, -1) gets (700, 0) and
        // one at (1, 0) gets (1000, -300). Only F's x part counts, so a vertical F gives no spin.
        return f + D3DXVECTOR2(d.y / fLength, -d.x / fLength) * (f.x * kSpinShare);
    }

    void Bind(CBasicBall& ball, CLineObject* pLine, float fParam)
    {
        ball.m_pStickyLine = pLine;
        ball.m_dwStickyIndex = 0;
        ball.m_fStickyParam = fParam;
        // The stuck count is raised by hand to agree with the bound balls; the launch test expects
        // it to be back at 0 after the release.
        ++ball.m_pPowder->m_dwNumStuck;
    }

    // The two arguments may disagree on purpose: vAim carries speed and direction, vAimDir only
    // the direction that a rising action turns to.
    CPlayerController& AddController(const D3DXVECTOR2& vAim, const D3DXVECTOR2& vAimDir)
    {
        auto* pController = new CPlayerController(0, -1);
        pController->m_vLaunchVelocity = vAim;
        pController->m_vAimDir = vAimDir;
        Scene().m_apControllers[0] = pController;
        Scene().m_nControllers = 1;
        return *pController;
    }

    // Leaves out any velocity the balls had before, so it fits balls that started at rest, or a
    // share of 1, where the old velocity is replaced entirely.
    void ExpectVelocities(const D3DXVECTOR2& vDirection, float fShare, const char* pszWhen)
    {
        for (int i = 0; i < BallCount(); ++i)
        {
            const D3DXVECTOR2 vExpected = Spun(Ball(i), vDirection) * fShare;
            EXPECT_NEAR(vExpected.x, Ball(i).m_vVel.x, 1e-3f) << pszWhen << ", ball " << i;
            EXPECT_NEAR(vExpected.y, Ball(i).m_vVel.y, 1e-3f) << pszWhen << ", ball " << i;
        }
    }

    CPowderGroup* group = nullptr;
};

TEST_F(GroupReactionTest, LaunchFromRestHandsEveryBallTheLaunchVelocityWithinAFiftiethOfASecond)
{
    const D3DXVECTOR2 f(1000.0f, 0.0f);
    CLineObject* pFloor = world->AddFloor(400.0f, 600.0f, 480.0f);
    Bind(Ball(1), pFloor, 0.5f);
    group->m_pActionSound = HoldSceneSound(91, 1.0f, 1.0f);
    // The pointer is kept because the group's own one is null once the mode ends, while the
    // recording is still examined after that.
    CMySound* pActionSound = group->m_pActionSound;
    Start(ACTION_MODE_LAUNCHED, f, kStep);

    group->UpdateActionReaction();
    // One step is 1/600 s of a 0.05 s fall, hence 1/30: of 1000 units, 33.3 are handed over before
    // spin.
    ExpectVelocities(f, 1.0f / 30.0f, "first step");
    for (int i = 0; i < BallCount(); ++i)
        EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vForce) << "a launch from rest pushes with velocities only";
    EXPECT_FALSE(Ball(1).IsStuck()) << "the body lets go as soon as the velocity is handed over";
    EXPECT_EQ(0u, Ball(1).m_pPowder->m_dwNumStuck);
    EXPECT_EQ(ACTION_MODE_LAUNCHED, group->m_nActionMode);

    int nSteps = 1;
    // The fall needs about 30 steps, and rounding may add one. The cap of 40 turns a mode that
    // doesn't end into a failed check instead of an endless loop.
    while (group->m_nActionMode != ACTION_MODE_NONE && nSteps < 40)
    {
        group->UpdateActionReaction();
        ++nSteps;
    }
    EXPECT_GE(group->m_fActionTime, 0.05f);
    EXPECT_LT(group->m_fActionTime - kStep, 0.05f) << "the mode ends in the first step that reaches 0.05 s";
    // The shares of the single steps have to add up to exactly one whole launch velocity.
    ExpectVelocities(f, 1.0f, "after the fall");
    EXPECT_EQ(nullptr, group->m_pActionSound);
    EXPECT_TRUE(CRecordingSoundPlayer::Of(pActionSound).bStopped);
    EXPECT_TRUE(CRecordingSoundPlayer::Of(pActionSound).bReleased);
}

TEST_F(GroupReactionTest, EveryModeButTheRelaunchSpinsTheBallsAroundTheCentre)
{
    struct TCase
    {
        int nMode;
        // Rise plus fall: the step that reaches it hands over the whole velocity.
        float fEnd;
        bool bSpin;
    };
    const TCase cases[] = {{ACTION_MODE_LAUNCHED, 0.05f, true},    {ACTION_MODE_AIR_ACTION, 0.07f, true},
                           {ACTION_MODE_AIR_STRIKE, 0.085f, true}, {ACTION_MODE_BALLISTIC, 0.082f, true},
                           {ACTION_MODE_RELAUNCH, 0.02f, false},   {ACTION_MODE_CHARGING, 0.35f, true}};
    const D3DXVECTOR2 f(-600.0f, 250.0f);
    for (const TCase& c : cases)
    {
        // Balls that already move show that the finished mode replaces their velocity instead of
        // adding to it.
        for (int i = 0; i < BallCount(); ++i)
            Ball(i).m_vVel = D3DXVECTOR2(35.0f, -70.0f);
        // The step starts at fEnd and ends one full step later, so rounding can't leave it short
        // of the end.
        Start(c.nMode, f, c.fEnd + kStep);
        group->UpdateActionReaction();
        for (int i = 0; i < BallCount(); ++i)
        {
            const D3DXVECTOR2 vExpected = c.bSpin ? Spun(Ball(i), f) : f;
            EXPECT_NEAR(vExpected.x, Ball(i).m_vVel.x, 1e-3f) << "mode " << c.nMode << ", ball " << i;
            EXPECT_NEAR(vExpected.y, Ball(i).m_vVel.y, 1e-3f) << "mode " << c.nMode << ", ball " << i;
        }
        EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode) << c.nMode;
    }
}

TEST_F(GroupReactionTest, ForcesFollowTheModeThePoseAndTheContacts)
{
    // The balls stand still, so every force is a multiple a of the ball's direction G plus a push b
    // along the unit of G.
    struct TCase
    {
        const char* pszName;
        int nMode;
        float fTime;
        bool bAirStrikeTalent;
        bool bClinging;
        bool bContact;
        // Written to the group's velocity only; the balls stay at rest. In the touching rows 0
        // stands for slow and 300 for fast.
        float fGroupSpeed;
        bool bResting;
        float a;
        float b;
    };
    // Modes are plain numbers here, and the row names tell the pose. The times pick a point within
    // it: 0.0595 is just short of the air strike's 0.06 s rise, and 0.016 is half of the ballistic
    // action's 0.032 s.
    const TCase cases[] = {
        {"charging while clinging, between squeeze and pulse", 1, 0.2f, false, true, false, 0, false, 0,
         -700000},
        {"charging while clinging, at the pulse", 1, 0.315f, false, true, false, 0, false, 0, -2800000},
        {"air-strike charging while clinging, at the pulse", 1, 0.52f, true, true, false, 0, false, 0,
         -4200000},
        {"charging while touching, slow", 1, 0.2f, false, false, true, 0, false, -500, 0},
        {"charging while touching, fast", 1, 0.2f, false, false, true, 300, false, 0, 0},
        {"charging in the air", 1, 0.2f, false, false, false, 0, false, 0, 0},
        {"air strike in the air", 4, 0.0595f, false, false, false, 0, false, -200000, 0},
        {"air strike, ball resting on a line", 4, 0.0595f, false, false, false, 0, true, 0, 0},
        {"air strike while touching, slow", 4, 0.0595f, false, false, true, 0, false, -500, 0},
        {"air strike while clinging", 4, 0.0595f, false, true, false, 0, false, 0, -700000},
        {"ballistic action halfway up", 5, 0.016f, false, false, false, 0, false, -1500, 0},
        {"plain mid-air action", 3, 0.01f, false, true, true, 0, false, 0, 0},
        {"launch from rest", 2, 0.01f, false, true, true, 0, false, 0, 0},
        {"re-launch", 6, 0.01f, false, true, true, 0, false, 0, 0},
    };
    const D3DXVECTOR2 f(400.0f, -300.0f);
    CLineObject* pFloor = world->AddFloor(400.0f, 600.0f, 480.0f);
    for (const TCase& c : cases)
    {
        // Destroyed at the end of each pass, so the talent object exists for its own row only.
        std::optional<CScopedTalents> talents;
        if (c.bAirStrikeTalent)
            talents.emplace(std::initializer_list<int>{TALENT_AIR_STRIKE});
        // One group serves all rows, so each switch is written on every pass, also when it is off;
        // otherwise a row would inherit the contacts of the one before.
        group->m_bClinging = c.bClinging ? 1 : 0;
        group->m_bLineContact = c.bContact ? 1 : 0;
        group->m_vVelocity = D3DXVECTOR2(c.fGroupSpeed, 0.0f);
        for (int i = 0; i < BallCount(); ++i)
        {
            // A launch step also hands over velocity, which would carry into the next row if it
            // weren't cleared.
            Ball(i).m_vVel = D3DXVECTOR2();
            Ball(i).m_vForce = D3DXVECTOR2();
            Ball(i).m_pRestLine = c.bResting ? pFloor : nullptr;
        }
        Start(c.nMode, f, c.fTime);
        group->UpdateActionReaction();
        for (int i = 0; i < BallCount(); ++i)
        {
            const D3DXVECTOR2 g = Spun(Ball(i), f);
            // F is 500 long and the spin at most 0.3 * 400 = 120, so G is at least 380 long and
            // the division is defined.
            const D3DXVECTOR2 vExpected = g * c.a + g / Length(g) * c.b;
            // The tolerance grows with the force, since float error does: a push of 2800000 allows
            // about 280, while a row without force allows only 0.001.
            const float fTolerance = 1e-4f * (std::fabs(c.a) * Length(g) + std::fabs(c.b)) + 1e-3f;
            EXPECT_NEAR(vExpected.x, Ball(i).m_vForce.x, fTolerance) << c.pszName << ", ball " << i;
            EXPECT_NEAR(vExpected.y, Ball(i).m_vForce.y, fTolerance) << c.pszName << ", ball " << i;
        }
    }
}

TEST_F(GroupReactionTest, AimIsFollowedWhileAnActionRises)
{
    AddController(D3DXVECTOR2(300.0f, -400.0f), D3DXVECTOR2(0.0f, 1.0f));

    // Charging takes the whole aim vector every step and hands it over when the pose ends.
    Start(ACTION_MODE_CHARGING, D3DXVECTOR2(1.0f, 0.0f), 0.1f);
    // The aim vector (300, -400) is 500 long, so along (0, 1) it becomes (0, 500). The (1, 0)
    // given to Start is overwritten.
    group->UpdateActionReaction();
    EXPECT_EQ(D3DXVECTOR2(0.0f, 500.0f), group->m_vPrevVelocity)
        << "while rising the aim vector is turned into the aim direction";
    // Past the 0.35 s pose the aim vector is taken as it stands, no longer turned into the aim
    // direction.
    Start(ACTION_MODE_CHARGING, D3DXVECTOR2(1.0f, 0.0f), 0.35f + kStep);
    group->UpdateActionReaction();
    EXPECT_EQ(D3DXVECTOR2(300.0f, -400.0f), group->m_vPrevVelocity);
    ExpectVelocities(D3DXVECTOR2(300.0f, -400.0f), 1.0f, "charging ended");
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);

    // A mid-air action keeps its speed but turns with the aim until its rise ends.
    Start(ACTION_MODE_AIR_ACTION, D3DXVECTOR2(300.0f, 400.0f), 0.01f);
    // At 0.01 s the 0.02 s rise is still running: (300, 400) keeps its length of 500 and turns to
    // (0, 1).
    group->UpdateActionReaction();
    EXPECT_NEAR(0.0f, group->m_vPrevVelocity.x, 1e-3f);
    EXPECT_NEAR(500.0f, group->m_vPrevVelocity.y, 1e-3f);
    // 0.03 s lies after the rise but before the mode's end at 0.07 s, so the controller is still
    // there and is ignored.
    Start(ACTION_MODE_AIR_ACTION, D3DXVECTOR2(300.0f, 400.0f), 0.03f);
    group->UpdateActionReaction();
    EXPECT_EQ(D3DXVECTOR2(300.0f, 400.0f), group->m_vPrevVelocity) << "after the rise the direction is kept";
}

TEST_F(GroupReactionTest, RiseCuesPlayOnceInTheStepTheRiseEnds)
{
    struct TCase
    {
        int nMode;
        float fRise;
        int nCue;
    };
    const TCase cases[] = {{ACTION_MODE_AIR_STRIKE, 0.06f, 90},
                           {ACTION_MODE_AIR_ACTION, 0.02f, 92},
                           {ACTION_MODE_BALLISTIC, 0.032f, 0}};
    for (const TCase& c : cases)
    {
        sounds.Clear();
        // Puts the first step half a step before the end of the rise and the second half a step
        // after it: for 0.06 s, about 0.0592 and 0.0608.
        Start(c.nMode, D3DXVECTOR2(100.0f, 0.0f), c.fRise - kStep * 0.5f);
        group->UpdateActionReaction();
        EXPECT_EQ(0, sounds.CountOf(90) + sounds.CountOf(92)) << "still rising, mode " << c.nMode;
        group->UpdateActionReaction();
        // A further step after the cue, which would count 2 if the cue were repeated.
        group->UpdateActionReaction();
        EXPECT_EQ(c.nCue == 90 ? 1 : 0, sounds.CountOf(90)) << "mode " << c.nMode;
        EXPECT_EQ(c.nCue == 92 ? 1 : 0, sounds.CountOf(92)) << "mode " << c.nMode;
    }
}

// --- The talking pose

TEST_F(GroupReactionTest, ClingingTalkerWithoutBoundBallsStopsInItsFirstStep)
{
    GiveFace(group);
    // Clinging is switched on although no ball has a sticky line, so there is no binding point to
    // average.
    group->m_bClinging = 1;
    Start(ACTION_MODE_TALKING, D3DXVECTOR2(50.0f, 80.0f), kStep);
    group->UpdateActionReaction();
    EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode);
    EXPECT_EQ(D3DXVECTOR2(), group->m_vPrevVelocity);
    for (int i = 0; i < BallCount(); ++i)
    {
        EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vVel) << i;
        EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vForce) << i;
    }
}

TEST_F(GroupReactionTest, ClingingTalkerSwaysAcrossItsMeanBindingPoint)
{
    GiveFace(group);
    group->m_bClinging = 1;
    // One binding at (100, 0): the sway runs along (-m.y, m.x), at 200 per second.
    Bind(Ball(2), world->AddFloor(90.0f, 100.0f, 0.0f), 0.0f);
    Start(ACTION_MODE_TALKING, D3DXVECTOR2(), kStep);
    group->UpdateActionReaction();
    EXPECT_EQ(ACTION_MODE_TALKING, group->m_nActionMode);
    EXPECT_NEAR(0.0f, group->m_vPrevVelocity.x, 1e-3f);
    // For the mean m = (100, 0) the vector (-m.y, m.x) is (0, 100); its unit (0, 1) times 200
    // gives (0, 200).
    EXPECT_NEAR(200.0f, group->m_vPrevVelocity.y, 1e-3f);
    EXPECT_TRUE(Ball(2).IsStuck()) << "talking keeps the body where it clings";
}

TEST_F(GroupReactionTest, TalkerWhoseBindingsAverageToTheOriginStaysStill)
{
    GiveFace(group);
    group->m_bClinging = 1;
    CLineObject* pLine = world->AddFloor(-10.0f, 10.0f, 0.0f);
    // Parameters 0 and 1 are the two ends of the line, so the bindings at x = 10 and x = -10
    // average to (0, 0), a vector without a direction.
    Bind(Ball(1), pLine, 0.0f);
    Bind(Ball(2), pLine, 1.0f);
    Start(ACTION_MODE_TALKING, D3DXVECTOR2(), kStep);
    group->UpdateActionReaction();
    EXPECT_EQ(D3DXVECTOR2(), group->m_vPrevVelocity);
    for (int i = 0; i < BallCount(); ++i)
    {
        // Normalising the zero mean would give NaN, and that would spread into the velocities.
        EXPECT_TRUE(IsFinite(Ball(i).m_vVel)) << i;
        EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vForce) << "no direction, no squeeze; ball " << i;
    }
}

TEST_F(GroupReactionTest, TalkingEndsAtOnceWhenTimeSlowsOrTheTalkIsOver)
{
    struct TCase
    {
        const char* pszName;
        bool bSlowMotion;
        float fTime;
    };
    // Slow motion ends the pose halfway through, at 0.5 s; the other row is one step past the full
    // second.
    const TCase cases[] = {{"slow motion", true, 0.5f}, {"talk over", false, 1.0f + kStep}};
    for (const TCase& c : cases)
    {
        Scene().m_bSlowMotion = c.bSlowMotion ? 1 : 0;
        group->m_bLineContact = 1;
        for (int i = 0; i < BallCount(); ++i)
            Ball(i).m_vVel = D3DXVECTOR2(0.0f, -20.0f);
        Start(ACTION_MODE_TALKING, D3DXVECTOR2(100.0f, 0.0f), c.fTime);
        group->UpdateActionReaction();
        EXPECT_EQ(ACTION_MODE_NONE, group->m_nActionMode) << c.pszName;
        for (int i = 0; i < BallCount(); ++i)
        {
            // Unlike the action modes, talking hands over no velocity when it ends, so the balls
            // keep what they had.
            EXPECT_EQ(D3DXVECTOR2(0.0f, -20.0f), Ball(i).m_vVel) << c.pszName << ", ball " << i;
            EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vForce) << c.pszName << ", ball " << i;
        }
    }
    Scene().m_bSlowMotion = 0;
}

// --- Directions that have none

TEST_F(GroupReactionTest, BallAtTheCentreMovesWithoutSpin)
{
    // Copying the position makes the distance exactly zero, not merely small.
    group->m_vCentre = Ball(0).m_vPos;
    const D3DXVECTOR2 f(1000.0f, 0.0f);
    Start(ACTION_MODE_LAUNCHED, f, 0.05f + kStep);
    group->UpdateActionReaction();
    EXPECT_EQ(f, Ball(0).m_vVel);
    ExpectVelocities(f, 1.0f, "after the fall");
}

TEST_F(GroupReactionTest, ClingingSqueezeWithoutDirectionPushesNothing)
{
    group->m_bClinging = 1;
    // Without F there is no spin either, so the ball's direction is zero and the squeeze has no
    // unit vector to act along.
    Start(ACTION_MODE_AIR_STRIKE, D3DXVECTOR2(), 0.0595f);
    group->UpdateActionReaction();
    for (int i = 0; i < BallCount(); ++i)
        EXPECT_EQ(D3DXVECTOR2(), Ball(i).m_vForce) << i;
}

} // namespace
