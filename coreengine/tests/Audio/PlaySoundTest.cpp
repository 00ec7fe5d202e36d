/*
 * Checks what PlaySound makes of its arguments and how the voices it returns behave. Fill writes
 * numbered tone files and loads them into an effect slot; Play asks for a voice from that slot,
 * and the tests compare its source, variant, pitch and reference count with what was asked. Voices
 * made directly with CreateSoundForSource cover soundless sources and looping. A voice handed to
 * the caller carries a reference, which the tests give back with Release.
 */
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/Audio/SoundSystem.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace
{

class PlaySoundTest : public ::testing::Test
{
protected:
    // Fills the slot with `count` variants of different lengths (variant k lasts 0.1 x (k + 1) s).
    CSoundBankFile& Fill(int nSlot, int count, int noRepeat = 0)
    {
        for (int k = 1; k <= count; ++k)
            rig.Write("Data/Sounds/V/s" + std::to_string(nSlot) + "_" + std::to_string(k) + ".ogg",
                      testkit::ToneOgg(0.1f * static_cast<float>(k), 440.0f));
        CSoundBankFile& slot = rig.Bank().GetEffectSlot(nSlot);
        // The name ends just before the number and asks for .wav, while the files on disk are
        // .ogg: the numbered load adds the digits and looks for the .ogg form.
        slot.Load(rig.Bank().GetSoundsFolder(), ("V/s" + std::to_string(nSlot) + "_.wav").c_str(), 1,
                  noRepeat);
        return slot;
    }
    // Variant -1 leaves the choice to the slot. The caller owns a reference to the returned voice,
    // or gets null when nothing played.
    CMySound* Play(int nSlot, int variant, float pitch = 1.0f)
    {
        CMySound* voice = nullptr;
        PlaySound(nSlot, 0.5f, pitch, 0.25f, &voice, 0, variant);
        return voice;
    }

    testkit::CSoundTestRig rig;
};

TEST_F(PlaySoundTest, APitchTooCloseToOneLeavesTheVoicesOwn)
{
    Fill(3, 1);
    // 1.0000005 differs from 1 as a float, yet it counts as one and the voice keeps exactly 1. A
    // pitch of 1.01 is far enough away to be applied as given.
    const struct
    {
        float pitch;
        float expected;
    } cases[] = {{1.0000005f, 1.0f}, {1.01f, 1.01f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        CMySound* voice = Play(3, -1, c.pitch);
        ASSERT_NE(nullptr, voice);
        EXPECT_EQ(c.expected, voice->GetPitch());
        EXPECT_FLOAT_EQ(0.5f, voice->GetVolume());
        EXPECT_FLOAT_EQ(0.25f, voice->GetPan());
        EXPECT_EQ(0, voice->IsStopped());
        EXPECT_EQ(0, voice->IsFinished());
        // The caller and the manipulator hold it.
        EXPECT_EQ(2, voice->GetRefCount());
        voice->Release();
    }
    // No step has run, so the manipulator still tracks all four voices although the caller has
    // released them.
    EXPECT_EQ(4, GetSoundManipulator()->GetTrackedCount());
}

TEST_F(PlaySoundTest, VariantsAreChosenRecordedAndRemembered)
{
    CSoundBankFile& one = Fill(10, 1);
    CSoundBankFile& two = Fill(11, 2);
    const struct
    {
        int slot;
        int asked;
        int playedIndex;
        // The recorded number can differ from the index played: with one variant, asking for 5
        // plays index 0 and records 5, while with two variants 7 is clamped first and 1 is
        // recorded.
        int recorded;
        int last;
    } cases[] = {
        // One variant: played whatever is asked; the argument is recorded as given.
        {10, 5, 0, 5, 0},
        {10, -1, 0, -1, 0},
        // Two: clamped to the last, or to the first for negative values other than -1.
        {11, 7, 1, 1, 1},
        {11, -5, 0, 0, 0},
        {11, 1, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.asked);
        CMySound* voice = Play(c.slot, c.asked);
        ASSERT_NE(nullptr, voice);
        CSoundBankFile& slot = c.slot == 10 ? one : two;
        EXPECT_EQ(slot.GetVariant(c.playedIndex), voice->m_pSource);
        EXPECT_EQ(c.recorded, voice->m_nVariant);
        EXPECT_EQ(c.last, slot.GetLastVariant());
        voice->Release();
    }
}

TEST_F(PlaySoundTest, NoRepeatNeverPlaysTheSameVariantTwiceInARow)
{
    Fill(20, 3, 1);
    // No real variant has this number, so the first draw passes the comparison whatever it is.
    int previous = -1;
    // Sixty draws over three variants come to about 20 each. Requiring more than 5 shows that all
    // three stay in use, not just two taking turns, without depending on the exact random
    // sequence.
    int seen[3] = {};
    for (int i = 0; i < 60; ++i)
    {
        CMySound* voice = Play(20, -1);
        ASSERT_NE(nullptr, voice);
        ASSERT_GE(voice->m_nVariant, 0);
        ASSERT_LT(voice->m_nVariant, 3);
        EXPECT_NE(previous, voice->m_nVariant);
        previous = voice->m_nVariant;
        ++seen[previous];
        voice->Release();
    }
    for (int n : seen)
        EXPECT_GT(n, 5);
}

TEST_F(PlaySoundTest, NothingPlaysForEmptySlotsBadIdsOrSilentSources)
{
    rig.Write("Data/Sounds/Broken.ogg", "not a sound at all");
    rig.Bank().GetEffectSlot(4).Load(rig.Bank().GetSoundsFolder(), "Broken.wav", 0, 0);
    // The undecodable file still counts as a variant, so slot 4 tests a soundless source, while
    // slot 5 tests a slot with no variants.
    ASSERT_EQ(1, rig.Bank().GetEffectSlot(4).GetVariantCount());
    Fill(3, 1);
    // The first three ids lie outside the table, with kEffectSlotCount as the nearest one above
    // its end.
    for (int id : {-1, kEffectSlotCount, 100000, 5, 4})
    {
        SCOPED_TRACE(id);
        CMySound* voice = reinterpret_cast<CMySound*>(&id); // anything but null
        PlaySound(id, 1.0f, 1.0f, 0.0f, &voice, 0, -1);
        // The out pointer must be overwritten with null, not left alone, or a caller would go on
        // to use a stale voice.
        EXPECT_EQ(nullptr, voice);
        PlaySound(id, 1.0f, 1.0f, 0.0f, nullptr, 0, -1);
    }
    EXPECT_EQ(0, GetSoundManipulator()->GetTrackedCount());
}

TEST_F(PlaySoundTest, AVoiceForASourceWithoutSoundIsHarmless)
{
    CMySoundSource silent;
    // A source that never loaded and a null source must both give a real voice object, one without
    // a handle.
    for (CMySoundSource* source : {&silent, static_cast<CMySoundSource*>(nullptr)})
    {
        CMySound* voice = CreateSoundForSource(source, 1, 0, 0, 0);
        ASSERT_NE(nullptr, voice);
        EXPECT_EQ(nullptr, voice->m_pHandle);
        EXPECT_EQ(1, voice->IsFinished());
        // The largest float lies past any loop length, so a position test treats such a voice as
        // being at its end.
        EXPECT_EQ(FLT_MAX, voice->GetPositionSeconds());
        EXPECT_EQ(0, voice->SetPosition(0));
        EXPECT_EQ(-1, voice->SetStopped(0));
        EXPECT_EQ(-1, voice->SetStopped(1));
        EXPECT_EQ(1, voice->IsStopped());
        voice->SetVolume(1.0f);
        voice->SetPan(1.0f);
        // Setters are accepted without effect: the call reports 1, yet the pitch still reads 1 and
        // the volume 0.
        EXPECT_EQ(1, voice->SetPitch(2.0f));
        EXPECT_EQ(0.0f, voice->GetVolume());
        EXPECT_EQ(1.0f, voice->GetPitch());
        EXPECT_EQ(0u, voice->GetLengthFrames());
        voice->Stop();
        EXPECT_EQ(1, voice->Release());
    }
}

TEST_F(PlaySoundTest, AHeldVoiceOutlivesTheAudioEngineHarmlessly)
{
    Fill(3, 1);
    CMySound* voice = Play(3, -1);
    ASSERT_NE(nullptr, voice);
    // The manipulator is reset before the system shuts down and the engine closes, while the test
    // still holds its voice. Afterwards the voice must report itself finished and still accept a
    // volume and a release.
    testkit::ResetSoundManipulator();
    rig.System().Shutdown();
    rig.System().CloseAudioEngine();
    EXPECT_EQ(1, voice->IsFinished());
    voice->SetVolume(1.0f);
    EXPECT_EQ(1, voice->Release());
}

TEST_F(PlaySoundTest, LoopingVoicesRepeatAndRestartFromTheirFirstFrame)
{
    rig.Write("Data/Sounds/Loop.ogg", testkit::ToneOgg(0.02f, 440.0f));
    CMySoundSource source;
    ASSERT_EQ(1, source.Load("Data/Sounds/Loop.ogg"));
    // 0.02 s x 44100 frames per second = 882 frames.
    ASSERT_EQ(882u, source.m_nLengthFrames);
    CMySound* looping = CreateSoundForSource(&source, 1, 0, 0, 0);
    CMySound* once = CreateSoundForSource(&source, 0, 0, 0, 0);
    rig.Mix(4);
    EXPECT_EQ(0, looping->IsFinished());
    EXPECT_EQ(1, once->IsFinished());
    // Four mixes advance 2048 frames, 512 each. The looping voice has made two full passes, 1764
    // frames, and stands at frame 284 of the third, about 0.0064 s; the other voice ended after
    // its 882 frames.
    EXPECT_NEAR((2048 % 882) / 44100.0f, looping->GetPositionSeconds(), 1e-6f);
    EXPECT_EQ(1, looping->SetPosition(0));
    EXPECT_EQ(0.0f, looping->GetPositionSeconds());
    EXPECT_NEAR(0.02f, looping->GetLengthSeconds(), 1e-6f);
    looping->Release();
    once->Release();
}

} // namespace
