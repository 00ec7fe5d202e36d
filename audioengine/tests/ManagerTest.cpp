/*
 * Tests the manager together with its output device, file loading and looping voices. The fixture
 * puts in a null output and a clock moved by hand, so buffers come free when the test says so and
 * not with real time. A caller-pumped manager mixes only inside its update, which makes frame
 * positions and buffer counts exact. Some tests skip the manager and drive a device or a mixer
 * directly.
 */
#include "audioengine/tests/AudTestSupport.h"

#include "platform/xaudio2/XAudio2Output.h"
#include "testkit/TempDir.h"
#include "tools/audiofiles/OggFileWriter.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using audtest::EngineTest;

// A clock the test moves by hand.
class ManualClock : public XAudio2Clock
{
public:
    std::int64_t NowNanoseconds() override { return m_now.load(); }
    void Advance(std::int64_t ns) { m_now += ns; }

private:
    // Starts at one second; atomic so that another thread may read the time while the test
    // advances it.
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

class ManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Clock and output are replaced before a test opens any device, and the clock pointer is
        // cleared in TearDown while m_clock still exists.
        XAudio2SetClockForTests(&m_clock);
        XAudio2SetOutputOverride("null");
    }
    void TearDown() override
    {
        XAudio2SetOutputOverride("");
        XAudio2SetClockForTests(nullptr);
        EngineTest::TearDown();
    }
    ManualClock m_clock;
};

TEST_F(ManagerTest, CallerPumpedPolicyIsSilentUntilTheUpdate)
{
    AudManager* manager = AudManagerCreate(3, kAudPolicyCallerPumped, 4, 512);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(AudManagerGetDevice(manager), nullptr);
    // Without a mix thread, nothing is rendered unless the test calls the update.
    EXPECT_EQ(manager->mixThread, nullptr);
    // 10000 frames are far more than the 2048 that one update takes, so the voice cannot finish
    // during the test.
    AudSound* sound = audtest::CountingSound(10000, 2);
    AudHandle* handle = AudHandleCreate(AudManagerGetMixer(manager), sound, nullptr, nullptr, nullptr);
    AudHandlePlay(handle);
    // The status counter is compared as a difference, so it need not start at zero.
    const std::uint64_t before = XAudio2GetOutputStatus().buffersSubmitted;
    // Real time, not the manual clock: it gives any unexpected background mixing a chance to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(AudHandleTell(handle, 0), 0);
    EXPECT_EQ(AudDeviceGetFreeBuffers(AudManagerGetDevice(manager)), 4);
    AudManagerUpdate(manager);
    EXPECT_EQ(XAudio2GetOutputStatus().buffersSubmitted - before, 4u);
    // One update fills all four free buffers: 4 * 512 = 2048 frames.
    EXPECT_EQ(AudHandleTell(handle, 0), 2048);
    EXPECT_EQ(AudDeviceGetFreeBuffers(AudManagerGetDevice(manager)), 0);
    // One buffer's time (512 frames) later, one buffer is free again.
    m_clock.Advance(512 * 1'000'000'000ll / 44100 + 1000);
    // The step above is 11609977 ns, rounded down by the division, plus 1000 ns to be past the
    // buffer's end. The second buffer needs about as long again, so exactly one is free.
    EXPECT_EQ(AudDeviceGetFreeBuffers(AudManagerGetDevice(manager)), 1);
    AudHandleDestroy(handle);
    AudManagerDestroy(manager);
    AudSoundRelease(sound);
}

TEST_F(ManagerTest, DeviceQueueCountsAndReusesItsBuffers)
{
    const AudFormat format{44100, 16, 2};
    // Type 1 does not open, and neither do a mono or a 48000 Hz format; -1 and 3 open with 44100
    // Hz stereo.
    EXPECT_EQ(AudDeviceOpen(1, 4, 512, &format), nullptr);
    const AudFormat mono{44100, 16, 1};
    EXPECT_EQ(AudDeviceOpen(3, 4, 512, &mono), nullptr);
    const AudFormat other{48000, 16, 2};
    EXPECT_EQ(AudDeviceOpen(-1, 4, 512, &other), nullptr);
    // Filled in by hand and never opened, to reach the branches for types that cannot be opened:
    // closing type 2 gives 0, closing type 1 gives -1.
    AudDevice reserved{};
    reserved.type = 2;
    EXPECT_EQ(AudDeviceClose(&reserved), 0);
    reserved.type = 1;
    EXPECT_EQ(AudDeviceClose(&reserved), -1);
    EXPECT_EQ(AudDeviceGetFreeBuffers(&reserved), -1);
    AudDevice* device = AudDeviceOpen(-1, 4, 512, &format);
    ASSERT_NE(device, nullptr);
    // One buffer of 512 stereo frames.
    std::vector<std::int16_t> samples(1024, 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(AudDeviceQueue(device, samples.data()), 1);
    EXPECT_EQ(AudDeviceGetFreeBuffers(device), 0);
    // After four buffers the index has wrapped back to the first.
    EXPECT_EQ(device->nextBuffer, 0);
    // 12 ms is more than one buffer's 11.6 ms and less than two, so one buffer comes free.
    m_clock.Advance(12'000'000);
    EXPECT_EQ(AudDeviceGetFreeBuffers(device), 1);
    // Kept to show that queueing again copies into the same storage instead of allocating a new
    // buffer.
    std::uint8_t* first = device->buffers[0];
    EXPECT_EQ(AudDeviceQueue(device, samples.data()), 1);
    EXPECT_EQ(device->buffers[0], first);
    EXPECT_EQ(device->nextBuffer, 1);
    EXPECT_EQ(AudDeviceClose(device), 1);
}

TEST_F(ManagerTest, WithoutADeviceVoicesStillChangeStateAndAreCleanedUp)
{
    // The folder does not exist, so the output cannot open its file. The manager must still be
    // created, only without a device.
    XAudio2SetOutputOverride("wav:/nonexistent-folder/out.wav");
    AudManager* manager = AudManagerCreate(3, kAudPolicyCallerPumped, 4, 512);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AudManagerGetDevice(manager), nullptr);
    AudSound* sound = audtest::CountingSound(100);
    AudHandle* handle = AudHandleCreate(AudManagerGetMixer(manager), sound, nullptr, nullptr, nullptr);
    // Play, update and destroy have to work with no output, so callers need no special case for a
    // silent machine.
    EXPECT_EQ(AudHandlePlay(handle), 1);
    AudManagerUpdate(manager);
    AudHandleDestroy(handle);
    AudManagerDestroy(manager);
    AudSoundRelease(sound);
}

TEST_F(ManagerTest, LoadFileChoosesTheReaderByExtension)
{
    testkit::TempDir dir;
    const std::string ogg = audiofiles::OggVorbisBytes(audiofiles::SineClip(44100, 2, 3000, 440.0f, 0.3f));
    const auto oggPath = dir.WriteFile("tone.ogg", ogg).string();
    const auto wavPath =
        dir.WriteFile("tone.wav", audiofiles::WavBytes(audiofiles::PcmWav(22050, 1, 16, {1, 2, 3}))).string();
    // The capitals show that the extension is matched without regard to case.
    AudSound* sound = AudSoundLoadFile(oggPath.c_str(), "OGG");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(AudSoundGetFrames(sound), 3000);
    AudSoundRelease(sound);
    sound = AudSoundLoadFile(wavPath.c_str(), "wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(AudSoundGetFrames(sound), 3);
    AudSoundRelease(sound);
    // The extension alone decides: an unknown one fails even on a valid file, and Ogg bytes given
    // to the WAV reader are refused instead of being recognised by content.
    EXPECT_EQ(AudSoundLoadFile(oggPath.c_str(), "mp3"), nullptr);
    EXPECT_EQ(AudSoundLoadFile(oggPath.c_str(), "wav"), nullptr);
    EXPECT_EQ(AudSoundLoadFile((dir.Path() / "missing.ogg").string().c_str(), "ogg"), nullptr);
    AudMemory* block = AudMemoryLoadFile(oggPath.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(AudMemoryGetSize(block), static_cast<std::int32_t>(ogg.size()));
    const AudFormat format{44100, 16, 2};
    AudMixer* mixer = AudMixerCreate(&format, 512);
    AudSampleSource* loop = nullptr;
    AudHandle* handle = AudHandleCreateMemory(mixer, block, "ogg", nullptr, nullptr, &loop);
    ASSERT_NE(handle, nullptr);
    // When a loop place is passed, the handle plays the loop source itself, and the caller gets a
    // second reference to it.
    EXPECT_EQ(handle->source, loop);
    AudSampleSourceRelease(loop);
    EXPECT_EQ(AudHandleCreateMemory(mixer, block, "flac", nullptr, nullptr, nullptr), nullptr);
    // The handle still needs the encoded bytes, so it must hold them through its own source;
    // dropping this reference before the handle goes relies on that.
    AudMemoryRelease(block);
    AudHandleDestroy(handle);
    AudMixerDestroy(mixer);
}

TEST_F(ManagerTest, HandleWithALoopPlaceLoopsOverTheWholeSound)
{
    const AudFormat format{44100, 16, 2};
    AudMixer* mixer = AudMixerCreate(&format, 512);
    AudSound* sound = audtest::CountingSound(300);
    AudSampleSource* loop = nullptr;
    AudHandle* handle = AudHandleCreate(mixer, sound, nullptr, nullptr, &loop);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->source, loop);
    // One reference belongs to the handle and one to the caller.
    EXPECT_EQ(loop->refs, 2);
    AudHandlePlay(handle);
    std::vector<std::int16_t> out(1024);
    AudMixerMix(mixer, out.data());
    // The mono sound goes to both output channels, so frame i has its left sample at 2 * i. Frame
    // 299 is the sound's last, frame 300 starts again at 0, and frame 511 holds 511 - 300 = 211.
    EXPECT_EQ(out[2 * 299], 299);
    EXPECT_EQ(out[2 * 300], 0);
    EXPECT_EQ(out[2 * 511], 211);
    // 512 frames over a 300-frame sound pass its end once, and the voice goes on playing.
    EXPECT_EQ(AudLoopSourceGetCount(loop), 1);
    EXPECT_EQ(AudHandleIsFinished(handle), 0);
    AudSampleSourceRelease(loop);
    AudHandleDestroy(handle);
    AudMixerDestroy(mixer);
    AudSoundRelease(sound);
}

} // namespace
