// Glitches under load: the mix thread's work (every 5 ms: mix and queue each free buffer) timed block by
// block while two busy threads (standing in for physics and software rendering) share the same two
// cores, on the null output draining on the real clock. Reports the mix-block p99.9 and maximum, the
// wake-up lateness and the underruns; RE_AUDIO_SOAK_SECONDS sets the length (default 10 s, the soak is
// 600). A second benchmark measures play-to-output latency: from AudHandlePlay until the first sample
// of the voice is due at the output.

#include "audioengine/AudioEngine.h"
#include "audioengine/bench/BenchVoices.h"
#include "platform/xaudio2/XAudio2Output.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

using namespace audbench;
using Clock = std::chrono::steady_clock;

// The playing time of one 512-frame buffer, about 11.61 ms.
constexpr double kBufferMs = 512.0 / 44100.0 * 1000.0;

// Confines the calling thread to cores 0 and 1. The mix loop and both burners call it, so three
// threads compete for two cores.
void PinToTwoCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

// Takes the list by value because sorting reorders it; the caller's list keeps its order of time.
// An empty list gives 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: 2500 values at p = 0.999 give ceil(2497.5) - 1 = 2497, the third largest. With
    // 500 values the index is 499, the maximum itself, so a short run reports the same figure for
    // both. The min keeps the index inside the list.
    const auto at =
        static_cast<std::size_t>(std::min<double>(values.size() - 1, std::ceil(p * values.size()) - 1));
    return values[at];
}

// Starts one handle per bench voice and keeps handles and sounds in separate lists, because
// teardown happens in two steps with the end of the mixer between them.
struct Voices
{
    std::vector<AudSound*> sounds;
    std::vector<AudHandle*> handles;

    Voices(AudMixer* mixer, int count)
    {
        for (const BenchVoice& voice : BenchVoices(count))
        {
            // The size is in bytes, two for each 16-bit sample.
            AudMemory* block =
                AudMemoryCreate(voice.samples->data(), static_cast<std::int32_t>(voice.samples->size() * 2));
            const AudFormat format{voice.rate, 16, voice.channels};
            sounds.push_back(AudSoundCreate(block, &format));
            AudMemoryRelease(block);
            AudSampleSource* loop = nullptr;
            AudHandle* handle = AudHandleCreate(mixer, sounds.back(), nullptr, nullptr, &loop);
            // The loop source that came back through the last argument is not used here, so its
            // reference is given up at once.
            AudSampleSourceRelease(loop);
            AudHandleSetParam(handle, kAudParamPitch, voice.pitch);
            AudHandleSetParam(handle, kAudParamPan, voice.pan);
            AudHandleSetParam(handle, kAudParamGain, 0.1f);
            AudHandlePlay(handle);
            handles.push_back(handle);
        }
    }
    // Handles first (the mixer frees them at its next mix and dispatch), sounds once the mixer is gone.
    void DestroyHandles()
    {
        for (AudHandle* handle : handles)
            AudHandleDestroy(handle);
        handles.clear();
    }
    void ReleaseSounds()
    {
        for (AudSound* sound : sounds)
            AudSoundRelease(sound);
        sounds.clear();
    }
};

// Plays the mix thread's part on the benchmark's own thread, so that each block and each sleep can
// be timed from inside the loop. The results are in the counters; the time the library reports is
// just the length of the run.
void BM_MixBlocksUnderLoad(benchmark::State& state)
{
    const char* env = std::getenv("RE_AUDIO_SOAK_SECONDS");
    // Text that atof cannot parse counts as 0 seconds: the loop then ends without a block and the
    // percentiles come out as 0.
    const double seconds = env ? std::atof(env) : 10.0;
    AudInitialize(nullptr);
    // Set before the manager is created and reset after it is destroyed, so the manager's whole
    // life falls under the null output.
    XAudio2SetOutputOverride("null");
    std::atomic<bool> stop{false};
    std::vector<std::thread> burners;
    for (int i = 0; i < 2; ++i)
    {
        burners.emplace_back(
            [&stop]
            {
                PinToTwoCores();
                // The volatile store keeps the compiler from dropping the arithmetic, which has no
                // other effect.
                volatile double sink = 0.0;
                // Relaxed order is enough, since the flag guards no other data and join does the
                // synchronising. It is polled once per 20000 steps, so nearly all the time goes
                // into arithmetic.
                while (!stop.load(std::memory_order_relaxed))
                {
                    double x = 1.0;
                    for (int k = 0; k < 20000; ++k)
                        x = x * 1.0000001 + 1e-9;
                    sink = sink + x;
                }
            });
    }
    // Comes before the manager is created: on Linux a new thread inherits its creator's affinity,
    // so a thread started from here on begins on the same two cores.
    PinToTwoCores();
    // This thread does the mix thread's work, so it takes the mix thread's priority.
    state.counters["priority_applied"] = AudThreadApplyPriority(2);
    // Four buffers of 512 frames hold about 46.4 ms of sound, which is the longest delay a full
    // queue can cover.
    AudManager* manager = AudManagerCreate(3, kAudPolicyCallerPumped, 4, 512);
    Voices voices(AudManagerGetMixer(manager), static_cast<int>(state.range(0)));
    std::vector<double> blockMs;
    std::vector<double> lateMs;
    // The counter is read before and after and only the difference is reported, so earlier
    // underruns do not count.
    const std::uint64_t underrunsBefore = XAudio2GetOutputStatus().underruns;
    for (auto _ : state)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        AudDevice* device = AudManagerGetDevice(manager);
        while (Clock::now() < end)
        {
            // Read once per wake-up. After a late one several buffers may be free, and they are
            // then mixed back to back, each timed as its own block.
            const int free = AudDeviceGetFreeBuffers(device);
            for (int i = 0; i < free; ++i)
            {
                const auto start = Clock::now();
                AudMixerMix(AudManagerGetMixer(manager), manager->output);
                AudDeviceQueue(device, manager->output);
                // The clock is read before push_back runs, so a growing list does not add to the
                // block's time.
                blockMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            const auto sleepStart = Clock::now();
            AudThreadSleep(5);
            // Only the excess over the requested time is kept: a sleep of 5.3 ms is stored as 0.3.
            lateMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sleepStart).count() -
                             5.0);
            AudMixerDispatch(AudManagerGetMixer(manager));
        }
    }
    // The burners loop until they see the flag, so it must be set before the joins or these would
    // never return.
    stop.store(true);
    for (std::thread& burner : burners)
        burner.join();
    state.counters["block_p999_ms"] = Percentile(blockMs, 0.999);
    state.counters["block_max_ms"] = Percentile(blockMs, 1.0);
    state.counters["wake_late_p999_ms"] = Percentile(lateMs, 0.999);
    state.counters["wake_late_max_ms"] = Percentile(lateMs, 1.0);
    state.counters["underruns"] = static_cast<double>(XAudio2GetOutputStatus().underruns - underrunsBefore);
    state.counters["blocks"] = static_cast<double>(blockMs.size());
    voices.DestroyHandles();
    AudManagerUpdate(manager);
    AudManagerDestroy(manager);
    voices.ReleaseSounds();
    XAudio2SetOutputOverride("");
}

// Measures in two parts: the wait until the next buffer is submitted after the play call, and the
// playing time of the buffers queued in front of it. Mixing is left to the manager here; this
// thread only watches the output's counter.
void BM_PlayToOutput(benchmark::State& state)
{
    AudInitialize(nullptr);
    XAudio2SetOutputOverride("null");
    AudManager* manager = AudManagerCreate(3, kAudPolicyThreads, 4, 512);
    AudSound* click = nullptr;
    {
        std::vector<std::int16_t> samples(2000, 1000);
        // 2000 mono samples of two bytes each, about 45 ms of sound.
        AudMemory* block = AudMemoryCreate(samples.data(), 4000);
        const AudFormat format{44100, 16, 1};
        click = AudSoundCreate(block, &format);
        AudMemoryRelease(block);
    }
    std::vector<double> latencies;
    for (auto _ : state)
    {
        // Pauses of 0 to 6 ms in turn move the play call to different points of the mixing cycle,
        // so the results do not all show the same phase.
        AudThreadSleep(static_cast<int>(latencies.size() % 7));
        AudHandle* handle = AudHandleCreate(AudManagerGetMixer(manager), click, nullptr, nullptr, nullptr);
        // Must be read before the play call; a buffer submitted between the two would otherwise go
        // unnoticed and the wait would last one buffer longer.
        const std::uint64_t submitted = XAudio2GetOutputStatus().buffersSubmitted;
        const auto start = Clock::now();
        AudHandlePlay(handle);
        while (XAudio2GetOutputStatus().buffersSubmitted == submitted)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double waited = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Buffers in use, less the one just submitted: with 1 of 4 free, 4 - 1 - 1 = 2 are ahead
        // and add about 23.2 ms. If the queue has drained already, 4 - 4 - 1 gives -1, which the
        // max below turns into 0.
        const int queuedAhead = 4 - AudDeviceGetFreeBuffers(AudManagerGetDevice(manager)) - 1;
        latencies.push_back(waited + std::max(queuedAhead, 0) * kBufferMs);
        AudHandleDestroy(handle);
        AudManagerUpdate(manager);
    }
    state.counters["latency_mean_ms"] = [&]
    {
        double sum = 0.0;
        for (double l : latencies)
            sum += l;
        return latencies.empty() ? 0.0 : sum / static_cast<double>(latencies.size());
    }();
    state.counters["latency_max_ms"] = Percentile(latencies, 1.0);
    AudManagerDestroy(manager);
    AudSoundRelease(click);
    XAudio2SetOutputOverride("");
}

} // namespace

BENCHMARK(BM_MixBlocksUnderLoad)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);
// The count is fixed so that the mean and maximum rest on 200 plays. The library's own time also
// includes the pauses and the handle's creation and removal, so the latency is to be read from the
// counters.
BENCHMARK(BM_PlayToOutput)->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
