#include "powder/Physics/scenes/NamedScenes.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>

// Runs the determinism scene as the test does and prints its hash (it must equal the test's golden
// value in every build), then times whole steps of the scene.
namespace
{

constexpr int kGoldenSteps = 10000;

void BM_PlaygroundStep(benchmark::State& state)
{
    auto pScene = NamedScenes::Build("Playground");
    for (auto _ : state)
        pScene->Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaygroundStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    auto pScene = NamedScenes::Build("Playground");
    pScene->Run(kGoldenSteps);
    std::printf("Playground hash after %d steps: 0x%016" PRIx64 "\n", kGoldenSteps, pScene->PositionHash());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
