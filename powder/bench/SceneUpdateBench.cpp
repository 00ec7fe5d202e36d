#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kSubsteps = 8;
constexpr int kBallsPerDrobble = 8;

// One scene update's clock and physics (8 substeps, no contact passes) of Drobbles on a grid of the
// 1920 x 1080 level, for the given number of balls.
void BM_SceneUpdate(benchmark::State& state)
{
    CCollisionScene world;
    world.Scene().m_bContactPasses = 0;
    const int nBodies = static_cast<int>(state.range(0)) / kBallsPerDrobble;
    for (int i = 0; i < nBodies; ++i)
    {
        const D3DXVECTOR2 vAt(40.0f + 30.0f * static_cast<float>(i % 60),
                              60.0f + 30.0f * static_cast<float>(i / 60));
        if (!world.AddDrobble(vAt))
            break;
    }
    const int nBalls = world.Balls().GetSize();
    for (auto _ : state)
    {
        world.RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["balls"] = nBalls;
    state.counters["time_per_ball_substep"] =
        benchmark::Counter(static_cast<double>(nBalls) * kSubsteps,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneUpdate)->Arg(120)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
