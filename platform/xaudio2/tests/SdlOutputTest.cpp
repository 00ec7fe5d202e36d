// The SDL output on SDL's own test drivers: "dummy" (a device that plays in real time into nothing)
// and "disk" (a device that writes what it plays to a file).

#include "platform/xaudio2/tests/XAudio2TestSupport.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{

using namespace xaudio2test;
using namespace std::chrono_literals;

// Polls every 5 ms. The last check after the deadline catches a condition that came true during
// the final sleep.
template <typename Condition> bool WaitFor(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(SdlOutput, DummyDevicePlaysTheQueueOut)
{
    // SDL reads the driver name when its audio subsystem starts, so it must be set before the
    // voices open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    OpenVoices voices("sdl");
    ASSERT_TRUE(voices.Ok());
    EXPECT_EQ(XAudio2GetOutputStatus().kind, "sdl");
    EXPECT_TRUE(XAudio2GetOutputStatus().deviceOpen);
    // 1024 samples are 512 stereo frames, about 11.6 ms; four buffers last about 46 ms, far below
    // the 2 s limit.
    const std::vector<std::int16_t> buffer(1024, 100);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(voices.Submit(buffer), S_OK);
    // Not exactly four, because the device plays in real time and may already have taken some.
    EXPECT_GE(voices.Queued(), 1u);
    EXPECT_TRUE(WaitFor([&] { return voices.Queued() == 0; }, 2000ms));
}

TEST(SdlOutput, DiskDeviceWritesWhatWasQueued)
{
    testkit::TempDir dir;
    const std::string file = (dir.Path() / "sdl-disk.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // Shortens the driver's wait between blocks to 1 ms, so the file is written faster than real
    // time.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<std::int16_t> buffer(1024);
    // Runs from -9000 to 22713 without repeating a value, so it fits 16 bits and can match at one
    // place only.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::int16_t>(i * 31 - 9000);
    {
        OpenVoices voices("sdl");
        ASSERT_TRUE(voices.Ok());
        ASSERT_TRUE(XAudio2GetOutputStatus().deviceOpen);
        ASSERT_EQ(voices.Submit(buffer), S_OK);
        EXPECT_TRUE(WaitFor([&] { return voices.Queued() == 0; }, 2000ms));
        // An empty queue means the device has taken the bytes, not that they are in the file yet;
        // the pause lets the last block get there before the device closes.
        std::this_thread::sleep_for(50ms);
    }
    const std::string written = testkit::ReadWholeFile(file);
    const std::string expected(reinterpret_cast<const char*>(buffer.data()), buffer.size() * 2);
    // A search, not a comparison, because the device also writes silence around the samples.
    EXPECT_NE(written.find(expected), std::string::npos)
        << "the queued samples appear in the file as they were";
}

TEST(SdlOutput, RemovedDeviceDrainsInSilenceAndComesBack)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    OpenVoices voices("sdl");
    ASSERT_TRUE(voices.Ok());
    // The counters are not assumed to start at zero, so the checks below compare with this
    // snapshot.
    const XAudio2OutputStatus before = XAudio2GetOutputStatus();
    const std::vector<std::int16_t> buffer(1024, 5);
    voices.Submit(buffer);
    XAudio2InjectDeviceRemoval();
    // The removal takes effect only when the sink next checks its device, which this query brings
    // about.
    voices.Queued();
    EXPECT_FALSE(XAudio2GetOutputStatus().deviceOpen);
    EXPECT_EQ(XAudio2GetOutputStatus().deviceLosses, before.deviceLosses + 1);
    // While lost, buffers are still taken and played out on the clock.
    EXPECT_EQ(voices.Submit(buffer), S_OK);
    const auto lost = std::chrono::steady_clock::now();
    // The first try is due 250 ms after the loss, and the polling itself triggers it, so 1 s
    // leaves ample room.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            voices.Queued();
            return XAudio2GetOutputStatus().deviceOpen;
        },
        1000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - lost, 1000ms);
    EXPECT_EQ(XAudio2GetOutputStatus().deviceReopens, before.deviceReopens + 1);
    EXPECT_EQ(voices.Submit(buffer), S_OK);
}

TEST(SdlOutput, NoDeviceAtAllPlaysIntoSilence)
{
    // With an unknown driver the subsystem itself fails to start, so TryOpen gives up before it
    // asks for a device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    OpenVoices voices("sdl");
    ASSERT_TRUE(voices.Ok()) << "the output opens; it drains in silence";
    EXPECT_FALSE(XAudio2GetOutputStatus().deviceOpen);
    const std::vector<std::int16_t> buffer(1024, 5);
    ASSERT_EQ(voices.Submit(buffer), S_OK);
    // The buffer's 512 frames drain on the clock in about 12 ms.
    EXPECT_TRUE(WaitFor([&] { return voices.Queued() == 0; }, 1000ms));
}

// Without any device, each failed try waits twice as long as the last (250 ms, 500 ms ... 8 s).
TEST(SdlOutput, WithoutADeviceTheTriesComeLessAndLessOften)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ManualClock clock;
    // Set before the voices open, because the sink reads the clock in its constructor to time the
    // first retry.
    XAudio2SetClockForTests(&clock);
    {
        OpenVoices voices("sdl");
        ASSERT_TRUE(voices.Ok());
        const std::uint64_t before = XAudio2GetOutputStatus().deviceRetries;
        const auto triesAfter = [&](std::int64_t seconds)
        {
            // Twenty steps of 50 ms make a second. The waits are multiples of 50 ms, so each try
            // falls exactly on a step.
            for (std::int64_t step = 0; step < seconds * 20; ++step)
            {
                clock.Advance(50'000'000);
                voices.Queued();
            }
            return XAudio2GetOutputStatus().deviceRetries - before;
        };
        // Tries at 0.25, 0.75, 1.75, 3.75 and 7.75 s, then at 15.75 and 23.75 s.
        EXPECT_EQ(5u, triesAfter(10));
        // Goes on from 10 s to 25 s; the count still includes the first five tries.
        EXPECT_EQ(7u, triesAfter(15));
        EXPECT_FALSE(XAudio2GetOutputStatus().deviceOpen);
    }
    // Done after the voices are gone, since stopping the sink still asks for the time.
    XAudio2SetClockForTests(nullptr);
}

} // namespace
