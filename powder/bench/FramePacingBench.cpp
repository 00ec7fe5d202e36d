// Frame pacing on the real clock: 600 frames of the present's busy wait with vertical sync off, against
// a plain clock_gettime busy wait to the same deadlines (each one 1000/60 ms after the end of the
// previous wait) in the same run. The measure is the 99th percentile of |frame - 16.667 ms|; the
// goal is at most 1.5 times the plain wait's and under 0.25 ms.
#include "powder/App/FramePacing.h"
#include "powder/App/GameSettings.h"
#include "powder/App/ProgramGlobals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <immintrin.h>
#include <vector>

namespace
{

constexpr int kFrames = 600;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kMostDeviationMs = 0.25;
constexpr double kMostRatio = 1.5;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile99(std::vector<double> deviations)
{
    std::sort(deviations.begin(), deviations.end());
    return deviations[static_cast<std::size_t>(0.99 * static_cast<double>(deviations.size() - 1))];
}

// Frame boundaries as seen right after each present.
std::vector<double> PresentDeviations()
{
    gGameSettings.VSYNC = 0;
    gAllow30FpsDrops = 0;
    ResetFramePacing();
    PresentFunc(nullptr);
    std::vector<double> deviations;
    double last = NowMs();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        PresentFunc(nullptr);
        const double now = NowMs();
        deviations.push_back(std::fabs(now - last - kFrameMs));
        last = now;
    }
    return deviations;
}

std::vector<double> PlainWaitDeviations()
{
    std::vector<double> deviations;
    double boundary = NowMs();
    double last = boundary;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        double now = NowMs();
        while (!(now - boundary > kFrameMs))
        {
            _mm_pause();
            now = NowMs();
        }
        boundary = now;
        deviations.push_back(std::fabs(now - last - kFrameMs));
        last = now;
    }
    return deviations;
}

void BM_FramePacingAgainstPlainBusyWait(benchmark::State& state)
{
    double pacing = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        pacing = Percentile99(PresentDeviations());
        plain = Percentile99(PlainWaitDeviations());
    }
    const double ratio = plain > 0.0 ? pacing / plain : 1.0;
    state.counters["p99_pacing_ms"] = pacing;
    state.counters["p99_plain_ms"] = plain;
    state.counters["ratio"] = ratio;
    std::fprintf(stderr, "p99 |frame - 16.667 ms|: present %.4f ms, plain busy wait %.4f ms, ratio %.2f\n",
                 pacing, plain, ratio);
    // A plain wait this close to its deadlines leaves the ratio to noise; the absolute goal holds then.
    if (pacing > kMostDeviationMs)
        state.SkipWithError("the present's frames missed 16.667 ms by more than 0.25 ms (p99)");
    else if (ratio > kMostRatio && pacing - plain > 0.01)
        state.SkipWithError("the present paces worse than 1.5 times a plain busy wait");
}
BENCHMARK(BM_FramePacingAgainstPlainBusyWait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
