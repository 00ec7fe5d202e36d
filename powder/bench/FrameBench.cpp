// One frame of the level on OpenGL (llvmpipe) at the display's mode nearest 1280 x 720 (under
// xvfb-run -a the display decides), Detail 2: the sample event loaded through the game manager, six
// Drobbles of the game's shape builder, and per frame one game update, the draw records, every pass
// of the scene, the present and the wait for the device. The worker pool has LP_NUM_THREADS threads
// (the benchmark's argument, 2 and 8). Reports p50 and p99 of the frame time against the 16.7 ms
// budget. Run from the build folder, where Data/ is.
//
// The yardstick, in the same run and interleaved frame by frame: plain OpenGL drawing the same fills
// (the same targets, passes, blends and covered rectangles, read from the scene after each frame) with
// trivial shaders, presented and waited for the same way. The ratio frame / plain is the cost of our
// device, effects and scene code over what the rasteriser alone needs.
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/ProcessMemory.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "powder/bench/FrameFillPlan.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double kBudgetMs = 16.7;
constexpr int kDrobbles = 6;
constexpr int kSettleUpdates = 30;

// The heap as the game sets it up, llvmpipe and the worker pool on the benchmark's thread count, the
// effects at Detail 2; the thread count as text.
std::string StartFrameRun(const benchmark::State& state)
{
    KeepFreedMemoryForReuse();
    const int nThreads = static_cast<int>(state.range(0));
    const std::string threads = std::to_string(nThreads);
    setenv("LP_NUM_THREADS", threads.c_str(), 1);
    GetThreadWorkManager().Initialize(nThreads);
    gGameSettings.Detail = 2;
    return threads;
}

void BM_LevelFrame(benchmark::State& state)
{
    const std::string threads = StartFrameRun(state);
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    std::vector<double> frames;
    std::vector<double> plainFrames;
    {
        CLevelShotSession session(options);
        if (!session.IsReady() || !gGlobalPointerToScene)
        {
            state.SkipWithError(
                "no OpenGL device or no sample event (run from the build folder under xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        const D3DSURFACE_DESC& back = session.Device().GetBackBufferDesc();
        std::unique_ptr<fillbench::PlainGLFills> plain =
            fillbench::PlainGLFills::Create(back.Width, back.Height);
        if (!plain)
        {
            state.SkipWithError("plain OpenGL could not start");
            GetThreadWorkManager().Shutdown();
            return;
        }
        session.RunUpdates(kSettleUpdates);
        fillbench::FillPlan plan;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            session.RunUpdates(1);
            session.DrawFrame();
            session.PresentAndWait();
            frames.push_back(MillisecondsSince(start));
            state.PauseTiming();
            if (BuildFrameFillPlan(*gGlobalPointerToScene, plan))
            {
                const auto plainStart = std::chrono::steady_clock::now();
                plain->DrawFrame(plan);
                plainFrames.push_back(MillisecondsSince(plainStart));
            }
            state.ResumeTiming();
        }
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double p99 = Percentile(frames, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["p99_over_budget"] = p99 / kBudgetMs;
    const double plainP50 = Percentile(plainFrames, 0.5);
    const double plainP99 = Percentile(plainFrames, 0.99);
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["plain_gl_p99_ms"] = plainP99;
    state.counters["p50_over_plain_gl"] = plainP50 > 0.0 ? p50 / plainP50 : 0.0;
    state.counters["p99_over_plain_gl"] = plainP99 > 0.0 ? p99 / plainP99 : 0.0;
    state.SetLabel("LP_NUM_THREADS=" + threads +
                   (p99 <= kBudgetMs ? " p99 within 16.7 ms" : " p99 over 16.7 ms"));
}
BENCHMARK(BM_LevelFrame)->Arg(2)->Arg(8)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame with the game's own answers to its hooks installed (the score board's pictures, the stunts'
// and the aim's lines on the wide-line renderer, the cursors) against the same frame without them, in
// the same run: blocks of frames of the two alternate, each on a session of its own, so that load from
// elsewhere on the machine falls on both alike. Goal: the wired frame within 1.05 times the other.
void BM_WiredFrame(benchmark::State& state)
{
    constexpr int kBlockFrames = 60;
    constexpr double kGoal = 1.05;
    const std::string threads = StartFrameRun(state);
    std::vector<double> wired;
    std::vector<double> unwired;
    for (auto _ : state)
    {
        for (const bool bWired : {true, false})
        {
            TLevelShotOptions options;
            options.nDrobbles = kDrobbles;
            options.bWired = bWired;
            CLevelShotSession session(options);
            if (!session.IsReady())
            {
                state.SkipWithError("no OpenGL device or no sample event (run from the build folder)");
                GetThreadWorkManager().Shutdown();
                return;
            }
            session.RunUpdates(kSettleUpdates);
            std::vector<double>& frames = bWired ? wired : unwired;
            for (int i = 0; i < kBlockFrames; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                session.RunUpdates(1);
                session.DrawFrame();
                session.PresentAndWait();
                frames.push_back(MillisecondsSince(start));
            }
        }
    }
    GetThreadWorkManager().Shutdown();
    const double wiredP50 = Percentile(wired, 0.5);
    const double unwiredP50 = Percentile(unwired, 0.5);
    const double ratio = unwiredP50 > 0.0 ? wiredP50 / unwiredP50 : 0.0;
    state.counters["wired_p50_ms"] = wiredP50;
    state.counters["unwired_p50_ms"] = unwiredP50;
    state.counters["wired_over_unwired"] = ratio;
    state.SetLabel("LP_NUM_THREADS=" + threads + (ratio <= kGoal ? " within 1.05x" : " over 1.05x"));
}
BENCHMARK(BM_WiredFrame)->Arg(8)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a frame's time goes: the scene's passes one by one, each waited for before the next starts
// (the waits keep the passes from overlapping, so the sum is above the frame's time).
void BM_LevelFramePasses(benchmark::State& state)
{
    const std::string threads = StartFrameRun(state);
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    constexpr const char* kSegments[] = {"update", "records", "shadow", "paint",  "glow",
                                         "height", "main",    "liquid", "present"};
    constexpr std::size_t kSegmentCount = std::size(kSegments);
    std::vector<std::vector<double>> times(kSegmentCount);
    {
        CLevelShotSession session(options);
        CGameScene* scene = gGlobalPointerToScene;
        CGraphicsContext* context = session.Device().GetContext();
        CWGraphicsDevice* device = session.Device().GetDeviceWrapper();
        if (!session.IsReady() || !scene || !context || !device)
        {
            state.SkipWithError("no OpenGL device or no sample event");
            GetThreadWorkManager().Shutdown();
            return;
        }
        session.RunUpdates(kSettleUpdates);
        for (auto _ : state)
        {
            std::size_t segment = 0;
            auto start = std::chrono::steady_clock::now();
            auto lap = [&]()
            {
                context->WaitForGPU();
                times[segment++].push_back(MillisecondsSince(start));
                start = std::chrono::steady_clock::now();
            };
            session.RunUpdates(1);
            lap();
            scene->UpdateGroupFaces();
            if (scene->m_pParticles)
                scene->m_pParticles->FillVertexBuffers();
            scene->UpdateCamera();
            device->BeginScene();
            lap();
            scene->RenderShadowPass();
            lap();
            scene->RenderPaintPass();
            lap();
            scene->RenderGlowPass();
            lap();
            scene->RenderHeightPass();
            lap();
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
            scene->RenderMainLayerPass();
            lap();
            scene->SetLiquidFrameParameters();
            scene->RenderLiquid();
            if (scene->m_pParticles)
                scene->m_pParticles->RenderPass(PARTICLE_PASS_POST_SCENE_LATE);
            device->EndScene();
            lap();
            context->Present();
            lap();
        }
    }
    GetThreadWorkManager().Shutdown();
    for (std::size_t i = 0; i < kSegmentCount; ++i)
        state.counters[std::string(kSegments[i]) + "_p50_ms"] = Percentile(times[i], 0.5);
    state.SetLabel("LP_NUM_THREADS=" + threads);
}
BENCHMARK(BM_LevelFramePasses)->Arg(2)->Arg(8)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
