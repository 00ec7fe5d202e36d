/*
 * Runs the sound code with a second thread or a worker pool active, where the other audio tests
 * stay on one thread. The first test loads the effect slots on a loader thread while the main
 * thread plays, mixes and steps, then checks what each slot holds. The second has pool workers
 * load a music loop, and checks that track changes asked for meanwhile are dropped and that the
 * voice starts only on a step after the load has ended.
 */
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "testkit/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

// The worker pool for one test.
class PoolScope
{
public:
    PoolScope() { GetThreadWorkManager().Initialize(16); }
    ~PoolScope() { GetThreadWorkManager().Shutdown(); }
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;
};

TEST(AudioThreads, EffectsLoadOnAThreadWhileTheMainThreadPlays)
{
    testkit::CSoundTestRig rig;
    const std::string tone = testkit::ToneOgg(0.05f, 440.0f);
    // Only plain, unnumbered names get a file, so numbered slots must still be empty at the end.
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        const TSoundTableRow& row = GetSoundTableRow(slot);
        if (!row.pszName || row.bNumbered)
            continue;
        std::string path = std::string("Data/Sounds/") + row.pszName;
        path.replace(path.size() - 4, 4, ".ogg");
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        rig.Write(path, tone);
    }
    rig.Bank().LoadStartupSounds();
    std::atomic<bool> done{false};
    // The lambda captures the rig and the flag by reference, so the thread has to be joined before
    // either leaves scope.
    std::thread loader(
        [&]
        {
            rig.Bank().LoadSoundEffects();
            done.store(true);
        });
    int played = 0;
    int slot = 0;
    // The main thread keeps playing every slot, loaded or not, while the loader fills them.
    while (!done.load())
    {
        CMySound* voice = nullptr;
        PlaySound(slot, 0.3f, 1.0f, 0.0f, &voice, 0, -1);
        // Slots not yet loaded give no voice, which is expected here; a voice that does come back
        // carries a reference to release.
        if (voice)
        {
            ++played;
            voice->Release();
        }
        slot = (slot + 1) % kEffectSlotCount;
        rig.Mix(1);
        rig.Step();
    }
    loader.join();
    EXPECT_GT(played, 0);
    for (int s = 0; s < kEffectSlotCount; ++s)
    {
        const TSoundTableRow& row = GetSoundTableRow(s);
        EXPECT_EQ(row.pszName && !row.bNumbered ? 1 : 0, rig.Bank().GetEffectSlot(s).GetVariantCount()) << s;
    }
}

TEST(AudioThreads, MusicLoadsOnTheWorkersAndChangesWaitForThem)
{
    // Declared before the rig, so the pool is shut down only after the rig has been destroyed.
    PoolScope pool;
    testkit::CSoundTestRig rig;
    rig.Write("Data/Music/Shiny.ogg", testkit::ToneOgg(2.0f, 200.0f));
    rig.Write("Data/Music/Fiesta.ogg", testkit::ToneOgg(2.0f, 300.0f));
    CSoundManipulator& m = *GetSoundManipulator();
    m.ChangeLevelTrack(6);
    ASSERT_EQ(1, m.GetPendingLoadCount());
    // Dropped, not queued, while the load runs.
    m.ChangeLevelTrack(11);
    m.ChangeMenuTrack(0);
    EXPECT_EQ(6, m.m_nPendingLevelLoop);
    EXPECT_EQ(kNoMusicLoop, m.m_nPendingMenuLoop);
    // Bounded wait: at most 2000 steps with a millisecond's sleep after each, so a stuck load
    // fails the assertion below instead of hanging.
    for (int i = 0; i < 2000 && m.GetPendingLoadCount() > 0; ++i)
    {
        rig.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(0, m.GetPendingLoadCount());
    // The end of the load does not start the music by itself; it takes one more step.
    EXPECT_EQ(nullptr, m.m_LevelLayer.m_pVoice);
    rig.Step();
    ASSERT_NE(nullptr, m.m_LevelLayer.m_pVoice);
    EXPECT_EQ(6, m.m_nCurrentLevelLoop);
    EXPECT_NE(nullptr, rig.Bank().GetSource(6));
    EXPECT_EQ(nullptr, rig.Bank().GetSource(11));
}

} // namespace
