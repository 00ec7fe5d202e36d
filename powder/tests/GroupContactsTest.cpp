/*
 * Checks what CPowderGroup::AnalyseContacts concludes from a group's motion and contacts: whether
 * it is ready, airborne or clinging, where its contact normal points, and what it does to its
 * emitter, highlight, voice and the confetti. Many tests place a hovering Drobble, write
 * velocities, contact flags or bindings into it and call the analysis directly, so one call stands
 * for one frame. The others step the world and read the state that the frames leave behind. Since
 * results such as the rest timer carry over from call to call, table tests write the relevant
 * inputs again before each case.
 */
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/tests/LiveGroupFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{

constexpr float kFloorY = 200.0f;
// 1/60 s as a float, which is what one analysis adds to or takes from the rest timer.
constexpr float kRestStep = 0.016666668f;

class GroupContactsTest : public LiveGroupTest
{
protected:
    // A Drobble in open space, every ball moving at vVelocity; nothing is stepped, so each analysis
    // sees exactly the motion and contacts a test sets.
    CPowderGroup* HoveringDrobble(const D3DXVECTOR2& vVelocity = D3DXVECTOR2())
    {
        CPowderGroup* pGroup = world->AddDrobble(D3DXVECTOR2(950.0f, 600.0f), vVelocity);
        // No step has run yet, so centre and velocity are worked out from the balls here, before a
        // test or the analysis reads them.
        pGroup->UpdateCenterAndVelocity();
        return pGroup;
    }
    static void SetBallVelocities(CPowderGroup& group, const D3DXVECTOR2& vVelocity)
    {
        for (CBasicBall* pBall : group.m_Balls)
            pBall->m_vVel = vVelocity;
        // The group's own velocity is written along with the balls', so the two agree without a
        // step or an update in between.
        group.m_vVelocity = vVelocity;
    }
    void RunFrames(int nFrames)
    {
        // One Step is a substep, so a frame takes m_nSubsteps of them.
        for (int i = 0; i < nFrames * Scene().m_nSubsteps; ++i)
            world->Step();
    }
    void MakeController(CPowderGroup* pGroup)
    {
        Scene().m_apControllers[0] = new CPlayerController(0, -1);
        Scene().m_nControllers = 1;
        // May be null, which leaves a controller in slot 0 that controls no group.
        Scene().m_apControllers[0]->m_pGroup = pGroup;
    }
    static float Length(const D3DXVECTOR2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

TEST_F(GroupContactsTest, RestingSlowlyMakesReadyAfterTheSeventhFrameNotTheSixth)
{
    // Speed 50 is below 100, so the timer grows with each analysis, and without a line touch the
    // timer is the one way to become ready.
    CPowderGroup* pGroup = HoveringDrobble(D3DXVECTOR2(50.0f, 0.0f));
    for (int nFrame = 1; nFrame <= 6; ++nFrame)
    {
        pGroup->AnalyseContacts();
        EXPECT_EQ(0, pGroup->m_bReady) << "frame " << nFrame;
    }
    // Six float steps of 1/60 add up to exactly 0.1, and only more than 0.1 counts.
    EXPECT_EQ(0.1f, pGroup->m_fRestTime);
    pGroup->AnalyseContacts();
    EXPECT_EQ(1, pGroup->m_bReady);
}

TEST_F(GroupContactsTest, RestTimerGrowsBelow100ShrinksAboveAndRestartsAbove300)
{
    struct Case
    {
        float fRestBefore;
        float fSpeed;
        float fRestAfter;
    };
    // Exactly 100 already shrinks the timer and exactly 300 does not yet restart it. The last two
    // cases show the ends of the range: the timer stops growing at 0.5 and does not go below 0.
    const Case cases[] = {
        {0.2f, 99.0f, 0.2f + kRestStep},
        {0.2f, 100.0f, 0.2f - kRestStep},
        {0.2f, 300.0f, 0.2f - kRestStep},
        {0.2f, 301.0f, 0.0f},
        {0.5f, 10.0f, 0.5f},
        {0.0f, 200.0f, 0.0f},
    };
    CPowderGroup* pGroup = HoveringDrobble();
    for (const Case& c : cases)
    {
        SetBallVelocities(*pGroup, D3DXVECTOR2(0.0f, c.fSpeed));
        // Written before each case, because the analysis changes the timer and the cases would
        // otherwise build on each other.
        pGroup->m_fRestTime = c.fRestBefore;
        pGroup->AnalyseContacts();
        EXPECT_FLOAT_EQ(c.fRestAfter, pGroup->m_fRestTime) << c.fRestBefore << " at " << c.fSpeed;
    }
}

TEST_F(GroupContactsTest, ALineTouchMakesReadyAtOnceBelowSpeed400)
{
    struct Case
    {
        float fSpeed;
        int bLineContact;
        int bReady;
    };
    // 400 itself is already too fast. Ready must also go back to 0 after the first case, so it is
    // decided anew by each analysis and does not stay set.
    const Case cases[] = {{399.0f, 1, 1}, {400.0f, 1, 0}, {399.0f, 0, 0}};
    CPowderGroup* pGroup = HoveringDrobble();
    for (const Case& c : cases)
    {
        SetBallVelocities(*pGroup, D3DXVECTOR2(c.fSpeed, 0.0f));
        // At 0 the timer cannot make the group ready by itself, which leaves the line touch as the
        // cause.
        pGroup->m_fRestTime = 0.0f;
        pGroup->m_bLineContact = c.bLineContact;
        pGroup->AnalyseContacts();
        EXPECT_EQ(c.bReady, pGroup->m_bReady) << c.fSpeed << " touching " << c.bLineContact;
    }
}

TEST_F(GroupContactsTest, AirborneOnlyWithoutLineContactThisFrameOrLastAndWithoutBindings)
{
    struct Case
    {
        int bLineContact;
        int bLineContactPrev;
        bool bStuck;
        int bAirborne;
    };
    // After the free case, each one turns on a single condition, so each of the three is shown to
    // be enough to keep the group from being airborne.
    const Case cases[] = {{0, 0, false, 1}, {1, 0, false, 0}, {0, 1, false, 0}, {0, 0, true, 0}};
    // Serves just as a line to bind a ball to. It lies 300 above the Drobble, and nothing is
    // stepped, so it causes no contact of its own.
    CLineObject* pCeiling = world->AddCeiling(100.0f, 300.0f, 900.0f);
    CPowderGroup* pGroup = HoveringDrobble();
    for (const Case& c : cases)
    {
        pGroup->m_bLineContact = c.bLineContact;
        pGroup->m_bLineContactPrev = c.bLineContactPrev;
        pGroup->m_Balls[0]->m_pStickyLine = c.bStuck ? pCeiling : nullptr;
        pGroup->AnalyseContacts();
        EXPECT_EQ(c.bAirborne, pGroup->m_bAirborne)
            << c.bLineContact << c.bLineContactPrev << " stuck " << c.bStuck;
    }
    pGroup->m_Balls[0]->m_pStickyLine = nullptr;
}

TEST_F(GroupContactsTest, AFallingDrobbleIsAirborneAfterTwoFrames)
{
    world->AddFloor(700.0f, 1200.0f, kFloorY);
    CPowderGroup* pGroup = world->AddDrobble(D3DXVECTOR2(950.0f, kFloorY + 300.0f));
    // The floor is 300 below, too far to be reached in two frames, so neither the current nor the
    // previous frame has a line contact.
    RunFrames(2);
    EXPECT_EQ(1, pGroup->m_bAirborne);
    EXPECT_EQ(0u, pGroup->m_dwNumStuckBalls);
}

TEST_F(GroupContactsTest, InsideASolidSomeTimeAfterALaunchIsNotAirborne)
{
    // A closed outline facing out: its inside is solid.
    std::vector<D3DXVECTOR2> hexagon;
    // Seven points for six corners: k = 6 comes back to the first corner and closes the outline.
    for (int k = 0; k <= 6; ++k)
    {
        // The factor is a sixth of a full turn in radians.
        const float a = 1.0471976f * static_cast<float>(k);
        hexagon.emplace_back(950.0f + 100.0f * std::cos(a), 600.0f + 100.0f * std::sin(a));
    }
    world->AddLine(hexagon);
    struct Case
    {
        D3DXVECTOR2 vCentre;
        float fSinceLaunch;
        int bAirborne;
    };
    const D3DXVECTOR2 vInside(950.0f, 600.0f);
    const D3DXVECTOR2 vOutside(1300.0f, 600.0f);
    // Being inside counts as solid contact from some time between 0.04 and 0.06 s after a launch.
    // A group that was never launched stays airborne even inside, and so does one outside at any
    // of these times.
    const Case cases[] = {
        {vInside, 0.06f, 0}, {vInside, 0.04f, 1}, {vInside, FLT_MAX, 1}, {vOutside, 0.06f, 1}};
    CPowderGroup* pGroup = HoveringDrobble();
    const float fNow = Scene().m_fSceneTime;
    for (const Case& c : cases)
    {
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_vPos += c.vCentre - pGroup->m_vCentre;
        // The centre has to follow the moved balls, both for the analysis and because the next
        // case works out its shift from it.
        pGroup->UpdateCenterAndVelocity();
        // FLT_MAX: never launched.
        pGroup->m_afLaunchTime[0] = c.fSinceLaunch == FLT_MAX ? -FLT_MAX : fNow - c.fSinceLaunch;
        pGroup->AnalyseContacts();
        EXPECT_EQ(c.bAirborne, pGroup->m_bAirborne) << c.vCentre.x << " launched " << c.fSinceLaunch;
    }
}

TEST_F(GroupContactsTest, SlidingTooFastToLaunchFromCountsAsAirborne)
{
    // Two frictionless floors far apart, a fast and a slow Drobble sliding along them.
    world->AddFloor(100.0f, 1800.0f, kFloorY, CCollisionScene::kSlide);
    // 400 above the first floor, so the two groups do not meet although they start at the same x.
    world->AddFloor(100.0f, 1800.0f, kFloorY + 400.0f, CCollisionScene::kSlide);
    // At 600 it covers about 100 in the ten frames, so it is still on the floor, which ends at
    // 1800.
    CPowderGroup* pFast = world->AddDrobble(D3DXVECTOR2(300.0f, kFloorY + 8.0f), D3DXVECTOR2(600.0f, 0.0f));
    CPowderGroup* pSlow = world->AddDrobble(D3DXVECTOR2(300.0f, kFloorY + 408.0f), D3DXVECTOR2(100.0f, 0.0f));
    RunFrames(10);
    for (CPowderGroup* pGroup : {pFast, pSlow})
    {
        ASSERT_TRUE(pGroup->m_bSlideContact);
        // Equal to the current scene time means that the contact was seen in the latest frame and
        // is not left from an earlier one.
        EXPECT_EQ(Scene().m_fSceneTime, pGroup->m_fLastSlideContactTime);
        EXPECT_EQ(Scene().m_fSceneTime, pGroup->m_fLastContactTime);
    }
    // 600 is above the limit of 400 for a line touch to make a group ready. The contact is there,
    // yet the fast group counts as airborne, while the slow one at 100 is ready and grounded.
    EXPECT_EQ(0, pFast->m_bReady);
    EXPECT_EQ(1, pFast->m_bAirborne);
    EXPECT_EQ(1, pSlow->m_bReady);
    EXPECT_EQ(0, pSlow->m_bAirborne);
}

TEST_F(GroupContactsTest, ADrobbleRestingOnAFloorIsReadyHasItsEmitterAndUpdatesItsFace)
{
    world->AddFloor(700.0f, 1200.0f, kFloorY);
    CPowderGroup* pGroup = world->AddDrobble(D3DXVECTOR2(950.0f, kFloorY + 10.0f));
    // Given before the first frame, so that the count of face updates below covers all 90 frames.
    GiveFace(pGroup);
    const float fStart = Scene().m_fSceneTime;
    RunFrames(90);
    EXPECT_EQ(1, pGroup->m_bReady);
    EXPECT_EQ(0, pGroup->m_bAirborne);
    // 90 frames are 1.5 s, but the timer stops at its upper end of 0.5.
    EXPECT_FLOAT_EQ(0.5f, pGroup->m_fRestTime);
    EXPECT_GT(pGroup->m_fLastContactTime, fStart);
    EXPECT_EQ(Scene().m_fSceneTime, pGroup->m_fLastContactTime);
    EXPECT_EQ(90, face.CountOf("update"));
    // The test never asks for an emitter: the analysis makes it, in opaque white, and 90 frames
    // still leave a single one registered.
    ASSERT_NE(nullptr, pGroup->m_pEmitter);
    EXPECT_EQ(0xFFFFFFFFu, pGroup->m_pEmitter->m_Color);
    ASSERT_EQ(1, Scene().m_pParticles->m_Emitters.GetSize());
    EXPECT_EQ(pGroup->m_pEmitter, Scene().m_pParticles->m_Emitters[0]);
}

TEST_F(GroupContactsTest, ADrobbleStuckToAWallClingsWithItsNormalTowardsTheWall)
{
    // A wall facing +x; the Drobble is thrown at it.
    world->AddLine({D3DXVECTOR2(500.0f, 100.0f), D3DXVECTOR2(500.0f, 600.0f)});
    CPowderGroup* pGroup = world->AddDrobble(D3DXVECTOR2(560.0f, 400.0f), D3DXVECTOR2(-600.0f, 0.0f));
    RunFrames(30);
    ASSERT_GT(pGroup->m_dwNumStuckBalls, 0u);
    EXPECT_EQ(1, pGroup->m_bClinging);
    EXPECT_EQ(pGroup->m_Powders[0], pGroup->m_pTopPowder);
    // The normal points from the group towards the wall, so it is close to -x although the wall
    // itself faces +x.
    EXPECT_LT(pGroup->m_vContactNormal.x, -0.9f);
    EXPECT_NEAR(1.0f, Length(pGroup->m_vContactNormal), 1e-5f);
    EXPECT_EQ(0, pGroup->m_bAirborne);

    // Too fast to cling; the top powder stays as it was.
    SetBallVelocities(*pGroup, D3DXVECTOR2(0.0f, 300.0f));
    pGroup->AnalyseContacts();
    EXPECT_EQ(0, pGroup->m_bClinging);
    EXPECT_EQ(pGroup->m_Powders[0], pGroup->m_pTopPowder);
}

TEST_F(GroupContactsTest, ContactNormalLeansTowardsTheBindingsAndNeverBecomesNaN)
{
    struct Case
    {
        const char* name;
        std::vector<int> stuck;
        D3DXVECTOR2 vExpected;
    };
    CLineObject* pFloor = world->AddFloor(700.0f, 1200.0f, kFloorY);
    CPowderGroup* pGroup = HoveringDrobble();
    // Two balls either side of the centre, at exact positions so that their leans cancel exactly.
    CBasicBall& left = *pGroup->m_Balls[1];
    CBasicBall& right = *pGroup->m_Balls[2];
    // Whole numbers that floats hold exactly. With computed positions the two leans could leave a
    // tiny remainder, and normalising that would give some arbitrary direction.
    left.m_vPos = D3DXVECTOR2(940.0f, 600.0f);
    right.m_vPos = D3DXVECTOR2(960.0f, 600.0f);
    const Case cases[] = {
        // Its offset (0, 10) less 1.2 times its part along the floor normal (0, 1): (0, -2).
        {"one ball below the centre", {1}, D3DXVECTOR2(0.0f, -1.0f)},
        {"balanced pair keeps the last normal", {1, 2}, D3DXVECTOR2(1.0f, 0.0f)},
        {"no binding", {}, D3DXVECTOR2(0.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_pStickyLine = nullptr;
        for (int i : c.stuck)
            pGroup->m_Balls[i]->m_pStickyLine = pFloor;
        // For the pair the centre lies midway, so the offsets (10, 0) and (-10, 0) sum to zero.
        // For the single ball at (940, 600) it lies 10 straight above: 10 - 1.2 x 10 = -2, which
        // normalises to (0, -1).
        pGroup->m_vCentre = c.stuck.size() == 2 ? D3DXVECTOR2(950.0f, 600.0f) : D3DXVECTOR2(940.0f, 610.0f);
        // A direction that neither the lean nor the default would give. If it is still there
        // afterwards, the analysis kept the old normal instead of dividing by a length of zero.
        pGroup->m_vContactNormal = D3DXVECTOR2(1.0f, 0.0f);
        pGroup->AnalyseContacts();
        EXPECT_EQ(c.stuck.size(), pGroup->m_dwNumStuckBalls) << c.name;
        EXPECT_NEAR(c.vExpected.x, pGroup->m_vContactNormal.x, 1e-6f) << c.name;
        EXPECT_NEAR(c.vExpected.y, pGroup->m_vContactNormal.y, 1e-6f) << c.name;
    }
    // The group lives on until the fixture is taken down, so the hand-made bindings to the floor
    // are removed first.
    for (CBasicBall* pBall : pGroup->m_Balls)
        pBall->m_pStickyLine = nullptr;
}

TEST_F(GroupContactsTest, AGroupWithoutBallsHearsItselfAtTheQuietestSpeed)
{
    CPowderGroup group;
    group.m_nState = GROUP_STATE_ENTRY_FLIGHT;
    // The voice is handed to the group directly, because in the entry flight the rolling level
    // does not start one.
    group.m_pRollVoice = HoldSceneSound(13, 0.0f, 1.0f);
    ASSERT_NE(nullptr, group.m_pRollVoice);
    CRecordingSoundPlayer::TVoice& voice = CRecordingSoundPlayer::Of(group.m_pRollVoice);
    group.AnalyseContacts();
    // In the entry flight the rolling level is 1, so the voice takes the speed factor itself.
    EXPECT_FLOAT_EQ(0.00125f * 50.0f, voice.fVolume);
    EXPECT_EQ(0u, group.m_dwNumBalls);
    EXPECT_EQ(0.0f, group.m_fRadius);
}

TEST_F(GroupContactsTest, FastGroupsStirTheConfettiBehindThem)
{
    CParticleSystem& particles = *Scene().m_pParticles;
    CPowderGroup* pGroup = HoveringDrobble();

    // Exactly 1000 is the limit and stirs nothing.
    SetBallVelocities(*pGroup, D3DXVECTOR2(1000.0f, 0.0f));
    pGroup->AnalyseContacts();
    EXPECT_EQ(0, particles.m_PendingWinds.GetSize()) << "not faster than 1000";

    // Straight down, so the wind's direction shows that it follows the velocity and is not turned
    // round.
    SetBallVelocities(*pGroup, D3DXVECTOR2(0.0f, -2000.0f));
    pGroup->AnalyseContacts();
    ASSERT_EQ(1, particles.m_PendingWinds.GetSize());
    const CConfettiWind& wind = particles.m_PendingWinds[0];
    EXPECT_EQ(D3DXVECTOR3(pGroup->m_vCentre.x, pGroup->m_vCentre.y, 0.0f), wind.m_vPos);
    // (s - 1000) / s = 0.5 of the velocity, 30 times; the radius is four of the group's.
    EXPECT_FLOAT_EQ(0.0f, wind.m_vDir.x);
    EXPECT_FLOAT_EQ(-30000.0f, wind.m_vDir.y);
    EXPECT_FLOAT_EQ(30000.0f, wind.m_fStrength);
    EXPECT_EQ(D3DXVECTOR3(0.0f, -1.0f, 0.0f), wind.m_vUnitDir);
    EXPECT_FLOAT_EQ(4.0f * pGroup->m_fRadius, wind.m_fRadius);

    // Nothing steps the particle system, so pending winds pile up. With the one above these calls
    // ask for six in all, and the list must stop at its limit.
    for (int i = 0; i < 5; ++i)
        pGroup->AnalyseContacts();
    EXPECT_EQ(CParticleSystem::kMaxWinds, particles.m_PendingWinds.GetSize());
}

TEST_F(GroupContactsTest, HighlightFadesToHalfForAPlayableControlledGroupElseToNothing)
{
    struct Case
    {
        bool bControlled;
        int nState;
        float fBefore;
        float fDecayRate;
        float fFloor;
    };
    // With a frame of 1/60 s, rate 8 takes 0.133 and rate 24 takes 0.4 off the highlight. After an
    // action the fade is three times as fast and the floor of 0.5 no longer applies, even for a
    // controlled group.
    const Case cases[] = {
        {false, GROUP_STATE_NORMAL, 1.0f, 8.0f, 0.0f},
        {true, GROUP_STATE_NORMAL, 1.0f, 8.0f, 0.5f},
        {true, GROUP_STATE_NORMAL, 0.5f, 8.0f, 0.5f},
        {false, GROUP_STATE_NORMAL, 0.001f, 8.0f, 0.0f},
        {true, GROUP_STATE_AFTER_ACTION, 1.0f, 24.0f, 0.0f},
        {true, GROUP_STATE_AFTER_ACTION, 0.01f, 24.0f, 0.0f},
    };
    CPowderGroup* pGroup = HoveringDrobble();
    MakeController(nullptr);
    const float fStep = Scene().m_fFrameStep;
    for (const Case& c : cases)
    {
        // The controller stays in place in all cases; what changes is whether it points at this
        // group.
        Scene().m_apControllers[0]->m_pGroup = c.bControlled ? pGroup : nullptr;
        pGroup->m_nState = c.nState;
        pGroup->m_fHighlight = c.fBefore;
        pGroup->AnalyseContacts();
        // The floor wins where the fade would pass it: 0.5 - 0.133 stays at 0.5 for a controlled
        // group, and 0.001 ends at 0 instead of going negative.
        const float fExpected = std::fmax(c.fFloor, c.fBefore - c.fDecayRate * fStep);
        EXPECT_NEAR(fExpected, pGroup->m_fHighlight, 1e-6f)
            << "controlled " << c.bControlled << " state " << c.nState << " from " << c.fBefore;
    }
    pGroup->m_nState = GROUP_STATE_NORMAL;
}

TEST_F(GroupContactsTest, CreateEmitterRegistersOneSilentEmitterAtTheGroup)
{
    CPowderGroup* pGroup = HoveringDrobble(D3DXVECTOR2(30.0f, -40.0f));
    CParticleSystem& particles = *Scene().m_pParticles;
    // A colour other than the white that the analysis uses, so the end of the test can tell
    // whether this emitter was replaced.
    pGroup->CreateEmitter(0x80402010u);
    ASSERT_NE(nullptr, pGroup->m_pEmitter);
    const CBaseEmitter& e = *pGroup->m_pEmitter;
    EXPECT_EQ(pGroup->m_vCentre, e.m_vPos);
    EXPECT_EQ(5.0f, e.m_fPosSpread);
    EXPECT_EQ(pGroup->m_vVelocity, e.m_vVel);
    EXPECT_EQ(200.0f, e.m_fVelSpread);
    EXPECT_EQ(3.0f, e.m_fLife);
    EXPECT_EQ(0.0f, e.m_fLifeSpread);
    // With rate and rate spread both 0 the emitter gives off nothing by itself, although it is
    // registered and has a life, size and speed spread.
    EXPECT_EQ(0.0f, e.m_fRate);
    EXPECT_EQ(0.0f, e.m_fRateSpread);
    EXPECT_EQ(1.0f, e.m_fWeight);
    EXPECT_EQ(0.0f, e.m_fWeightSpread);
    EXPECT_EQ(6.0f, e.m_fSize);
    EXPECT_EQ(2.0f, e.m_fSizeSpread);
    EXPECT_EQ(0x80402010u, e.m_Color);
    EXPECT_EQ(0u, e.m_dwFlags);
    EXPECT_EQ(0u, e.m_nType);
    EXPECT_EQ(0.0f, e.m_fStartAge);
    EXPECT_EQ(nullptr, e.m_pOwner);
    ASSERT_EQ(1, particles.m_Emitters.GetSize());
    EXPECT_EQ(pGroup->m_pEmitter, particles.m_Emitters[0]);

    // A group keeps the emitter it has.
    pGroup->CreateEmitter(0u);
    pGroup->AnalyseContacts();
    EXPECT_EQ(1, particles.m_Emitters.GetSize());
    EXPECT_EQ(0x80402010u, pGroup->m_pEmitter->m_Color);
}

TEST_F(GroupContactsTest, WithoutAParticleSystemNoEmitterIsMade)
{
    CPowderGroup* pGroup = HoveringDrobble();
    // Kept both to restore the global and to check afterwards that nothing was registered with the
    // system.
    CParticleSystem* pParticles = gGlobalParticleSystem;
    gGlobalParticleSystem = nullptr;
    pGroup->AnalyseContacts();
    // Put back before the checks, so the scene's own system is in place again for whatever runs
    // next, even when a check fails.
    gGlobalParticleSystem = pParticles;
    EXPECT_EQ(nullptr, pGroup->m_pEmitter);
    EXPECT_EQ(0, pParticles->m_Emitters.GetSize());
}

} // namespace
