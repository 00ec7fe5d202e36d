// One frame of the level on OpenGL (llvmpipe) at the display's mode nearest 1280 x 720 (under
// xvfb-run -a the display decides), Detail 2: the sample event loaded through the game manager, six
// Drobbles of the game's shape builder, and per frame one game update, the draw records, every pass
// of the scene, the present and the wait for the device. The worker pool has LP_NUM_THREADS threads
// (the benchmark's argument, 2 and 8). Reports p50 and p99 of the frame time against the 16.7 ms
// budget. Run from the build folder, where Data/ is.
//
// BM_ParticleFrame adds particles at the typical and the shipped load.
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
#include "powder/bench/ParticleLoad.h"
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

// The heap as the game sets it up, llvmpipe's threads and the worker pool, Detail 2.
void StartFrameWorld(int nThreads)
{
    KeepFreedMemoryForReuse();
    setenv("LP_NUM_THREADS", std::to_string(nThreads).c_str(), 1);
    GetThreadWorkManager().Initialize(static_cast<std::uint32_t>(nThreads));
    gGameSettings.Detail = 2;
}

// The plain OpenGL yardstick beside the session's level, once the level has settled; null (the
// benchmark skipped, the pool stopped) when the level or plain OpenGL cannot start.
std::unique_ptr<fillbench::PlainGLFills> OpenYardstick(benchmark::State& state, CLevelShotSession& session)
{
    if (!session.IsReady() || !gGlobalPointerToScene)
    {
        state.SkipWithError(
            "no OpenGL device or no sample event (run from the build folder under xvfb-run -a)");
        GetThreadWorkManager().Shutdown();
        return nullptr;
    }
    const D3DSURFACE_DESC& back = session.Device().GetBackBufferDesc();
    std::unique_ptr<fillbench::PlainGLFills> plain = fillbench::PlainGLFills::Create(back.Width, back.Height);
    if (!plain)
    {
        state.SkipWithError("plain OpenGL could not start");
        GetThreadWorkManager().Shutdown();
        return nullptr;
    }
    session.RunUpdates(kSettleUpdates);
    return plain;
}

void BM_LevelFrame(benchmark::State& state)
{
    const int nThreads = static_cast<int>(state.range(0));
    const std::string threads = std::to_string(nThreads);
    StartFrameWorld(nThreads);
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    std::vector<double> frames;
    std::vector<double> plainFrames;
    {
        CLevelShotSession session(options);
        std::unique_ptr<fillbench::PlainGLFills> plain = OpenYardstick(state, session);
        if (!plain)
            return;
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

// The frame with particles in it, at the typical load (3,000 drops, 8,000 confetti, 2,000 streaks) and
// the shipped one (drops, confetti and streaks filling their slices), no update between the frames:
// the fill of the instance buffer (CPU time, goal at most 2 ms) and the frame with every pass of the
// scene (particle passes 0 to 6 among them), against the plain OpenGL yardstick drawing the same fills,
// the particles among them as their instanced quads, interleaved frame by frame (goal: median frame
// at most 1.2 x the yardstick's).
void BM_ParticleFrame(benchmark::State& state)
{
    const bool bShipped = state.range(0) != 0;
    StartFrameWorld(8);
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    std::vector<double> fills;
    std::vector<double> frames;
    std::vector<double> plainFrames;
    {
        CLevelShotSession session(options);
        std::unique_ptr<fillbench::PlainGLFills> plain = OpenYardstick(state, session);
        if (!plain)
            return;
        CGameScene& scene = *gGlobalPointerToScene;
        CParticleSystem& particles = *scene.m_pParticles;
        const auto load = [&](int nType, int nTypical)
        { return bShipped ? particles.GetSlice(nType).m_nCapacity : nTypical; };
        FillParticleSlice(particles, PARTICLE_LIQUID, load(PARTICLE_LIQUID, kTypicalDrops),
                          [&] { return MakeDrop(scene); });
        FillParticleSlice(particles, PARTICLE_CONFETTI, load(PARTICLE_CONFETTI, kTypicalConfetti),
                          [&] { return MakeConfettiPiece(scene); });
        FillParticleSlice(particles, PARTICLE_GLOW, load(PARTICLE_GLOW, kTypicalStreaks),
                          [&] { return MakeStreak(scene); });
        fillbench::FillPlan plan;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            particles.FillVertexBuffers();
            fills.push_back(MillisecondsSince(start));
            start = std::chrono::steady_clock::now();
            session.DrawFrame();
            session.PresentAndWait();
            frames.push_back(MillisecondsSince(start));
            state.PauseTiming();
            if (BuildFrameFillPlan(scene, plan))
            {
                const auto plainStart = std::chrono::steady_clock::now();
                plain->DrawFrame(plan);
                plainFrames.push_back(MillisecondsSince(plainStart));
            }
            state.ResumeTiming();
        }
        state.counters["drops"] = particles.GetSlice(PARTICLE_LIQUID).LiveCount();
        state.counters["confetti"] = particles.GetSlice(PARTICLE_CONFETTI).LiveCount();
        state.counters["streaks"] = particles.GetSlice(PARTICLE_GLOW).LiveCount();
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double plainP50 = Percentile(plainFrames, 0.5);
    state.counters["fill_p50_ms"] = Percentile(fills, 0.5);
    state.counters["frame_p50_ms"] = p50;
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["p50_over_plain_gl"] = plainP50 > 0.0 ? p50 / plainP50 : 0.0;
    state.SetLabel(std::string(bShipped ? "shipped load" : "typical load") +
                   ", LP_NUM_THREADS=8; goals: fill <= 2 ms, frame <= 1.2 x plain GL");
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a frame's time goes: the scene's passes one by one, each waited for before the next starts
// (the waits keep the passes from overlapping, so the sum is above the frame's time).
void BM_LevelFramePasses(benchmark::State& state)
{
    const int nThreads = static_cast<int>(state.range(0));
    const std::string threads = std::to_string(nThreads);
    StartFrameWorld(nThreads);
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
