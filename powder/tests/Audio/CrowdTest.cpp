/*
 * Checks how a crowd manager turns scored points into cheers and cues into single reactions, with
 * a sound rig whose clock the tests move by hand. Points enter through AddScore, wait in
 * m_fPendingScore and, after a quiet gap, become m_fExcitement, which pays for cheers by their
 * weights. The fixture writes its tone files before it builds the manager, because the sources are
 * loaded from them during construction. Step moves the clock, mixes if asked and then updates the
 * crowd; without mixing the voices make no progress, so a started cheer goes on playing. Several
 * tests also read or set the manager's fields directly.
 */
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "powder/Audio/CrowdSound.h"
#include "powder/Audio/CrowdSoundManager.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float kStep = 1.0f / 60.0f;

// Every crowd file, each a tone of the given length (a broken file when the length is 0).
void WriteCrowdFiles(testkit::CSoundTestRig& rig, float seconds)
{
    // The names cover 10 cheers, 3 impress, 5 laughing and 2 disappointed sounds, 20 files in all,
    // which are the counts the cue table test expects.
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back("Crowd/Cheers/Crowd_" + std::to_string(i));
    for (int i = 1; i <= 3; ++i)
        names.push_back("Crowd/Crowd_Impress" + std::to_string(i));
    for (int i = 1; i <= 5; ++i)
        names.push_back("Crowd/people-laughing-" + std::to_string(i));
    for (int i = 1; i <= 2; ++i)
        names.push_back("Crowd/Crowd_Disappointed_" + std::to_string(i));
    // The same bytes go into every file, so the sounds do not differ in length. The text "broken"
    // is no Ogg stream, which leaves a source that exists but has no sound.
    const std::string bytes = seconds > 0.0f ? testkit::ToneOgg(seconds, 330.0f) : std::string("broken");
    for (const std::string& name : names)
        rig.Write("Data/Sounds/" + name + ".ogg", bytes);
}

class CrowdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files must be there before the manager is built; a test that rewrites them has to
        // build a new manager to see the change.
        WriteCrowdFiles(rig, 1.0f);
        scene.m_nGameMode = GAME_MODE_FREESTYLE;
        crowd = std::make_unique<CCrowdSoundManager>();
    }
    // One fixed step of the game: the clock, the sound's mix for that time, the crowd.
    void Step(int n = 1, bool mix = true)
    {
        for (int i = 0; i < n; ++i)
        {
            // The clock moves first, so the mix and the crowd both work at the new time.
            rig.link.fTime += kStep;
            if (mix)
                rig.Mix(1);
            crowd->Update();
        }
    }
    // Scores are released 0.25 s after the last one.
    void Score(float amount)
    {
        crowd->AddScore(amount);
        // 15 steps come to just 0.25 s, where rounding could decide either way; 16 steps give
        // about 0.267 s and clear the wait. Nothing is mixed, so a cheer that starts here has not
        // yet used up its weight.
        Step(16, false);
    }
    int PlayingCheers() const
    {
        int n = 0;
        for (CCrowdSound* cheer : crowd->m_aCheers)
            n += cheer->IsPlaying() ? 1 : 0;
        return n;
    }
    static int Playing(const DynArray<CCrowdSound*>& list)
    {
        int n = 0;
        for (CCrowdSound* sound : list)
            n += sound->IsPlaying() ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the manager goes before the scene and the rig it
    // works with.
    testkit::CSoundTestRig rig;
    CGameScene scene;
    std::unique_ptr<CCrowdSoundManager> crowd;
};

TEST_F(CrowdTest, TheCueTableLoadsEveryReaction)
{
    ASSERT_EQ(10, crowd->m_aCheers.GetSize());
    EXPECT_EQ(3, crowd->m_aImpress.GetSize());
    EXPECT_EQ(5, crowd->m_aLaughing.GetSize());
    EXPECT_EQ(2, crowd->m_aDisappointed.GetSize());
    const float weights[] = {500, 700, 1000, 1450, 1850, 2600, 3500, 5600, 9000, 12000};
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(weights[i], crowd->m_aCheers[i]->GetWeight());
        ASSERT_NE(nullptr, crowd->m_aCheers[i]->m_pSource);
        EXPECT_TRUE(crowd->m_aCheers[i]->m_pSource->HasSound());
    }
    // The second table has 19 cheers, so an index and its weight mean something different here
    // than in the default table of 10.
    CCrowdSoundManager nineteen(CROWD_CHEERS_NINETEEN);
    ASSERT_EQ(19, nineteen.m_aCheers.GetSize());
    EXPECT_EQ(4500.0f, nineteen.m_aCheers[14]->GetWeight());
    EXPECT_EQ(11500.0f, nineteen.m_aCheers[18]->GetWeight());
    EXPECT_EQ(0, nineteen.m_bFadeEnabled);
}

TEST_F(CrowdTest, TrainingAndMasterShotsEventsAreInert)
{
    // Impress cues are refused in the first 15 seconds, so the clock is set past that; otherwise
    // the freestyle pass would see no reaction either.
    rig.link.fTime = 20.0f;
    // Freestyle comes last because its sounds and pending score stay in the same manager and would
    // spoil the zero counts expected of the other two modes.
    for (int mode : {GAME_MODE_TRAINING, GAME_MODE_MASTER_SHOTS, GAME_MODE_FREESTYLE})
    {
        SCOPED_TRACE(mode);
        scene.m_nGameMode = mode;
        const bool reacts = mode == GAME_MODE_FREESTYLE;
        crowd->AddScore(5000.0f);
        crowd->CueCheer();
        // The argument 1 asks for the groan without laughter, while 0 adds the laughter, so the
        // laughing list stays silent in all three modes.
        crowd->CueReaction(1);
        EXPECT_EQ(reacts ? 5000.0f : 0.0f, crowd->m_fPendingScore);
        EXPECT_EQ(reacts ? 1 : 0, Playing(crowd->m_aImpress));
        EXPECT_EQ(reacts ? 1 : 0, Playing(crowd->m_aDisappointed));
        EXPECT_EQ(0, Playing(crowd->m_aLaughing));
    }
    // What already plays plays on, and pending score is still released, in any event.
    scene.m_nGameMode = GAME_MODE_TRAINING;
    // 20 steps are about 0.33 s, enough for the 5000 points left by the freestyle pass to be
    // released although the mode is now training.
    Step(20);
    EXPECT_EQ(0.0f, crowd->m_fPendingScore);
    EXPECT_GT(PlayingCheers(), 0);
}

TEST_F(CrowdTest, ExcitementWaitsForAffordableCheersAndTheGatherTime)
{
    const struct
    {
        std::vector<float> scores;
        float gapSeconds;
        int expectedPlaying;
    } cases[] = {
        {{499.0f}, 0.0f, 0},
        // Equal weight is not enough: a cheer needs strictly more.
        {{500.0f}, 0.0f, 0},
        {{300.0f, 200.01f}, 0.2f, 1},
        {{700.01f}, 0.0f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scores.front());
        // A fresh manager for each case keeps excitement and playing cheers from carrying over,
        // while the rig's clock simply runs on.
        crowd = std::make_unique<CCrowdSoundManager>();
        for (std::size_t i = 0; i < c.scores.size(); ++i)
        {
            // The gap of 0.2 s is shorter than the wait, so the second score arrives while the
            // first is still pending. Together they make 500.01, just over the lightest cheer's
            // 500.
            if (i > 0)
                Step(static_cast<int>(c.gapSeconds / kStep), false);
            crowd->AddScore(c.scores[i]);
        }
        float sum = 0.0f;
        for (float score : c.scores)
            sum += score;
        // Not before 0.25 s after the last score.
        Step(14, false);
        EXPECT_EQ(0.0f, crowd->m_fExcitement);
        Step(2, false);
        // Checked as a sum because releasing points only moves them from pending to excitement;
        // nothing may be lost or counted twice on the way.
        EXPECT_EQ(sum, crowd->m_fExcitement + crowd->m_fPendingScore);
        Step(60, false);
        // 700.01 points give one cheer whichever is picked: 500 leaves 200.01 and 700 leaves 0.01,
        // both too little for a second.
        EXPECT_EQ(c.expectedPlaying, PlayingCheers());
    }
}

TEST_F(CrowdTest, NoMoreThanFourFreshCheersAtATime)
{
    // The ten weights add up to 38200, so 100000 points could pay for all of them and the count is
    // held down by the limit of four alone.
    Score(100000.0f);
    Step(200, false);
    EXPECT_EQ(4, PlayingCheers());
}

TEST_F(CrowdTest, ACheerThatEndsEarlyPaysTheRestOfItsWeight)
{
    // 600 is more than the 500 of the first cheer but less than the next weight, 700, so the cheer
    // that starts must be m_aCheers[0].
    Score(600.0f);
    Step(120, false);
    ASSERT_TRUE(crowd->m_aCheers[0]->IsPlaying());
    // These ten steps are mixed, so the voice advances for a sixth of its one-second tone and the
    // cheer pays part of its 500. Excitement therefore lies between 100 and 600.
    Step(10);
    const float partly = crowd->m_fExcitement;
    EXPECT_LT(partly, 600.0f);
    EXPECT_GT(partly, 100.0f);
    // The voice ends before the cheer has consumed its weight.
    CCrowdSound& cheer = *crowd->m_aCheers[0];
    cheer.m_pVoice->Stop();
    cheer.m_pVoice->Release();
    // A voice made without a source reports itself finished at once, which stands for a sound that
    // ends ahead of time. The old voice is stopped and released first because the pointer to it is
    // overwritten here.
    cheer.m_pVoice = CreateSoundForSource(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(1, cheer.m_pVoice->IsFinished());
    // Called directly so that neither the clock nor the mix moves. The unpaid rest is charged in
    // this one call: 600 - 500 = 100.
    crowd->UpdateCheers();
    EXPECT_FALSE(cheer.IsPlaying());
    EXPECT_NEAR(100.0f, crowd->m_fExcitement, 0.01f);
}

TEST_F(CrowdTest, ExcitementDrainsByExactlyTheWeightsPlayed)
{
    const float scores[] = {2000.0f, 7300.0f, 450.0f, 12500.0f};
    float added = 0.0f;
    float started = 0.0f;
    // Remembers who was playing one step earlier, so a cheer's weight is added once when it starts
    // and not again in each step it lasts.
    std::vector<bool> was(10, false);
    auto stepAndCount = [&]
    {
        Step();
        for (int c = 0; c < 10; ++c)
        {
            const bool now = crowd->m_aCheers[c]->IsPlaying();
            if (now && !was[c])
                started += crowd->m_aCheers[c]->GetWeight();
            was[c] = now;
        }
    };
    for (float score : scores)
    {
        crowd->AddScore(score);
        added += score;
        for (int i = 0; i < 120; ++i)
            stepAndCount();
    }
    // Runs on until no cheer plays and the excitement can no longer pay for one, which needs more
    // than 500. The cap of 3000 steps, 50 s of game time, keeps a failure from looping forever.
    for (int i = 0; i < 3000 && (PlayingCheers() > 0 || crowd->m_fExcitement > 500.0f); ++i)
        stepAndCount();
    ASSERT_EQ(0, PlayingCheers());
    EXPECT_GT(started, 10000.0f);
    // The scores add up to 22250, and what is left must be that total minus the weights started.
    // The tolerance of 1 allows for rounding over many small payments.
    EXPECT_NEAR(added - started, crowd->m_fExcitement, 1.0f);
    EXPECT_LE(crowd->m_fExcitement, 500.0f);
}

TEST_F(CrowdTest, ImpressCuesWaitForTheFirstFifteenSeconds)
{
    rig.link.fTime = 14.9f;
    crowd->CueCheer();
    EXPECT_EQ(0, Playing(crowd->m_aImpress));
    rig.link.fTime = 15.1f;
    crowd->CueCheer();
    EXPECT_EQ(1, Playing(crowd->m_aImpress));
    // Laughter follows the groan; both need both lists.
    crowd->CueReaction(0);
    EXPECT_EQ(1, Playing(crowd->m_aLaughing));
    // Emptying the groan list also silences the laughter: neither cue may start another laugh, so
    // the count stays at the one from before.
    crowd->m_aDisappointed.DeleteAll();
    crowd->CueReaction(0);
    crowd->CueReaction(1);
    EXPECT_EQ(1, Playing(crowd->m_aLaughing));
}

TEST_F(CrowdTest, AVoiceStartsSilentAndTakesItsVolumeAtTheNextStep)
{
    rig.link.fTime = 20.0f;
    crowd->CueCheer();
    CCrowdSound* playing = nullptr;
    for (CCrowdSound* sound : crowd->m_aImpress)
        playing = sound->IsPlaying() ? sound : playing;
    ASSERT_NE(nullptr, playing);
    // Read before any update, since the volume is set by the update and not by the start. After
    // one step it is 0.42 * 0.45, or 0.189.
    EXPECT_EQ(0.0f, playing->m_pVoice->GetVolume());
    EXPECT_GE(playing->m_pVoice->GetPitch(), 1.0f);
    EXPECT_LE(playing->m_pVoice->GetPitch(), 1.4f);
    EXPECT_LE(std::fabs(playing->m_pVoice->GetPan()), 0.25f);
    Step();
    EXPECT_FLOAT_EQ(0.42f * 0.45f, playing->m_pVoice->GetVolume());
}

TEST_F(CrowdTest, SilentSourcesAndNoSoundSystemNeverPoisonTheExcitement)
{
    WriteCrowdFiles(rig, 0.0f);
    crowd = std::make_unique<CCrowdSoundManager>();
    ASSERT_FALSE(crowd->m_aCheers[0]->m_pSource->HasSound());
    Score(3000.0f);
    for (int i = 0; i < 600; ++i)
    {
        Step();
        // A NaN spreads through every later sum and makes comparisons false, so it is looked for
        // after each step and not just at the end.
        ASSERT_FALSE(std::isnan(crowd->m_fExcitement));
        ASSERT_FALSE(std::isnan(crowd->m_fFreeExcitement));
    }
    // Sounds that cannot play count as played at once: the excitement still drains to below a cheer.
    EXPECT_LT(crowd->m_fExcitement, 500.0f);
    EXPECT_GE(crowd->m_fExcitement, 0.0f);

    SetSoundServices(nullptr, &rig.Bank());
    // Without a sound system the sources are null and no cheer starts, so the 3000 points stay
    // whole. That differs from broken files, whose cheers still use up excitement.
    crowd = std::make_unique<CCrowdSoundManager>();
    EXPECT_EQ(nullptr, crowd->m_aCheers[0]->m_pSource);
    Score(3000.0f);
    Step(100, false);
    EXPECT_EQ(0, PlayingCheers());
    EXPECT_EQ(3000.0f, crowd->m_fExcitement);
    // The manager built without a sound system is destroyed before the rig's own system is put
    // back.
    crowd.reset();
    SetSoundServices(&rig.System(), &rig.Bank());
}

TEST_F(CrowdTest, TheFadeFacilityIsOffUntilSwitchedOn)
{
    rig.link.fTime = 20.0f;
    crowd->CueCheer();
    CCrowdSound* impress = nullptr;
    for (CCrowdSound* sound : crowd->m_aImpress)
        impress = sound->IsPlaying() ? sound : impress;
    ASSERT_NE(nullptr, impress);
    // The facility's list holds what it may fade; the game never fills it.
    crowd->m_aFading.Add(new CCrowdSound(String("Data/"), "Crowd\\Crowd_Impress1.wav", 1.0f));
    CCrowdSound& faded = *crowd->m_aFading[0];
    faded.Start();
    // While the facility is off the request time is still noted, here 20 s, but no sound begins to
    // fade.
    crowd->FadeOutPlaying();
    EXPECT_EQ(20.0f, crowd->m_fFadeRequestTime);
    EXPECT_FALSE(faded.IsFadingOut());
    crowd->m_bFadeEnabled = 1;
    crowd->FadeOutPlaying();
    EXPECT_TRUE(faded.IsFadingOut());
    EXPECT_FALSE(impress->IsFadingOut());
    faded.Update();
    // One update takes 1/300 off the level, a full fade lasting 5 s, so about 300 updates bring it
    // to nothing. The loop below allows 301 more.
    EXPECT_NEAR(1.0f - kStep / 5.0f, faded.GetFadeLevel(), 1e-5f);
    // A fading sound consumes nothing, and leaves when its fade has run out.
    float consumed = 0.0f;
    for (int i = 0; i < 301 && faded.IsPlaying(); ++i)
        consumed += faded.Update();
    EXPECT_EQ(0.0f, consumed);
    EXPECT_FALSE(faded.IsPlaying());
}

TEST_F(CrowdTest, ThePickerFadesLighterCheersToAffordAHeavierOne)
{
    crowd->m_bFadeEnabled = 1;
    crowd->m_aCheers[2]->Start();
    // The three amounts must agree: 1500 in all, minus 1000 still owed to the playing cheer,
    // leaves 500 free.
    crowd->m_fExcitement = 1500.0f;
    crowd->m_fPlayingWeight = 1000.0f;
    crowd->m_fFreeExcitement = 500.0f;
    // 1450 needs the playing 1000 cheer's remaining weight: that one fades out to make room.
    EXPECT_EQ(3, crowd->StartHeaviestAffordableCheer(2));
    EXPECT_TRUE(crowd->m_aCheers[3]->IsPlaying());
    EXPECT_TRUE(crowd->m_aCheers[2]->IsFadingOut());
    // The next heavier cheer weighs 1850, more than the whole 1500, so even fading every lighter
    // one could not pay for it.
    EXPECT_EQ(-1, crowd->StartHeaviestAffordableCheer(3));
    crowd->m_bFadeEnabled = 0;
    EXPECT_EQ(-1, crowd->StartHeaviestAffordableCheer(0));
}

} // namespace
