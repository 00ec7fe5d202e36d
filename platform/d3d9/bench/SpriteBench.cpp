// Alpha-blended 48 x 48 sprites over a full-screen background at 1280 x 720, drawn through our
// Direct3D 9 device and through plain OpenGL in the same run; each iteration is one frame, presented
// and waited for. Arguments: sprites, draws per frame.

#include "platform/d3d9/bench/D3D9SpriteRenderer.h"
#include "platform/d3d9/bench/GLSpriteRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
using spritebench::SpriteScene;

constexpr UINT kMaxSprites = 5000;

template <typename Renderer> Renderer* SharedRenderer()
{
    // One renderer per kind for the whole run: window and context set-up is not what is measured.
    static std::unique_ptr<Renderer> renderer;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        renderer = std::make_unique<Renderer>();
        if (!renderer->Initialise(kMaxSprites))
            renderer.reset();
    }
    return renderer.get();
}

template <typename Renderer> void RunFrames(benchmark::State& state)
{
    Renderer* renderer = SharedRenderer<Renderer>();
    if (!renderer)
    {
        state.SkipWithError("the renderer could not start");
        return;
    }
    const SpriteScene scene(static_cast<UINT>(state.range(0)));
    const auto draws = spritebench::SplitIntoDraws(scene.SpriteCount(), static_cast<UINT>(state.range(1)));
    UINT frame = 0;
    // One frame first, so shader compilation and buffer creation stay out of the timing.
    renderer->RenderFrame(scene, draws, frame++);
    for (auto _ : state)
    {
        if (!renderer->RenderFrame(scene, draws, frame++))
        {
            state.SkipWithError("a frame failed");
            return;
        }
    }
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.counters["draws"] = static_cast<double>(state.range(1));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template <typename Renderer>
double TimeFrame(Renderer& renderer, const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame)
{
    const auto start = std::chrono::steady_clock::now();
    renderer.RenderFrame(scene, draws, frame);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Frames of both renderers in turn, so that load from elsewhere on the machine falls on both alike;
// the counters are the median frame times and their ratio.
void BM_SpritesDeviceAgainstPlainOpenGL(benchmark::State& state)
{
    auto* device = SharedRenderer<spritebench::D3D9SpriteRenderer>();
    auto* plain = SharedRenderer<spritebench::GLSpriteRenderer>();
    if (!device || !plain)
    {
        state.SkipWithError("a renderer could not start");
        return;
    }
    const SpriteScene scene(static_cast<UINT>(state.range(0)));
    const auto draws = spritebench::SplitIntoDraws(scene.SpriteCount(), static_cast<UINT>(state.range(1)));
    UINT frame = 0;
    device->RenderFrame(scene, draws, frame);
    plain->RenderFrame(scene, draws, frame++);
    std::vector<double> deviceTimes;
    std::vector<double> plainTimes;
    for (auto _ : state)
    {
        deviceTimes.push_back(TimeFrame(*device, scene, draws, frame));
        plainTimes.push_back(TimeFrame(*plain, scene, draws, frame++));
    }
    const double deviceMedian = Median(deviceTimes);
    const double plainMedian = Median(plainTimes);
    state.counters["device_ms"] = deviceMedian;
    state.counters["opengl_ms"] = plainMedian;
    state.counters["ratio"] = plainMedian > 0.0 ? deviceMedian / plainMedian : 0.0;
}

void AddSceneSizes(benchmark::internal::Benchmark* benchmark)
{
    for (long sprites : {200, 1000, 5000})
    {
        for (long draws : {1, 10, 100, 1000})
        {
            if (draws <= sprites)
                benchmark->Args({sprites, draws});
        }
    }
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Configure(benchmark::internal::Benchmark* benchmark)
{
    AddSceneSizes(benchmark);
    benchmark->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
}

void BM_SpritesThroughD3D9Device(benchmark::State& state)
{
    RunFrames<spritebench::D3D9SpriteRenderer>(state);
}

void BM_SpritesThroughPlainOpenGL(benchmark::State& state)
{
    RunFrames<spritebench::GLSpriteRenderer>(state);
}

BENCHMARK(BM_SpritesThroughD3D9Device)->Apply(Configure);
BENCHMARK(BM_SpritesThroughPlainOpenGL)->Apply(Configure);
BENCHMARK(BM_SpritesDeviceAgainstPlainOpenGL)->Apply(AddSceneSizes)->MinTime(8.0);

} // namespace

BENCHMARK_MAIN();
