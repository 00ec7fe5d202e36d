/*
 * Checks how the sound manipulator picks, loads, fades and hands over music. Tests write short
 * tone files, request a loop with ChangeLevelTrack or ChangeMenuTrack, and call the rig's Step to
 * turn the pending request into a voice; level music then stays stopped until StartLevelMusic. The
 * rig's Mix moves playback forward, while JumpTo skips close to the points where a loop ends.
 * Without a worker pool loads finish inside the request, so results can be checked after a known
 * number of steps.
 */
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundSource.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Sample frames per second, used to turn seconds into the frame positions that SetPosition takes.
constexpr int kRate = 44100;

class MusicTest : public ::testing::Test
{
protected:
    // Writes loop files of the given length (seconds) into the music folder.
    void WriteLoops(std::initializer_list<int> loops, float seconds)
    {
        for (int loop : loops)
        {
            // The table's name carries its own extension, which is swapped for .ogg. The tone
            // rises by 20 Hz per loop number, so loop 6 sounds at 220 Hz.
            String name = GetMusicLoopName(loop);
            name.RemoveExtension();
            rig.Write(std::string("Data/Music/") + name.c_str() + ".ogg",
                      testkit::ToneOgg(seconds, 100.0f + 20.0f * static_cast<float>(loop)));
        }
    }
    CMySound* LevelVoice() const { return m.m_LevelLayer.m_pVoice; }
    CMySound* MenuVoice() const { return m.m_MenuLayer.m_pVoice; }
    void JumpTo(CMySound* voice, float seconds) { voice->SetPosition(static_cast<int>(seconds * kRate)); }

    // Declared before the rig, so the manipulator is looked up before the rig is constructed. The
    // tests depend on this reference still naming the manipulator in use afterwards.
    CSoundManipulator& m = *GetSoundManipulator();
    testkit::CSoundTestRig rig;
};

TEST_F(MusicTest, LoopsFollowTheirRingsAndTheMenuAlternates)
{
    const struct
    {
        int kind;
        std::vector<int> loops;
    } cases[] = {
        // 7 is skipped: the eight-loop ring still points at it; likewise 3 for the other ring.
        {1, {6, 4, 10, 2, 11, 3, 6, 4}},
        {3, {9, 8, 10, 11, 12, 5, 7, 9}},
        {2, {9, 8, 10, 11, 12, 5, 7, 9}},
        {40, {6, 4, 10, 2, 11, 3, 6, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Each kind starts from a fresh rotation; otherwise its sequence would depend on the cases
        // before it. The lists run past one full round to show the wrap: kind 1 has six loops and
        // then returns to 6 and 4.
        m.m_Rotation.Reset();
        std::vector<int> got;
        for (std::size_t i = 0; i < c.loops.size(); ++i)
            got.push_back(m.ChooseNextTrack(c.kind));
        EXPECT_EQ(c.loops, got);
        EXPECT_EQ(c.kind, m.m_nLastLevelKind);
    }
    // A marker value: choosing menu music, kind 0, must leave the last level kind alone.
    m.m_nLastLevelKind = 5;
    std::vector<int> menu;
    // With no current loop the menu starts at 0, and after that 0 leads to 1 and 1 back to 0.
    for (int current : {kNoMusicLoop, 0, 1})
    {
        m.m_nCurrentMenuLoop = current;
        menu.push_back(m.ChooseNextTrack(0));
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0}), menu);
    EXPECT_EQ(5, m.m_nLastLevelKind);
}

TEST_F(MusicTest, ALayerDropsAtOnceAndRisesByItsRate)
{
    rig.Write("Data/Music/Tone.ogg", testkit::ToneOgg(1.0f, 200.0f));
    CMySoundSource source;
    ASSERT_EQ(1, source.Load("Data/Music/Tone.ogg"));
    CMusicLayer layer;
    CMySound* voice = CreateSoundForSource(&source, 1, 0, 0, 0);
    layer.SetVoice(voice);
    // The layer keeps its own reference, so the voice stays usable after the test gives up the one
    // from creation.
    voice->Release();
    // A fall reaches its target in one update whatever the rate, while a rise is limited. At rate
    // 8 one update gives 0.42 x 8 / 60 = 0.056; at rate 100 the same sum would be 0.7, so the
    // volume stops at the target of 0.42.
    const struct
    {
        float from;
        float target;
        float rate;
        float after;
    } cases[] = {{0.42f, 0.2f, 1.0f, 0.2f},
                 {0.0f, 0.42f, 8.0f, 0.056f},
                 {0.3f, 0.0f, 0.5f, 0.0f},
                 {0.0f, 0.42f, 100.0f, 0.42f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
        voice->SetVolume(c.from);
        layer.SetTarget(c.target, c.rate, 1.0f, 1.0f);
        layer.Update(1.0f);
        EXPECT_NEAR(c.after, voice->GetVolume(), 1e-6f);
    }
    // Pitch moves by its rate towards target x multiplier, never beyond the cap or below the floor.
    layer.SetTarget(0.42f, 1.0f, 4.0f, 60.0f);
    // Target 4 times multiplier 2 asks for 8, which ends at the cap. The target of 0 below ends at
    // kMusicAudible, not at zero.
    layer.Update(2.0f);
    EXPECT_FLOAT_EQ(kMusicPitchCap, voice->GetPitch());
    layer.SetTarget(0.42f, 1.0f, 0.0f, 60.0f);
    layer.Update(1.0f);
    EXPECT_FLOAT_EQ(kMusicAudible, voice->GetPitch());
    // The music targets are the music's share of the mix, clamped.
    m.SetMenuMusicTarget(3.0f, 1.0f, 1.0f, 1.0f);
    // The share is 0.42: 3.0 x 0.42 = 1.26 is cut to 1, 0.5 x 0.42 gives 0.21, and a negative
    // request becomes 0.
    EXPECT_EQ(1.0f, m.m_MenuLayer.m_fTargetVolume);
    m.SetLevelMusicTarget(0.5f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(0.21f, m.m_LevelLayer.m_fTargetVolume);
    m.SetLevelMusicTarget(-1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, m.m_LevelLayer.m_fTargetVolume);
}

TEST_F(MusicTest, LevelMusicWaitsForItsCueAndTheMenuStartsAtOnce)
{
    WriteLoops({0, 4}, 1.0f);
    m.ChangeMenuTrack(0);
    m.ChangeLevelTrack(4);
    EXPECT_EQ(0, m.GetPendingLoadCount()); // no worker pool: loaded at once
    rig.Step();
    ASSERT_NE(nullptr, LevelVoice());
    ASSERT_NE(nullptr, MenuVoice());
    EXPECT_EQ(4, m.m_nCurrentLevelLoop);
    // The level voice exists but is held and stopped, while the menu voice is already running. A
    // further step must not release it; only the cue does.
    EXPECT_EQ(1, m.IsLevelMusicHeld());
    EXPECT_EQ(1, LevelVoice()->IsStopped());
    EXPECT_EQ(0, MenuVoice()->IsStopped());
    EXPECT_EQ(1, m.IsMenuMusicOn());
    EXPECT_EQ(1, rig.LogCount("LEVEL_MUSIC - Starting 4"));
    EXPECT_EQ(1, rig.LogCount("CSoundManipulator::ChangeLevelTrack: Set level music to 4"));
    rig.Step();
    EXPECT_EQ(1, LevelVoice()->IsStopped());
    m.StartLevelMusic();
    EXPECT_EQ(0, m.IsLevelMusicHeld());
    EXPECT_EQ(0, LevelVoice()->IsStopped());
    rig.Step();
    // The fade begins with the step after the cue, and its first rise from silence is 0.42 x 8 /
    // 60.
    EXPECT_NEAR(0.056f, LevelVoice()->GetVolume(), 1e-6f);
}

TEST_F(MusicTest, ALevelLoopPlaysOnceThenTheMenuMusicTakesOver)
{
    WriteLoops({0, 1}, 3.0f);
    WriteLoops({6}, 1.0f);
    m.ChangeMenuTrack(0);
    m.ChangeLevelTrack(6);
    rig.Step();
    m.StartLevelMusic();
    CMySound* level = LevelVoice();
    ASSERT_NE(nullptr, level);
    // The layer lets go of its voice when the loop ends, so the test holds a reference to read the
    // position and the stopped state afterwards.
    level->AddRef();
    float before = 0.0f;
    float at = 0.0f;
    // Keeps the positions seen by the last two steps, so the hand-over can be placed between them:
    // after 0.75 s, a quarter of a second before the end of the 1-second loop. The limit of 200
    // rounds only guards against a loop that never ends.
    for (int i = 0; i < 200 && LevelVoice(); ++i)
    {
        before = at;
        rig.Mix(1);
        at = level->GetPositionSeconds();
        rig.Step();
    }
    EXPECT_EQ(nullptr, LevelVoice());
    EXPECT_LE(before, 0.75f);
    EXPECT_GT(at, 0.75f);
    EXPECT_EQ(1, level->IsStopped());
    level->Release();
    // Loop 0 was the current menu loop, so the hand-over asks for 1. It is only pending here and
    // becomes current on the next step.
    EXPECT_EQ(1, m.m_nPendingMenuLoop);
    EXPECT_FLOAT_EQ(0.42f, m.m_MenuLayer.m_fTargetVolume);
    EXPECT_EQ(0.0f, m.m_LevelLayer.m_fTargetVolume);
    rig.Step();
    EXPECT_EQ(1, m.m_nCurrentMenuLoop);
}

TEST_F(MusicTest, ContinuousMusicChangesLoopAfterTwoPasses)
{
    WriteLoops({6, 4}, 5.0f);
    m.m_bContinuousMusic = 1;
    // Going through ChooseNextTrack, not passing 6 directly, moves the rotation on and records the
    // level kind, so the later automatic change gets 4.
    m.ChangeLevelTrack(m.ChooseNextTrack(1));
    rig.Step();
    m.StartLevelMusic();
    rig.Step();
    CMySound* first = LevelVoice();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(6, m.m_nCurrentLevelLoop);
    EXPECT_EQ(1, m.m_nLevelPassCount);
    // Near the end of the first pass nothing changes.
    JumpTo(first, 4.5f);
    rig.Step();
    JumpTo(first, 4.9f);
    rig.Step();
    EXPECT_EQ(first, LevelVoice());
    // Round again: the second pass is counted, and its end hands over.
    while (first->GetPositionSeconds() > 2.0f)
        rig.Mix(1);
    // This step finds the position back near the start after the previous one saw 4.9 s, and
    // counts a new pass.
    rig.Step();
    EXPECT_EQ(2, m.m_nLevelPassCount);
    JumpTo(first, 4.5f);
    rig.Step();
    EXPECT_EQ(first, LevelVoice());
    // The hand-over point lies between 4.5 and 4.8 s of the 5-second loop. The same stretch of the
    // first pass changed nothing, so the pass count decides as well.
    JumpTo(first, 4.8f);
    rig.Step();
    EXPECT_EQ(4, m.m_nPendingLevelLoop);
    EXPECT_EQ(1, m.m_bRestartMusic);
    EXPECT_EQ(0.0f, m.m_LevelLayer.m_fTargetVolume);
    rig.Step();
    ASSERT_NE(first, LevelVoice());
    EXPECT_EQ(4, m.m_nCurrentLevelLoop);
    // A restart in continuous mode needs no new cue: the next loop plays at once, unlike the first
    // one.
    EXPECT_EQ(0, m.IsLevelMusicHeld());
    EXPECT_EQ(0, LevelVoice()->IsStopped());
    EXPECT_EQ(1, rig.LogCount("LEVEL_MUSIC - Restart 4"));
}

TEST_F(MusicTest, UnusedLoopsAreUnloadedButTheMenuLoopsStay)
{
    WriteLoops({0, 1, 4, 5}, 1.0f);
    for (int loop : {0, 1, 4, 5})
        rig.Bank().LoadMusicTrack(loop);
    m.ChangeMenuTrack(1);
    m.ChangeLevelTrack(4);
    rig.Step();
    for (int loop : {0, 1, 4})
        EXPECT_NE(nullptr, rig.Bank().GetSource(loop)) << loop;
    // Loop 5 is neither a menu loop nor the new level loop, so the change unloads it. Loop 0 stays
    // although menu loop 1 was requested.
    EXPECT_EQ(nullptr, rig.Bank().GetSource(5));
}

TEST_F(MusicTest, AMissingLoopKeepsTheMusicWaitingAndUnloadsNothing)
{
    WriteLoops({2, 5}, 1.0f);
    m.ChangeLevelTrack(2);
    rig.Step();
    CMySound* playing = LevelVoice();
    // Loop 5 is loaded but unused, so it shows whether unloading ran: it must survive while the
    // change to 11 is stuck and go once 11 starts.
    rig.Bank().LoadMusicTrack(5);
    m.ChangeLevelTrack(11);
    for (int i = 0; i < 3; ++i)
        rig.Step();
    EXPECT_EQ(11, m.m_nPendingLevelLoop);
    EXPECT_EQ(2, m.m_nCurrentLevelLoop);
    EXPECT_EQ(playing, LevelVoice());
    EXPECT_NE(nullptr, rig.Bank().GetSource(5));
    // Asking again queues a new load, which now finds the file.
    WriteLoops({11}, 1.0f);
    m.ChangeLevelTrack(11);
    rig.Step();
    EXPECT_EQ(11, m.m_nCurrentLevelLoop);
    EXPECT_EQ(nullptr, rig.Bank().GetSource(5));
}

TEST_F(MusicTest, TheBeatClockCountsBeatsFromTheLevelVoice)
{
    WriteLoops({3}, 4.0f);
    // Without a level voice the clock reads zero.
    EXPECT_EQ(0.0f, GetMusicBeatPosition(0));
    m.ChangeLevelTrack(3);
    rig.Step();
    rig.link.fTempo = 140.0f;
    rig.link.fBeatOffset = 8.0f;
    JumpTo(LevelVoice(), 3.0f);
    // 140 beats per minute counts half beats: (3.0 x 1.1666666 + 8) / 4.
    EXPECT_NEAR(2.875f, GetMusicBeatPosition(2), 1e-5f);
    // At 120 the beats are not halved: 3.0 s x 2 per second = 6. Argument 0 leaves the count
    // undivided, where argument 2 above divided it by 4.
    rig.link.fTempo = 120.0f;
    rig.link.fBeatOffset = 0.0f;
    EXPECT_NEAR(6.0f, GetMusicBeatPosition(0), 1e-5f);
    // Positions are cut to whole milliseconds.
    LevelVoice()->SetPosition(44100 + 44);
    // 44144 frames are about 1.000998 s, cut to 1.000 s, which gives 2.0 beats. Uncut it would be
    // about 2.002, well outside the tolerance.
    EXPECT_NEAR(2.0f, GetMusicBeatPosition(0), 1e-6f);
}

TEST_F(MusicTest, AVoiceWithoutSoundHasNoBeatAndNeverEndsALoop)
{
    CMySoundSource silent;
    CMySound* voice = CreateSoundForSource(&silent, 1, 0, 0, 0);
    // Both layers share one soundless voice, so a single step shows how each of them treats a
    // voice that reports itself finished.
    m.m_LevelLayer.SetVoice(voice);
    m.m_MenuLayer.SetVoice(voice);
    voice->Release();
    EXPECT_EQ(0.0f, GetMusicBeatPosition(0));
    EXPECT_EQ(0.0f, GetMusicBeatPosition(-3));
    rig.Step();
    // A finished menu voice asks for the next menu loop; nothing else moves.
    EXPECT_EQ(0, m.m_nPendingMenuLoop);
    EXPECT_EQ(voice, LevelVoice());
}

} // namespace
