/*
 * Drives the global sound manipulator through a test rig and checks what it does to voices:
 * scaling effect pitches by the music's pitch, muting music while the window is inactive, and
 * dropping voices that are done. Effects enter through PlaySound, while music voices are created
 * by hand and set on the menu or level layer. Pitches and volumes are worked out in an update, so
 * those tests set state, update, then read the voices back. A voice handed to a test carries a
 * reference that the test must release.
 */
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

namespace
{

class SoundManipulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.Write("Data/Sounds/Short.ogg", testkit::ToneOgg(0.02f, 440.0f));
        rig.Write("Data/Sounds/Long.ogg", testkit::ToneOgg(2.0f, 220.0f));
        // The slots are given .wav names though only .ogg files were written: the load finds the
        // Ogg file with the same stem.
        rig.Bank().GetEffectSlot(1).Load(rig.Bank().GetSoundsFolder(), "Short.wav", 0, 0);
        rig.Bank().GetEffectSlot(2).Load(rig.Bank().GetSoundsFolder(), "Long.wav", 0, 0);
        ASSERT_EQ(1, music.Load("Data/Sounds/Long.ogg"));
    }
    // Plays an effect and keeps the reference PlaySound hands back through the out pointer. The
    // result stays null if no voice starts; otherwise the caller must release it, or the
    // manipulator goes on tracking it.
    CMySound* Hold(int nSlot, float pitch = 1.0f)
    {
        CMySound* voice = nullptr;
        PlaySound(nSlot, 0.5f, pitch, 0.0f, &voice, 0, -1);
        return voice;
    }
    CSoundManipulator& m = *GetSoundManipulator();
    testkit::CSoundTestRig rig;
    // Members are destroyed in reverse order, so this source goes while the rig still exists.
    CMySoundSource music;
};

TEST_F(SoundManipulatorTest, EffectPitchesFollowTheMusicAndSnapToOne)
{
    CMySound* level = CreateSoundForSource(&music, 1, 0, 0, 0);
    m.m_LevelLayer.SetVoice(level);
    // The expected pitch is the product of the other two, snapped to exactly 1 when it lands
    // close: 1.5 x 0.6 gives 0.9, 1.0 x 0.995 snaps to 1, and 1.0 x 0.98 stays 0.98.
    const struct
    {
        float musicPitch;
        float factor;
        float expected;
    } cases[] = {{1.0f, 1.005f, 1.0f}, {1.005f, 1.0f, 1.0f}, {1.5f, 1.2f, 1.8f},
                 {1.5f, 0.6f, 0.9f},   {1.0f, 0.995f, 1.0f}, {1.0f, 0.98f, 0.98f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.musicPitch << " x " << c.factor);
        level->SetPitch(c.musicPitch);
        CMySound* voice = Hold(2, c.factor);
        ASSERT_NE(nullptr, voice);
        m.Update();
        EXPECT_FLOAT_EQ(c.expected, voice->GetPitch());
        voice->Release();
    }
    level->Release();
}

TEST_F(SoundManipulatorTest, TheFasterOfTheTwoLayersSetsTheMusicPitch)
{
    CMySound* menu = CreateSoundForSource(&music, 0, 0, 0, 0);
    m.m_MenuLayer.SetVoice(menu);
    menu->SetPitch(1.3f);
    CMySound* voice = Hold(2, 1.0f);
    m.Update();
    EXPECT_FLOAT_EQ(1.3f, voice->GetPitch());
    // A stopped menu voice does not count.
    menu->Stop();
    m.Update();
    EXPECT_FLOAT_EQ(1.0f, voice->GetPitch());
    voice->Release();
    menu->Release();
}

TEST_F(SoundManipulatorTest, AnUnheldVoiceLeavesOnTheUpdateAfterItFinishes)
{
    // The null out pointer means the test holds no reference, so finishing is enough for the voice
    // to be dropped.
    PlaySound(1, 0.5f, 1.0f, 0.0f, nullptr, 0, -1);
    ASSERT_EQ(1, m.GetTrackedCount());
    rig.Step();
    EXPECT_EQ(1, m.GetTrackedCount());
    rig.Mix(1); // 512 of 882 frames
    rig.Step();
    EXPECT_EQ(1, m.GetTrackedCount());
    // Two more blocks bring the total to 1536 frames, past the tone's 882.
    rig.Mix(2);
    rig.Step();
    EXPECT_EQ(0, m.GetTrackedCount());
}

TEST_F(SoundManipulatorTest, AStoppedVoiceStaysWhileItsCallerHoldsIt)
{
    CMySound* voice = Hold(2);
    voice->Stop();
    rig.Step();
    ASSERT_EQ(1, m.GetTrackedCount());
    // It can be started again while it is held.
    voice->SetStopped(0);
    rig.Mix(1);
    EXPECT_GT(voice->GetPositionSeconds(), 0.0f);
    // The voice is playing again with most of its 2 seconds left, so releasing it alone would not
    // get it dropped.
    voice->Stop();
    voice->Release();
    rig.Step();
    EXPECT_EQ(0, m.GetTrackedCount());
}

TEST_F(SoundManipulatorTest, AnInactiveWindowSilencesTheMusicButNotTheEffects)
{
    CMySound* menu = CreateSoundForSource(&music, 0, 0, 0, 0);
    m.m_MenuLayer.SetVoice(menu);
    m.m_MenuLayer.m_bHold = 0;
    m.SetMenuMusicTarget(1.0f, 100.0f, 1.0f, 1.0f);
    CMySound* effect = Hold(2);
    rig.Step();
    EXPECT_FLOAT_EQ(0.42f, menu->GetVolume());
    rig.link.bWindowActive = 0;
    rig.Step();
    EXPECT_EQ(0.0f, menu->GetVolume());
    EXPECT_FLOAT_EQ(0.5f, effect->GetVolume());
    EXPECT_EQ(0, effect->IsStopped());
    rig.Mix(1);
    EXPECT_GT(effect->GetPositionSeconds(), 0.0f);
    // The engine's music volume factor scales the music the same way.
    rig.link.bWindowActive = 1;
    SetEngineVolumes(0.5f, 1.0f);
    rig.Step();
    // The volume was set during the step, so putting the factors back does not change it: it still
    // reads 0.21, half of 0.42.
    SetEngineVolumes(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(0.21f, menu->GetVolume());
    effect->Release();
    menu->Release();
}

TEST_F(SoundManipulatorTest, StopAllEmptiesTheLayersAndTheVoices)
{
    CMySound* held = Hold(2);
    PlaySound(2, 0.5f, 1.0f, 0.0f, nullptr, 0, -1);
    CMySound* level = CreateSoundForSource(&music, 1, 0, 0, 0);
    m.m_LevelLayer.SetVoice(level);
    // Only the two effects are counted; the level voice belongs to its layer.
    ASSERT_EQ(2, m.GetTrackedCount());
    m.StopAll();
    EXPECT_EQ(0, m.GetTrackedCount());
    EXPECT_EQ(nullptr, m.m_LevelLayer.m_pVoice);
    EXPECT_EQ(1, held->IsStopped());
    EXPECT_EQ(1, level->IsStopped());
    // The one reference left on each voice is the test's own, which is why both can still be read
    // after StopAll.
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(1, level->GetRefCount());
    held->Release();
    level->Release();
}

} // namespace
