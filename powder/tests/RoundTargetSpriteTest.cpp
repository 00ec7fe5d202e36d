/*
 * Drives round targets through their life and checks the pictures and sounds that come out: the
 * icon with its missing count, the met effect on completion and the missed effect for targets that
 * fall short. A test makes a CRoundTarget through the fixture, moves it on with ShowSprite,
 * OnStunt and CheckCompletion, and reads the results back from the recording sprites and sounds.
 * Two clocks are set by hand: game time steers the icon's video, scene time steers completion. The
 * recorder keeps sprites and digits after a target has let go of them, so later checks can still
 * look at them.
 */
#include "powder/Scoring/ScoreMove.h"
#include "powder/tests/RoundTargetFixture.h"

#include <cfloat>
#include <string>
#include <vector>

namespace
{
const D3DXVECTOR2 kAnywhere(0.0f, 0.0f);
constexpr int kSlideIcon = 1;
constexpr int kSniperIcon = 4;
constexpr int kMetIcon = 14;
constexpr int kMissedIcon = 15;
constexpr int kTargetKind = 100;
using Texts = std::vector<std::string>;
} // namespace

TEST_F(RoundTargetTest, AStillIconFloatsWhereTheTargetIsWithWhatIsMissing)
{
    CRoundTarget target = Target(kSlide, 3);
    target.ShowSprite();
    ASSERT_EQ(1, target.HasSprite());
    const CRecordingTargetSprites::TSprite& sprite = SpriteOf(target);
    EXPECT_EQ(nullptr, sprite.pVideo);
    // FLT_MAX as the start time marks an icon without a video; the animated case below gets a real
    // start time.
    EXPECT_EQ(FLT_MAX, target.m_fIconVideoStart);
    EXPECT_EQ(300.0f, sprite.made.vPos.x);
    EXPECT_EQ(200.0f, sprite.made.vPos.y);
    EXPECT_EQ(-5.0f, sprite.made.vPos.z);
    // A life of FLT_MAX keeps the icon up until the target hides it, which cuts the life to 0.8.
    EXPECT_EQ(FLT_MAX, sprite.made.fLife);
    EXPECT_EQ(0.75f, sprite.made.fSize);
    EXPECT_EQ(0.2f, sprite.made.fFadeTime);
    EXPECT_EQ(kTargetKind, sprite.made.nKind);
    EXPECT_EQ(-1, sprite.made.nFollow);
    EXPECT_EQ(1, sounds.CountOf(kShownSound));

    ASSERT_EQ(1u, sprites.m_Digits.size());
    const CRecordingTargetSprites::TDigits& digits = sprites.m_Digits.front();
    EXPECT_EQ("x3", digits.text);
    // The count sits 55 to the right of the icon's x of 300 and 40 below its y value of 200, with
    // z 2 higher than the icon's.
    EXPECT_EQ(355.0f, digits.vPos.x);
    EXPECT_EQ(160.0f, digits.vPos.y);
    EXPECT_EQ(-3.0f, digits.vPos.z);
    EXPECT_EQ(7.0f, digits.fSize);
    EXPECT_EQ(0xFFFFFFFFu, digits.dwColor);

    // Shown once only.
    target.ShowSprite();
    EXPECT_EQ(1u, sprites.m_Sprites.size());
}

// The count beside the icon: "x2" with two missing, nothing with one missing.
TEST_F(RoundTargetTest, TheMissingCountIsWrittenOnlyWhileMoreThanOneIsMissing)
{
    struct TCase
    {
        int nCount;
        int nProgress;
        Texts shown;
    };
    // What is missing is the count less the progress, so 5 and 4 leave 1 and no text. The last
    // case gives 2147483647 + 5 = 2147483652, which doesn't fit an int: the difference has to be
    // taken in a wider type.
    const TCase cases[] = {{2, 0, {"x2"}},
                           {1, 0, {}},
                           {5, 4, {}},
                           {INT_MAX, 0, {"x2147483647"}},
                           {INT_MAX, -5, {"x2147483652"}}};
    for (const TCase& c : cases)
    {
        CRoundTarget target = Target(kSlide, c.nCount, c.nProgress);
        target.ShowSprite();
        ASSERT_EQ(1, target.HasSprite());
        // The recorder is shared by all cases, so the digits are looked up by this target's sprite
        // and not by the total written so far.
        EXPECT_EQ(c.shown, sprites.DigitsOf(target.m_pSprite)) << c.nCount << " " << c.nProgress;
    }

    // A count reached or passed shows nothing at all.
    CRoundTarget reached = Target(kSlide, 2, 2);
    reached.ShowSprite();
    EXPECT_EQ(0, reached.HasSprite());
}

TEST_F(RoundTargetTest, EachCountedStuntRewritesTheMissingCount)
{
    CRoundTarget target = Target(kSlide, 3);
    target.ShowSprite();
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    // A list of exactly one text also proves that the earlier "x3" is gone, not just covered by
    // the new one.
    EXPECT_EQ(Texts{"x2"}, sprites.DigitsOf(target.m_pSprite));
    // A rewritten count is placed at z 22, while the one made together with the icon is at z -3.
    EXPECT_EQ(22.0f, sprites.m_Digits.back().vPos.z);
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    EXPECT_EQ(Texts{}, sprites.DigitsOf(target.m_pSprite));
    target.OnStunt(SCORE_SNIPER, kAnywhere);
    // The sniper stunt doesn't count for a slide target, so nothing new is written. m_Digits is a
    // history: "x3" and "x2" are still in it although neither is showing any more.
    EXPECT_EQ(2u, sprites.m_Digits.size());
}

// An animated icon plays its first 30 frames from when it appeared and then holds.
TEST_F(RoundTargetTest, AnAnimatedIconPlaysItsFirstFramesOnce)
{
    sprites.m_AnimatedIcons.push_back(kSlideIcon);
    // 120 frames in 2 seconds are 60 a second, so the first 30 frames last 0.5 seconds; that is
    // where the end time checked below comes from.
    sprites.m_fVideoDuration = 2.0f;
    sprites.m_nVideoFrames = 120;
    SetGameTime(600);
    CRoundTarget target = Target(kSlide, 3);
    // An animated icon's size is its radius over 256: 512 gives 2.0 here, and 256 gives 1.0 for
    // the met effect further down.
    target.m_fRadius = 512.0f;
    target.ShowSprite();
    ASSERT_EQ(1, target.HasSprite());
    const CRecordingTargetSprites::TSprite& sprite = SpriteOf(target);
    ASSERT_NE(nullptr, sprite.pVideo);
    EXPECT_TRUE(sprite.pVideo->bInstance);
    EXPECT_EQ(kSlideIcon, sprite.pVideo->nIcon);
    // The sprite's own playback is paused because SyncSpriteVideo sets the video time from the
    // game clock.
    EXPECT_TRUE(sprite.bPaused);
    EXPECT_EQ(2.0f, sprite.made.fSize);
    EXPECT_EQ(nullptr, target.m_pIconVideo);
    EXPECT_FLOAT_EQ(GameSeconds(600), target.m_fIconVideoStart);
    EXPECT_FLOAT_EQ(GameSeconds(600) + 0.5f, target.m_fIconVideoEnd);

    // 12 frames after appearing is 0.2 seconds at 60 a second. By 900 five seconds have gone by,
    // and the time is held at the 0.5 second end.
    SetGameTime(612);
    target.SyncSpriteVideo();
    SetGameTime(900);
    target.SyncSpriteVideo();
    ASSERT_EQ(2u, sprite.videoTimes.size());
    EXPECT_NEAR(0.2f, sprite.videoTimes[0], 1e-4f);
    EXPECT_NEAR(0.5f, sprite.videoTimes[1], 1e-4f);

    // The target gives up its sprite at once, but the picture lives on for 0.8 seconds with its
    // video running freely again.
    target.HideSprite();
    EXPECT_EQ(0, target.HasSprite());
    EXPECT_EQ(0.8f, sprite.fLife);
    EXPECT_TRUE(sprite.bPlaying);
}

// Sizes and timings from damaged data: a video without frames does not animate, a missing or
// unusable radius draws at the still icon's size.
TEST_F(RoundTargetTest, AnimatedIconsSurviveMissingFramesAndRadius)
{
    sprites.m_AnimatedIcons.push_back(kSlideIcon);
    sprites.m_nVideoFrames = 0;
    // Radius over 256 would give a huge, a zero and a negative size for these three, so they fall
    // back to 0.75.
    const float radii[] = {FLT_MAX, 0.0f, -40.0f};
    for (float fRadius : radii)
    {
        CRoundTarget target = Target(kSlide, 3);
        target.m_fRadius = fRadius;
        target.ShowSprite();
        // Without frames there is no rate to turn 30 frames into seconds, so the animation gets no
        // length.
        EXPECT_EQ(target.m_fIconVideoStart, target.m_fIconVideoEnd);
        EXPECT_EQ(0.75f, SpriteOf(target).made.fSize) << fRadius;
    }
}

TEST_F(RoundTargetTest, ACompletedTargetTradesItsIconForTheMetEffect)
{
    sprites.m_fVideoDuration = 1.5f;
    CRoundTarget target = Target(kSlide, 1);
    target.m_fRadius = 256.0f;
    target.ShowSprite();
    // Completion clears m_pSprite, so the pointer is kept here to look up the fading icon
    // afterwards.
    CTempSprite* pIcon = target.m_pSprite;
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    // A reached count must be held for a while before the target is met; the half second between
    // these two checks is enough.
    SetSceneTime(1.0f);
    target.CheckCompletion();
    SetSceneTime(1.5f);
    ASSERT_EQ(1, target.CheckCompletion());
    EXPECT_EQ(0, target.HasSprite());
    EXPECT_EQ(0.8f, CRecordingTargetSprites::Of(pIcon).fLife);
    // The target doesn't hold on to the met effect, which is why the test finds it as the last
    // sprite made.
    EXPECT_EQ(nullptr, target.m_pResultSprite);

    const CRecordingTargetSprites::TSprite& effect = sprites.m_Sprites.back();
    ASSERT_NE(nullptr, effect.pVideo);
    EXPECT_EQ(kMetIcon, effect.pVideo->nIcon);
    // The effect outlives its 1.5 second video by 0.2 seconds.
    EXPECT_EQ(1.7f, effect.made.fLife);
    EXPECT_EQ(1.0f, effect.made.fSize);
    EXPECT_EQ(kTargetKind, effect.made.nKind);
}

TEST_F(RoundTargetTest, MissedTargetsShowTheMissedEffectWithOneSound)
{
    SetSceneTime(3.0f);
    DynArray<CRoundTarget> targets;
    targets.Add(Target(kSlide, 2, 1));
    targets.Add(Target(kStuntCount, 4));
    CRoundTarget done = Target(kSlide, 1, 1);
    done.m_bDone = 1;
    targets.Add(done);
    // Reached but not yet held long enough: not missed.
    CRoundTarget reached = Target(kSlide, 1, 1);
    // Equal to the scene time set above, so the count has been held for zero seconds so far.
    reached.m_fCompletionTime = 3.0f;
    targets.Add(reached);

    ShowMissedRoundTargets(targets);
    ASSERT_EQ(2u, sprites.m_Sprites.size());
    for (const CRecordingTargetSprites::TSprite& effect : sprites.m_Sprites)
        EXPECT_EQ(kMissedIcon, effect.pVideo->nIcon);
    // Two targets were missed, yet the sound belongs to the whole list and plays once.
    EXPECT_EQ(1, sounds.CountOf(kMissedSound));

    DynArray<CRoundTarget> allDone;
    allDone.Add(done);
    ShowMissedRoundTargets(allDone);
    // Still 1: a list with nothing missed in it stays silent.
    EXPECT_EQ(1, sounds.CountOf(kMissedSound));
}

TEST_F(RoundTargetTest, ChangingTheTypeSwitchesAnAnimatedIcon)
{
    sprites.m_AnimatedIcons.push_back(kSlideIcon);
    sprites.m_AnimatedIcons.push_back(kSniperIcon);
    CRoundTarget target = Target(kSlide, 3);
    target.ShowSprite();
    CRecordingTargetSprites::TSprite& sprite = SpriteOf(target);
    // Unpaused by hand, so that the pause seen after SetType must come from the switch itself.
    sprite.bPaused = false;
    target.SetType(7);
    EXPECT_EQ(7, target.m_nType);
    EXPECT_EQ(kSniperIcon, sprite.pVideo->nIcon);
    EXPECT_TRUE(sprite.bPaused);

    // The new type has no animation: the old one stays.
    target.SetType(kRetries);
    EXPECT_EQ(kSniperIcon, sprite.pVideo->nIcon);
}

// Headless, with no pictures installed, targets still count and complete.
TEST_F(RoundTargetTest, WithoutPicturesTargetsStillCountAndComplete)
{
    // Installing returns the previous sprites, which have to be put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure, so the last line is still reached.
    CRecordingTargetSprites* pInstalled =
        static_cast<CRecordingTargetSprites*>(SetRoundTargetSprites(nullptr));
    CRoundTarget target = Target(kSlide, 2);
    target.ShowSprite();
    EXPECT_EQ(0, target.HasSprite());
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    SetSceneTime(1.0f);
    target.CheckCompletion();
    SetSceneTime(2.0f);
    EXPECT_EQ(1, target.CheckCompletion());
    DynArray<CRoundTarget> targets;
    targets.Add(Target(kSlide, 2));
    ShowMissedRoundTargets(targets);
    // The missed sound doesn't depend on pictures being there.
    EXPECT_EQ(1, sounds.CountOf(kMissedSound));
    SetRoundTargetSprites(pInstalled);
}
