// The engine with its own mix and stream threads running: run under ThreadSanitizer (label threads).

#include "audioengine/tests/AudTestSupport.h"

#include "platform/xaudio2/XAudio2Output.h"
#include "testkit/TempDir.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Time moves only when a test calls Advance, so how much sound the output plays is up to the test
// and not to the speed of the machine.
class ManualClock : public XAudio2Clock
{
public:
    std::int64_t NowNanoseconds() override { return m_now.load(); }
    void Advance(std::int64_t ns) { m_now += ns; }

private:
    // Atomic because the test's thread advances it while the engine's threads may be reading it.
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

// Runs a real manager with its threads on the null output and the manual clock. Both overrides
// have to be in place before the manager is created, and are taken back only after it is
// destroyed.
class ThreadedEngineTest : public audtest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        XAudio2SetClockForTests(&m_clock);
        XAudio2SetOutputOverride("null");
        m_manager = AudManagerCreate(3, kAudPolicyThreads, 4, 512);
        ASSERT_NE(m_manager, nullptr);
        ASSERT_NE(AudManagerGetDevice(m_manager), nullptr);
    }
    void TearDown() override
    {
        // Goes first because the threads can use the clock and the output until the manager has
        // ended them.
        AudManagerDestroy(m_manager);
        XAudio2SetOutputOverride("");
        XAudio2SetClockForTests(nullptr);
        EngineTest::TearDown();
    }
    // Lets the output play `ms` milliseconds of sound while the threads run for a little longer.
    void PlayFor(int ms)
    {
        for (int i = 0; i < ms; ++i)
        {
            // Each lap plays 1 ms of sound but sleeps for 2 ms of real time, which gives the
            // threads about twice the time they need to keep up.
            m_clock.Advance(1'000'000);
            std::this_thread::sleep_for(2ms);
            AudManagerUpdate(m_manager);
        }
    }
    AudMixer* Mixer() { return AudManagerGetMixer(m_manager); }

    ManualClock m_clock;
    AudManager* m_manager = nullptr;
};

TEST_F(ThreadedEngineTest, MixThreadKeepsTheOutputFed)
{
    AudSound* sound = audtest::CountingSound(44100, 2);
    AudSampleSource* loop = nullptr;
    // The last argument hands back a sample source that the test owns and has to release itself.
    // One second of sound outlasts the 300 ms played.
    AudHandle* handle = AudHandleCreate(Mixer(), sound, nullptr, nullptr, &loop);
    AudHandlePlay(handle);
    // The counters may already hold earlier activity, so only the differences between two
    // snapshots are checked.
    const XAudio2OutputStatus before = XAudio2GetOutputStatus();
    PlayFor(300);
    const XAudio2OutputStatus after = XAudio2GetOutputStatus();
    // 300 ms of output is about 26 buffers of 512 frames, plus the 4 queued ahead.
    EXPECT_GE(after.buffersSubmitted - before.buffersSubmitted, 25u);
    // 26 played plus 4 queued makes 30; the bound leaves one buffer of slack.
    EXPECT_LE(after.buffersSubmitted - before.buffersSubmitted, 31u);
    EXPECT_EQ(after.underruns, before.underruns);
    AudSampleSourceRelease(loop);
    AudHandleDestroy(handle);
    AudSoundRelease(sound);
}

// Handles come and go on the main thread while the mix thread mixes them: a destroyed handle is freed
// only after the mixer has dropped it (AddressSanitizer and ThreadSanitizer watch the rest).
TEST_F(ThreadedEngineTest, HandlesComeAndGoWhileMixing)
{
    // 3000 frames at 22050 Hz last about 136 ms at pitch 1, and the test advances the clock by 1.2
    // s, so handles can also run out by themselves while others are being stopped or destroyed.
    AudSound* sound = audtest::CountingSound(3000, 1, 22050);
    std::mt19937 random(7);
    std::vector<AudHandle*> live;
    for (int step = 0; step < 400; ++step)
    {
        // Caps the number of voices, and also makes sure live is not empty below, where the modulo
        // by its size needs at least one handle.
        if (live.size() < 40)
        {
            AudHandle* handle = AudHandleCreate(Mixer(), sound, nullptr, nullptr, nullptr);
            ASSERT_NE(handle, nullptr);
            AudHandleSetParam(handle, kAudParamPitch, 0.5f + static_cast<float>(random() % 100) / 50.0f);
            AudHandlePlay(handle);
            live.push_back(handle);
        }
        AudHandle* some = live[random() % live.size()];
        AudHandleSetParam(some, kAudParamPan, static_cast<float>(random() % 200) / 100.0f - 1.0f);
        if (random() % 3 == 0)
            AudHandleStop(some);
        if (random() % 4 == 0)
        {
            const std::size_t at = random() % live.size();
            AudHandleDestroy(live[at]);
            // Taken out of the list at once, since a later step could otherwise pick the destroyed
            // handle again.
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
        m_clock.Advance(3'000'000);
        // Sleeping only on every tenth step lets the calls in between crowd against the mix
        // thread.
        if (step % 10 == 0)
            std::this_thread::sleep_for(1ms);
        AudManagerUpdate(m_manager);
    }
    for (AudHandle* handle : live)
        AudHandleDestroy(handle);
    // Gives the mix thread time to drop the handles destroyed just above, after which its dispatch
    // list must be empty.
    PlayFor(60);
    EXPECT_TRUE(AudListIsEmpty(&Mixer()->dispatchHead));
    AudSoundRelease(sound);
}

// Counts calls instead of setting a flag, so a second notification for the same handle would be
// noticed. The counter is atomic, so it can be raised on one thread and polled on another.
struct Finished
{
    std::atomic<int> calls{0};
    static void Callback(AudHandle*, void* context) { ++static_cast<Finished*>(context)->calls; }
};

TEST_F(ThreadedEngineTest, BufferedFilePlaysToItsEndOnTheStreamThread)
{
    // Declared first and so destroyed last: the file has to stay in place while the handle streams
    // from it.
    testkit::TempDir dir;
    std::vector<std::int32_t> samples;
    for (int i = 0; i < 20000; ++i)
        samples.push_back(static_cast<std::int16_t>(i));
    const auto path =
        dir.WriteFile("long.wav", audiofiles::WavBytes(audiofiles::PcmWav(44100, 1, 16, samples)));
    Finished finished;
    AudHandle* handle =
        AudHandleCreateBufferedFile(Mixer(), AudManagerGetStreamManager(m_manager), path.string().c_str(),
                                    "wav", Finished::Callback, &finished, nullptr);
    ASSERT_NE(handle, nullptr);
    AudHandlePlay(handle);
    // 20000 frames at 44100 Hz last about 454 ms. The loop allows up to 400 * 5 ms = 2 s on the
    // manual clock and leaves as soon as the callback has run.
    for (int i = 0; i < 400 && finished.calls.load() == 0; ++i)
        PlayFor(5);
    EXPECT_EQ(finished.calls.load(), 1);
    EXPECT_EQ(AudHandleTell(handle, 1), 20000);
    AudHandleDestroy(handle);
}

// Stands outside the fixture and so calls AudInitialize and AudShutdown itself, because creating
// and destroying the manager is the very thing under test.
TEST(ThreadedEngineLifetime, DestroyReturnsAfterBothThreadsEnded)
{
    AudInitialize(nullptr);
    XAudio2SetOutputOverride("null");
    for (int i = 0; i < 5; ++i)
    {
        AudManager* manager = AudManagerCreate(3, kAudPolicyThreads, 4, 512);
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->mixThread, nullptr);
        ASSERT_NE(manager->streamThread, nullptr);
        // Waits of 0, 7, 14, 21 and 28 ms make the stop reach the threads at different points of
        // their work, starting with right after their creation.
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 7));
        const auto start = std::chrono::steady_clock::now();
        // Both threads touch the manager until they see the stop flag: a destroy that returned early
        // would let them use freed memory.
        AudManagerDestroy(manager);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    XAudio2SetOutputOverride("");
    AudShutdown();
}

} // namespace
