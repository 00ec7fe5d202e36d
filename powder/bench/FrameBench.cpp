// One frame of the level on OpenGL (llvmpipe) at the display's mode nearest 1280 x 720 (under
// xvfb-run -a the display decides), Detail 2: the sample event loaded through the game manager, six
// Drobbles of the game's shape builder, and per frame one game update, the draw records, every pass
// of the scene, the present and the wait for the device. The worker pool has LP_NUM_THREADS threads
// (the benchmark's argument, 2 and 8). Reports p50 and p99 of the frame time against the 16.7 ms
// budget. Run from the build folder, where Data/ is.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/GameSettings.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr double kBudgetMs = 16.7;
constexpr int kDrobbles = 6;
constexpr int kSettleUpdates = 30;

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BM_LevelFrame(benchmark::State& state)
{
    const int nThreads = static_cast<int>(state.range(0));
    const std::string threads = std::to_string(nThreads);
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    GetThreadWorkManager().Initialize(nThreads);
    gGameSettings.Detail = 2;
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    std::vector<double> frames;
    {
        CLevelShotSession session(options);
        if (!session.IsReady())
        {
            state.SkipWithError(
                "no OpenGL device or no sample event (run from the build folder under xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        session.RunUpdates(kSettleUpdates);
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            session.RunUpdates(1);
            session.DrawFrame();
            session.PresentAndWait();
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double p99 = Percentile(frames, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["p99_over_budget"] = p99 / kBudgetMs;
    state.SetLabel("LP_NUM_THREADS=" + threads +
                   (p99 <= kBudgetMs ? " p99 within 16.7 ms" : " p99 over 16.7 ms"));
}
BENCHMARK(BM_LevelFrame)->Arg(2)->Arg(8)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
