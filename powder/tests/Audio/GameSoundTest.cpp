/*
 * Checks the links between the game and its sound engine: scene sounds, the audio interface used
 * by the game manager, and the time, tempo and window state the engine reads back. The fixture
 * loads one effect into slot 51, installs the game's sound hooks and publishes its manager through
 * gGlobalGameManager. Calls go in through free functions or the manager, and results are read from
 * the shared sound manipulator. Both the hooks and the global pointer are taken away again after
 * each test.
 */
#include "powder/Audio/GameSound.h"
#include "coreengine/Audio/EffectsVolume.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameAudio.h"
#include "powder/App/GameManager.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class GameSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.Write("Data/Sounds/Stunts/ingame_stunt_split.ogg", testkit::ToneOgg(1.0f, 440.0f));
        // The file has to be written before the slot is loaded from it.
        rig.Bank().LoadEffectSlot(51, 0, 0);
        InstallGameSound();
        gGlobalGameManager = &manager;
    }
    void TearDown() override
    {
        // The global pointer is cleared while the manager still exists, so nothing can reach it
        // through the global once the fixture is destroyed.
        gGlobalGameManager = nullptr;
        RemoveGameSound();
    }

    testkit::CSoundTestRig rig;
    CGameManager manager;
    // Bound once while the fixture is built, before the hooks are installed. The level music test
    // still reads it after ResetSoundManipulator, so a reset has to keep the same object.
    CSoundManipulator& m = *GetSoundManipulator();
};

TEST_F(GameSoundTest, TheLevelWorldPlaysAtTheEffectsVolume)
{
    ASSERT_NE(nullptr, GetSceneSoundPlayer());
    PlaySceneSound(51, 0.5f, 1.0f);
    EXPECT_EQ(1, m.GetTrackedCount());
    // Unlike the sound played above, this voice is held by the caller, who can change it and must
    // release it.
    CMySound* voice = HoldSceneSound(51, 0.5f, 1.2f);
    ASSERT_NE(nullptr, voice);
    EXPECT_FLOAT_EQ(gEffectsVolume * 0.5f, voice->GetVolume());
    // The voice itself carries the effects volume times 0.5, while GetVoiceVolume gives back the
    // plain 0.5 the caller set, so callers need not know the global volume.
    EXPECT_FLOAT_EQ(0.5f, GetVoiceVolume(voice));
    EXPECT_FLOAT_EQ(1.2f, voice->GetPitch());
    SetVoiceVolume(voice, 0.25f);
    EXPECT_FLOAT_EQ(gEffectsVolume * 0.25f, voice->GetVolume());
    SetVoicePan(voice, -0.5f);
    EXPECT_FLOAT_EQ(-0.5f, voice->GetPan());
    EXPECT_FALSE(IsVoiceFinished(voice));
    StopAndReleaseVoice(voice);
    // The call also clears the caller's pointer, so a released voice cannot be used again through
    // it.
    EXPECT_EQ(nullptr, voice);
    EXPECT_EQ(nullptr, HoldSceneSound(5, 1.0f, 1.0f));
}

TEST_F(GameSoundTest, TheGameManagersSeamReachesTheMusicAndTheCrowd)
{
    IGameAudio* audio = GetGameAudio();
    ASSERT_NE(nullptr, audio);
    EXPECT_EQ(0, audio->IsMenuMusicOn());
    rig.Write("Data/Music/Adventures_in_wonderland_A.ogg", testkit::ToneOgg(1.0f, 200.0f));
    audio->ChangeMenuTrack(audio->ChooseNextTrack(0));
    EXPECT_EQ(1, audio->IsMenuMusicOn());
    audio->SetMenuMusicTarget(1.0f, 100.0f, 1.0f, 10.0f);
    audio->SetMusicSpeed(1.5f);
    audio->SetInPlay(1);
    audio->SetWindowVolume(0.0f);
    EXPECT_EQ(1.5f, m.m_fMusicPitchMultiplier);
    EXPECT_EQ(1, m.m_bContinuousMusic);
    EXPECT_EQ(0.0f, m.m_fWindowActiveFactor);
    // The window factor goes back to 1 before the update, or the menu layer's volume would be
    // checked with the window still muted.
    audio->SetWindowVolume(1.0f);
    audio->Update();
    ASSERT_NE(nullptr, m.m_MenuLayer.m_pVoice);
    // The first update creates the menu voice; its volume is read after a second one.
    audio->Update();
    EXPECT_FLOAT_EQ(0.42f, m.m_MenuLayer.m_pVoice->GetVolume());
    audio->SetEngineVolumes(0.5f, 0.7f);
    EXPECT_EQ(0.5f, GetEngineMusicVolume());
    EXPECT_EQ(0.7f, GetEngineEffectVolume());
    // Full engine volumes are restored before the next sound, because the getters read engine-wide
    // values and not ones kept by this object.
    audio->SetEngineVolumes(1.0f, 1.0f);
    audio->PlaySound(51, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(1, m.GetTrackedCount());
    audio->ReleaseSounds();
    EXPECT_EQ(0, m.GetTrackedCount());
    EXPECT_EQ(nullptr, m.m_MenuLayer.m_pVoice);
    // The caller owns the crowd it is given, so the test holds it in a unique_ptr.
    std::unique_ptr<ICrowdSoundManager> crowd(audio->CreateCrowd());
    EXPECT_NE(nullptr, crowd);
}

TEST_F(GameSoundTest, LevelMusicTakesTheTempoOfTheLoopItChooses)
{
    const struct
    {
        int mode;
        int picks;
        int loop;
        float tempo;
        float offset;
    } cases[] = {
        // The seven-loop ring gives 6, then 4.
        {GAME_MODE_FREESTYLE, 2, 4, 141.0f, 30.0f},
        {GAME_MODE_COMBO_RUSH, 1, 6, 141.0f, 26.0f},
        // Training and Master Shots use the eight-loop ring: 9, then 8.
        {GAME_MODE_MASTER_SHOTS, 1, 9, 111.0f, 0.0f},
        {GAME_MODE_TRAINING, 2, 8, 110.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.loop);
        // The loop ring keeps its place between picks, so each case starts from a reset one;
        // otherwise the expected loop would depend on the cases before it.
        testkit::ResetSoundManipulator();
        // A bare scene: without a global game manager it reads no files.
        gGlobalGameManager = nullptr;
        CGameScene scene;
        gGlobalGameManager = &manager;
        manager.m_pScene = &scene;
        scene.m_nGameMode = c.mode;
        for (int i = 0; i < c.picks; ++i)
            manager.PlayLevelMusic(-1);
        // The scene is a local of this loop, so the manager has to let go of it before the scene
        // is destroyed.
        manager.m_pScene = nullptr;
        EXPECT_EQ(c.loop, m.m_nPendingLevelLoop);
        EXPECT_EQ(c.tempo, manager.m_fMusicTempo);
        EXPECT_EQ(c.offset, manager.m_fMusicBeatOffset);
        // For example, 141 beats per minute are 2.35 per second and 111 are 1.85.
        EXPECT_FLOAT_EQ(c.tempo / 60.0f, manager.m_fMusicBeatsPerSecond);
        // The beat clock reads the game manager's tempo.
        EXPECT_EQ(c.tempo, GetSoundGameLink().GetMusicTempo());
        EXPECT_EQ(c.offset, GetSoundGameLink().GetMusicBeatOffset());
    }
    EXPECT_FLOAT_EQ(2.35f, 141.0f * kBeatsPerSecondPerTempo);
    // An explicit loop keeps the tempo; one above 12 does nothing.
    manager.PlayLevelMusic(5);
    EXPECT_EQ(5, m.m_nPendingLevelLoop);
    // 110 is still the tempo of the last case, training with loop 8.
    EXPECT_EQ(110.0f, manager.m_fMusicTempo);
    manager.PlayLevelMusic(13);
    EXPECT_EQ(5, m.m_nPendingLevelLoop);
    manager.PlayMenuMusic(-1);
    EXPECT_EQ(0, m.m_nPendingMenuLoop);
    manager.PlayMenuMusic(1);
    EXPECT_EQ(1, m.m_nPendingMenuLoop);
}

TEST_F(GameSoundTest, TheRunningTimeAndWindowComeFromTheGameManager)
{
    manager.m_fTotalTime = 12.5f;
    manager.m_bWindowActive = 0;
    EXPECT_EQ(12.5f, GetSoundGameLink().GetRunningTime());
    EXPECT_EQ(0, GetSoundGameLink().IsWindowActive());
    // The link looks at the global pointer on each call, so it must cope without a manager: the
    // time falls to 0 and the tempo to its default.
    gGlobalGameManager = nullptr;
    EXPECT_EQ(0.0f, GetSoundGameLink().GetRunningTime());
    EXPECT_EQ(kDefaultMusicTempo, GetSoundGameLink().GetMusicTempo());
}

} // namespace
