/*
 * Checks when a powder group starts, adjusts and ends its impact, rolling and slide voices. The
 * contact tests set levels on a group, call UpdateImpactSounds through a helper and read the
 * result from the recording player and the scene. The groups share two pieces of scene state: the
 * count of playing impact sounds, and a flag that a sound has started this frame, which must be
 * cleared between calls that stand for separate frames. The slide tests write the contact state by
 * hand before UpdateSlide, which uses up the slide amount. The closing test lets the simulation
 * itself produce the impacts.
 */
#include "coreengine/Audio/EffectsVolume.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/tests/LiveGroupFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using TVoice = CRecordingSoundPlayer::TVoice;

constexpr float kFloorY = 200.0f;
// Just above the 12,500,000 threshold once the frame's decay (x 0.95) has been applied.
constexpr float kImpactJustAbove = 13200000.0f;
constexpr int kDrobbleImpactSound = 9;
constexpr int kDrobbleRollSound = 13;

class GroupContactSoundsTest : public LiveGroupTest
{
protected:
    // The default height keeps the group in open space, so its levels come from what a test sets
    // and not from a collision.
    CPowderGroup* DrobbleAt(float x, float y = 600.0f) { return world->AddDrobble(D3DXVECTOR2(x, y)); }
    // One frame of sounds as the analysis calls them, without the rest of the analysis.
    static void Sounds(CPowderGroup& group, float fStuck, float fSpeedFactor = 0.2f, int bTouching = 0)
    {
        // The second argument is derived from fStuck so the two cannot disagree. bTouching stays
        // separate, because touching without being stuck is a case of its own.
        group.UpdateImpactSounds(fStuck, fStuck > 0.0f ? 1 : 0, bTouching, fSpeedFactor);
    }
    // Frees the one sound start that a frame allows. Scene time and the playing voices stay as
    // they are, so consecutive calls differ in nothing but this flag.
    void NextFrame() { Scene().m_bImpactThisFrame = 0; }
};

TEST_F(GroupContactSoundsTest, AnImpactNeedsASpeedFactorAboveOneTenth)
{
    struct Case
    {
        float fSpeedFactor;
        int nStarted;
    };
    // 0.1 is the limit itself and must start nothing. The silent case comes first because the
    // scene's impact count carries over: after a started impact the expected 0 would no longer
    // hold.
    const Case cases[] = {{0.1f, 0}, {0.2f, 1}};
    for (const Case& c : cases)
    {
        sounds.Clear();
        // A new group for each case, at x 340 and then 380, so no level or voice is left over from
        // the case before.
        CPowderGroup* pGroup = DrobbleAt(300.0f + 400.0f * c.fSpeedFactor);
        pGroup->m_fImpactLevel = kImpactJustAbove;
        Sounds(*pGroup, 0.0f, c.fSpeedFactor);
        EXPECT_EQ(c.nStarted, sounds.CountOf(kDrobbleImpactSound)) << c.fSpeedFactor;
        EXPECT_EQ(c.nStarted, Scene().m_nImpactSounds) << c.fSpeedFactor;
        EXPECT_EQ(c.nStarted, Scene().m_bImpactThisFrame) << c.fSpeedFactor;
        NextFrame();
    }
}

TEST_F(GroupContactSoundsTest, AnImpactStartsSilentFollowsTheLevelAndEndsWhenFinishedAndQuiet)
{
    CPowderGroup* pGroup = DrobbleAt(500.0f);
    pGroup->m_fImpactLevel = kImpactJustAbove;
    Sounds(*pGroup, 0.0f);
    ASSERT_NE(nullptr, pGroup->m_pImpactVoice);
    // The reference is taken while the group still holds the voice: the group's pointer is null at
    // the end, and the stop and release are read after that.
    TVoice& voice = CRecordingSoundPlayer::Of(pGroup->m_pImpactVoice);
    EXPECT_EQ(0.0f, voice.fVolume);
    EXPECT_GE(voice.fPitch, 0.7f);
    EXPECT_LT(voice.fPitch, 1.3f);

    // 20,000,000 decays to 19,000,000: (19e6 - 12.5e6) x 1e-7 = 0.65, times 0.25 for one powder ball.
    NextFrame();
    pGroup->m_fImpactLevel = 20000000.0f;
    Sounds(*pGroup, 0.0f);
    EXPECT_NEAR(0.1625f, voice.fVolume, 1e-5f);

    // Finished but still loud: kept.
    voice.bFinished = true;
    // No new level is set, so the 19,000,000 left by the last call decays to 18,050,000, still
    // above the threshold of 12,500,000.
    Sounds(*pGroup, 0.0f);
    EXPECT_EQ(&voice, &CRecordingSoundPlayer::Of(pGroup->m_pImpactVoice));
    EXPECT_EQ(1, Scene().m_nImpactSounds);

    // The voice is already finished, so silencing the level meets the second condition. The voice
    // is then stopped, released and taken off the scene's count in the same call.
    pGroup->m_fImpactLevel = 0.0f;
    Sounds(*pGroup, 0.0f);
    EXPECT_EQ(nullptr, pGroup->m_pImpactVoice);
    EXPECT_TRUE(voice.bStopped);
    EXPECT_TRUE(voice.bReleased);
    EXPECT_EQ(0, Scene().m_nImpactSounds);
}

TEST_F(GroupContactSoundsTest, NeverMoreThanFiveImpactSoundsAtOnce)
{
    std::vector<CPowderGroup*> groups;
    for (int i = 0; i < 6; ++i)
        groups.push_back(DrobbleAt(200.0f + 100.0f * static_cast<float>(i)));
    for (CPowderGroup* pGroup : groups)
    {
        // The level loses 5% a call, so from 1e9 no group drops below the threshold during this
        // test unless its level is set to 0.
        pGroup->m_fImpactLevel = 1e9f;
        Sounds(*pGroup, 0.0f);
        // Clearing the flag after each group leaves the cap of five as the one thing that can hold
        // back the sixth.
        NextFrame();
    }
    EXPECT_EQ(5, Scene().m_nImpactSounds);
    EXPECT_EQ(5, sounds.CountOf(kDrobbleImpactSound));
    EXPECT_EQ(nullptr, groups[5]->m_pImpactVoice);

    // One ends: the next impact may start.
    CRecordingSoundPlayer::Of(groups[0]->m_pImpactVoice).bFinished = true;
    groups[0]->m_fImpactLevel = 0.0f;
    // The order matters: updating group 0 first brings the count from 5 to 4, and group 5 then
    // takes the free place with the level it has kept since it was refused.
    Sounds(*groups[0], 0.0f);
    Sounds(*groups[5], 0.0f);
    EXPECT_NE(nullptr, groups[5]->m_pImpactVoice);
    EXPECT_EQ(5, Scene().m_nImpactSounds);
}

TEST_F(GroupContactSoundsTest, AtMostOneImpactOrRollingSoundStartsPerFrame)
{
    CPowderGroup* pFirst = DrobbleAt(300.0f);
    CPowderGroup* pSecond = DrobbleAt(600.0f);
    CPowderGroup* pRoller = DrobbleAt(900.0f);
    pFirst->m_fImpactLevel = 1e9f;
    pSecond->m_fImpactLevel = 1e9f;
    Sounds(*pFirst, 0.0f);
    // Refused because pFirst has used up this frame's start. The rolling call after it is refused
    // too, since impact and rolling sounds share one flag.
    Sounds(*pSecond, 0.0f);
    Sounds(*pRoller, 2.0f);
    EXPECT_EQ(1u, sounds.Played().size());
    EXPECT_NE(nullptr, pFirst->m_pImpactVoice);

    NextFrame();
    // A refused impact is not lost: after a second decay the level is still about 9.0e8, so it
    // starts as soon as the flag is clear.
    Sounds(*pSecond, 0.0f);
    Sounds(*pRoller, 2.0f);
    EXPECT_EQ((std::vector<int>{kDrobbleImpactSound, kDrobbleImpactSound}), sounds.PlayedIds());
    EXPECT_EQ(nullptr, pRoller->m_pRollVoice) << "its level was already up when the frame was free";
}

TEST_F(GroupContactSoundsTest, BiggerBodiesUseHeavierImpactAndRollingSounds)
{
    struct Case
    {
        std::uint32_t dwPowders;
        int nImpact;
        int nRoll;
    };
    // One and three powders differ in impact sound but share rolling sound 13, so the two choices
    // do not change at the same sizes. The four cases leave four impact voices playing, which
    // stays below the cap of five.
    const Case cases[] = {{1, 9, 13}, {3, 10, 13}, {7, 11, 14}, {12, 12, 15}};
    for (const Case& c : cases)
    {
        CPowderGroup* pGroup = DrobbleAt(200.0f + 50.0f * static_cast<float>(c.dwPowders));
        // Just the count is overwritten. The group keeps the balls of one Drobble, so the choice
        // of sound is seen to follow the count.
        pGroup->m_dwNumPowders = c.dwPowders;
        pGroup->m_fImpactLevel = 1e9f;
        Sounds(*pGroup, 0.0f);
        NextFrame();
        // The impact call left the rolling level at 0, so one stuck ball now makes it rise from
        // silence, which starts the rolling voice. Without the cleared flag the impact would have
        // used up the start.
        Sounds(*pGroup, 1.0f);
        NextFrame();
        ASSERT_NE(nullptr, pGroup->m_pImpactVoice);
        ASSERT_NE(nullptr, pGroup->m_pRollVoice);
        EXPECT_EQ(c.nImpact, CRecordingSoundPlayer::Of(pGroup->m_pImpactVoice).nSoundId) << c.dwPowders;
        const TVoice& roll = CRecordingSoundPlayer::Of(pGroup->m_pRollVoice);
        EXPECT_EQ(c.nRoll, roll.nSoundId) << c.dwPowders;
        EXPECT_GE(roll.fPitch, 0.7f);
        EXPECT_LT(roll.fPitch, 1.5f);
    }
}

TEST_F(GroupContactSoundsTest, RollingLevelFollowsStuckBallsAndIsForcedByStateAndContact)
{
    struct Case
    {
        int nState;
        float fStuck;
        int bTouching;
        float fBefore;
        float fAfter;
    };
    // The normal cases fit 0.9 of the old level plus 0.1 for each stuck ball, capped at 1: three
    // balls give 0.45 + 0.3 = 0.75, twenty give 0.45 + 2, cut to 1. Touching without stuck balls
    // lets the level fade, and a remainder of 0.009 is cut to 0. With no contact it drops to 0 at
    // once. The entry flight forces it to 1 whatever it was.
    const Case cases[] = {
        {GROUP_STATE_NORMAL, 3.0f, 0, 0.5f, 0.75f},      {GROUP_STATE_NORMAL, 0.0f, 1, 0.5f, 0.45f},
        {GROUP_STATE_NORMAL, 0.0f, 1, 0.01f, 0.0f},      {GROUP_STATE_NORMAL, 20.0f, 0, 0.5f, 1.0f},
        {GROUP_STATE_NORMAL, 0.0f, 0, 0.5f, 0.0f},       {GROUP_STATE_ENTRY_FLIGHT, 0.0f, 0, 0.0f, 1.0f},
        {GROUP_STATE_ENTRY_FLIGHT, 0.0f, 0, 0.3f, 1.0f},
    };
    CPowderGroup* pGroup = DrobbleAt(500.0f);
    for (const Case& c : cases)
    {
        pGroup->m_nState = c.nState;
        // Written directly, so a case does not depend on the level that the case before it left
        // behind.
        pGroup->m_fRollLevel = c.fBefore;
        Sounds(*pGroup, c.fStuck, 0.2f, c.bTouching);
        EXPECT_FLOAT_EQ(c.fAfter, pGroup->m_fRollLevel)
            << c.nState << " stuck " << c.fStuck << " from " << c.fBefore;
        NextFrame();
    }
    // Only rising from silence starts the rolling sound; in the entry flight the level never rests there.
    EXPECT_TRUE(sounds.Played().empty());
    pGroup->m_nState = GROUP_STATE_NORMAL;
}

TEST_F(GroupContactSoundsTest, TheRollingVoiceStartsSilentFollowsLevelAndSpeedAndStopsOffTheLines)
{
    CPowderGroup* pGroup = DrobbleAt(500.0f);
    Sounds(*pGroup, 1.0f, 0.2f);
    ASSERT_NE(nullptr, pGroup->m_pRollVoice);
    TVoice& voice = CRecordingSoundPlayer::Of(pGroup->m_pRollVoice);
    EXPECT_EQ(kDrobbleRollSound, voice.nSoundId);
    EXPECT_EQ(0.0f, voice.fVolume);
    EXPECT_EQ(1, Scene().m_bImpactThisFrame);

    NextFrame();
    Sounds(*pGroup, 1.0f, 0.2f);
    // The volume is level times speed factor, 0.02 here. 0.1 is the level one stuck ball gives
    // from silence in the first call; a second step of the same rule would give 0.19, so the voice
    // follows the level from before this call's rise.
    EXPECT_NEAR(0.1f * 0.2f, voice.fVolume, 1e-6f);

    NextFrame();
    // With no ball stuck or touching, the level drops to 0 in one call and the voice ends with it.
    // Unlike an impact voice, it does not have to be finished first.
    Sounds(*pGroup, 0.0f, 0.2f);
    EXPECT_EQ(nullptr, pGroup->m_pRollVoice);
    EXPECT_TRUE(voice.bStopped);
    EXPECT_TRUE(voice.bReleased);
}

// Without a sound player no voice is handed out, and the scene's count of playing impact sounds must
// not grow: a count that never comes down would silence every later impact.
TEST(GroupContactSoundsWithoutPlayer, ImpactsCountOnlyVoicesThatStarted)
{
    // The test says nothing if a player is still installed, so it stops here in that case.
    ASSERT_EQ(nullptr, GetSceneSoundPlayer());
    CGameScene scene;
    CPowderGroup group;
    group.m_dwNumPowders = 1;
    // Twenty tries go well past the cap of five. The level and the speed factor of 0.4 both meet
    // the conditions for a start, and clearing the flag lets the next try go ahead.
    for (int i = 0; i < 20; ++i)
    {
        group.m_fImpactLevel = 1e9f;
        group.UpdateImpactSounds(0.0f, 0, 0, 0.4f);
        scene.m_bImpactThisFrame = 0;
    }
    EXPECT_EQ(0, scene.m_nImpactSounds);
    EXPECT_EQ(nullptr, group.m_pImpactVoice);
}

class GroupSlideTest : public GroupContactSoundsTest
{
protected:
    void SetUp() override
    {
        // The base has to come first, because the floor and the group are added to the world it
        // provides.
        GroupContactSoundsTest::SetUp();
        pFloor = world->AddFloor(100.0f, 1800.0f, kFloorY, CCollisionScene::kSlide);
        pGroup = DrobbleAt(950.0f, kFloorY + 8.0f);
    }
    // The group slides on the floor with nResting balls resting on its one segment.
    void Slide(int nResting, float fAmount)
    {
        // Balls from nResting on are reset as well, so none stays resting from an earlier call
        // with a larger number. Forces are zeroed so that what a test reads afterwards comes from
        // a single UpdateSlide.
        for (int i = 0; i < pGroup->m_Balls.GetSize(); ++i)
        {
            CBasicBall& ball = *pGroup->m_Balls[i];
            ball.m_vForce = D3DXVECTOR2();
            ball.m_pRestLine = i < nResting ? pFloor : nullptr;
            ball.m_nRestIndex = i < nResting ? 0 : -1;
        }
        pGroup->m_pSlideLine = pFloor;
        pGroup->m_fSlideAmount = fAmount;
        pGroup->m_bSlideContact = 1;
        pGroup->m_fLastSlideContactTime = Scene().m_fSceneTime;
    }

    CLineObject* pFloor = nullptr;
    CPowderGroup* pGroup = nullptr;
};

TEST_F(GroupSlideTest, ThePushAlongTheLineNormalRampsInFrom300AndOutTowards1000)
{
    struct Case
    {
        int nState;
        int nResting;
        float fNormalVelocity;
        float fPush;
    };
    // The push rises between 300 and 400 and falls between 900 and 1000, with the sign of the
    // velocity: 350 gives (350 - 300) / 100 = 0.5 and 950 gives (1000 - 950) / 100 = 0.5. One
    // resting ball is too few for a push, two are enough for the full one. The state after an
    // action still pushes.
    const Case cases[] = {
        {GROUP_STATE_NORMAL, 8, -299.0f, 0.0f},  {GROUP_STATE_NORMAL, 8, -350.0f, -0.5f},
        {GROUP_STATE_NORMAL, 8, -600.0f, -1.0f}, {GROUP_STATE_NORMAL, 8, 950.0f, 0.5f},
        {GROUP_STATE_NORMAL, 8, -1000.0f, 0.0f}, {GROUP_STATE_NORMAL, 1, -600.0f, 0.0f},
        {GROUP_STATE_NORMAL, 2, -600.0f, -1.0f}, {GROUP_STATE_AFTER_ACTION, 8, 600.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        pGroup->m_nState = c.nState;
        Slide(c.nResting, 1.0f);
        // 123 is the speed along the floor. It must not reach the force, so x is expected to stay
        // 0.
        pGroup->m_vVelocity = D3DXVECTOR2(123.0f, c.fNormalVelocity);
        pGroup->UpdateSlide();
        for (CBasicBall* pBall : pGroup->m_Balls)
        {
            EXPECT_NEAR(0.0f, pBall->m_vForce.x, 1e-3f);
            // A push of 1 is a force of 200,000 on a ball, whether that ball rests or not; -350
            // gives -100,000.
            EXPECT_NEAR(c.fPush * 200000.0f, pBall->m_vForce.y, 1.0f)
                << "state " << c.nState << " resting " << c.nResting << " at " << c.fNormalVelocity;
        }
        // UpdateSlide uses the amount up, which is why Slide is called again for the next case.
        EXPECT_EQ(0.0f, pGroup->m_fSlideAmount);
    }
    pGroup->m_nState = GROUP_STATE_NORMAL;
}

TEST_F(GroupSlideTest, NoPushWithoutASlideAmount)
{
    Slide(8, 0.0f);
    // With an amount of 1 this speed gives the full push, so the missing amount is what prevents
    // it here.
    pGroup->m_vVelocity = D3DXVECTOR2(0.0f, -600.0f);
    pGroup->UpdateSlide();
    EXPECT_EQ(D3DXVECTOR2(), pGroup->m_Balls[0]->m_vForce);
}

// The fade lowers the voice's own volume by 5 per second; voices are set as factors of the effects
// volume, so at half the effects volume the factor falls by 10 per second.
TEST_F(GroupSlideTest, TheSlideSoundStartsAboveHalfAndFadesAsTheLevelFalls)
{
    const float fStep = Scene().m_fFrameStep;
    // gEffectsVolume is a global that outlives the test, so its value is kept and put back at the
    // end.
    const float fEffects = gEffectsVolume;
    gEffectsVolume = 0.5f;
    Slide(0, 0.6f);
    pGroup->UpdateSlide();
    // The level takes on the amount of 0.6 and already falls in the same call, by 1 per second.
    // What is left is still above the half that the sound needs to start.
    EXPECT_FLOAT_EQ(0.6f - fStep, pGroup->m_fSlideLevel);
    EXPECT_FLOAT_EQ(0.6f * (0.6f - fStep), pGroup->m_fSlideGlow);
    ASSERT_NE(nullptr, pGroup->m_pSlideVoice);
    TVoice& voice = CRecordingSoundPlayer::Of(pGroup->m_pSlideVoice);
    EXPECT_EQ(46, voice.nSoundId);
    EXPECT_EQ(1.0f, voice.fVolume);
    EXPECT_GE(voice.fPitch, 0.8f);
    EXPECT_LT(voice.fPitch, 1.2f);

    voice.fPan = 0.5f;
    // No new amount, so the level keeps falling and the voice fades. With a frame of 1/60 s the
    // factor becomes 1 - 10/60 = 0.833. The pan set above is brought back to the middle.
    Slide(0, 0.0f);
    pGroup->UpdateSlide();
    EXPECT_FLOAT_EQ(1.0f - 10.0f * fStep, voice.fVolume);
    EXPECT_EQ(0.0f, voice.fPan);

    // Faded out to nothing: stopped (and, below half, not started again).
    voice.fVolume = 2.0f * fStep;
    // The voice has two steps' worth of volume left and a frame takes ten, so the volume must end
    // at 0 and not below it.
    pGroup->m_fSlideLevel = 0.3f;
    pGroup->UpdateSlide();
    EXPECT_EQ(0.0f, voice.fVolume);
    EXPECT_TRUE(voice.bStopped);
    EXPECT_EQ(nullptr, pGroup->m_pSlideVoice);
    gEffectsVolume = fEffects;
}

TEST_F(GroupSlideTest, AReportedSlideEndsAtTheFirstDrop)
{
    Slide(0, 1.0f);
    pGroup->UpdateSlide();
    ASSERT_NE(nullptr, pGroup->m_pSlideVoice);
    TVoice& voice = CRecordingSoundPlayer::Of(pGroup->m_pSlideVoice);
    // With this flag set, a falling level is cut to 0 and the voice stops in one call, without the
    // gradual fade. The flag is cleared along with it, so it holds for one slide.
    pGroup->m_bSlideReported = 1;
    Slide(0, 0.0f);
    pGroup->UpdateSlide();
    EXPECT_EQ(0.0f, pGroup->m_fSlideLevel);
    EXPECT_EQ(0, pGroup->m_bSlideReported);
    EXPECT_TRUE(voice.bStopped);
    EXPECT_EQ(nullptr, pGroup->m_pSlideVoice);
}

TEST_F(GroupSlideTest, NothingSlidesOutsideTheNormalStateOrWithoutANormalPowder)
{
    struct Case
    {
        int nState;
        int nJellyType;
        std::uint32_t dwNormalPowders;
        float fHighlight;
    };
    // The first and third cases are ruled out by their state, the second by having no normal
    // powder. The highlight follows the kind: a coin is lit to 1 in both its cases, while the
    // Drobble keeps the 0.2 it had.
    const Case cases[] = {{GROUP_STATE_AFTER_ACTION, JELLY_DROBBLE, 1, 0.2f},
                          {GROUP_STATE_NORMAL, JELLY_COIN, 0, 1.0f},
                          {GROUP_STATE_ENTRY_FLIGHT, JELLY_COIN, 1, 1.0f}};
    for (const Case& c : cases)
    {
        pGroup->m_nState = c.nState;
        pGroup->m_nJellyType = c.nJellyType;
        pGroup->m_dwNumNormalPowders = c.dwNormalPowders;
        // Level and glow start above zero and the amount is 1, so zeros afterwards show that they
        // were cleared and not just left alone.
        pGroup->m_fSlideLevel = 2.0f;
        pGroup->m_fSlideGlow = 0.5f;
        pGroup->m_fHighlight = 0.2f;
        Slide(0, 1.0f);
        pGroup->UpdateSlide();
        EXPECT_EQ(0.0f, pGroup->m_fSlideLevel) << c.nState << " kind " << c.nJellyType;
        EXPECT_EQ(0.0f, pGroup->m_fSlideGlow);
        EXPECT_EQ(c.fHighlight, pGroup->m_fHighlight);
        EXPECT_EQ(nullptr, pGroup->m_pSlideVoice);
    }
    pGroup->m_nState = GROUP_STATE_NORMAL;
    pGroup->m_nJellyType = JELLY_DROBBLE;
    pGroup->m_dwNumNormalPowders = 1;
}

TEST_F(GroupContactSoundsTest, AHardLandingPlaysOneImpactSoundAndASoftOneNone)
{
    world->AddFloor(100.0f, 1800.0f, kFloorY);
    DrobbleAt(500.0f, kFloorY + 60.0f);
    DrobbleAt(1500.0f, kFloorY + 300.0f);
    // Nothing is set by hand here: the landings themselves have to raise the impact level. The
    // drops of 60 and 300 onto the same floor differ in landing speed.
    world->RunFor(2.0f);
    ASSERT_EQ(1, sounds.CountOf(kDrobbleImpactSound));
    EXPECT_EQ(1, Scene().m_nImpactSounds);
    // The groups are in the order they were added, so 0 is the low drop and 1 the high one.
    EXPECT_EQ(nullptr, Scene().m_Groups[0]->m_pImpactVoice);
    EXPECT_NE(nullptr, Scene().m_Groups[1]->m_pImpactVoice);
}

} // namespace
