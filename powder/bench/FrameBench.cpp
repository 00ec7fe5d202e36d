// One frame of the level on OpenGL (llvmpipe) as the game draws it in play: the window, settings and
// threads as the game's first start makes them on this desktop (full screen at the display's mode,
// under xvfb-run -a the display decides; vertical sync asked for; Detail 2; the game's worker pool and
// floating-point mode), the sample event loaded through the game manager, six Drobbles of the game's
// shape builder, and per frame one game update, the game manager's render (the scene into the main
// scene target, the final image pass into the back buffer, which lives in the window), the present
// (the swap alone) and the wait for the device. The level intro, the HUD and the menus' in-play
// overlays are left out: the plain OpenGL yardstick has no fills of theirs, and their text and pictures
// move with the round's clock and score, which a bench does not play. Each benchmark's label says which
// paths its frames took (final pass, present by swap or copy); a frame that leaves the game's paths
// fails the benchmark. Reports p50 and p99 of the frame time
// against the 16.7 ms budget (goals: p50 at most 16.7 ms, p99 at most 25 ms at 8 threads), the
// calling thread's processor time per frame, and the processor time of all the process's threads per
// frame (the work, beside the same for the yardstick). Run from the build folder, where Data/ is.
//
// llvmpipe takes its thread count from LP_NUM_THREADS when the process makes its first device and
// keeps it for the process's life. With LP_NUM_THREADS set the benchmarks run with that many
// rasteriser threads (the game's pool has a worker per processor, as in the game); without it the
// program runs itself once with 2 and once with 8, each in a process of its own.
//
// BM_ParticleFrame adds particles at the typical and the shipped load.
//
// The yardstick, in the same run and interleaved frame by frame: plain OpenGL drawing the same fills
// (the same targets, passes, blends and covered rectangles, read from the scene after each frame, the
// final pass into its window's back buffer) with trivial shaders, presented by the swap and waited for
// the same way. The ratio frame / plain is the cost of our
// device, effects and scene code over what the rasteriser alone needs (goal: 1.25 for p50 and p99).
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/ProcessMemory.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/win32/Window.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameSettings.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchFrameLog.h"
#include "powder/bench/BenchTiming.h"
#include "powder/bench/FrameFillPlan.h"
#include "powder/bench/FramePaths.h"
#include "powder/bench/ParticleLoad.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr double kBudgetMs = 16.7;
constexpr double kGoalP99Ms = 25.0;
constexpr double kGoalRatio = 1.25;
constexpr int kDrobbles = 6;
constexpr int kSettleUpdates = 30;
// Game frames (update, draw, present) before the timed ones: the first makes the final pass's effect
// and presents by a copy (the window holds no picture before a present); the yardstick makes its
// targets. The driver also compiles a shader variant the first time a program draws with a state:
// hundreds of milliseconds in the level's first frame and some more in the next two, as the targets'
// history begins. That is the level's first frame (which the level-load benchmark times), not play.
// RE_FRAME_BENCH_WARM_FRAMES sets another count (0: the timed frames start with the level's first).
constexpr int kWarmFrames = 3;

int WarmFrames()
{
    const char* pszWarm = std::getenv("RE_FRAME_BENCH_WARM_FRAMES");
    return pszWarm && *pszWarm ? std::max(0, std::atoi(pszWarm)) : kWarmFrames;
}

// The world as the game's first start on this desktop sets it up: the heap, the worker pool and the
// floating-point mode of the game's threads, and the settings without a settings file (the window at
// the desktop's size, full screen, vertical sync, Detail 2).
void StartGameWorld()
{
    KeepFreedMemoryForReuse();
    StartGameThreads();
    const std::string noSettings =
        (std::filesystem::temp_directory_path() / ("re-frame-bench-" + std::to_string(getpid())) / "")
            .string();
    gGameSettings.StartUp(static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                          static_cast<std::uint32_t>(GetSystemMetrics(SM_CYSCREEN)),
                          String(noSettings.c_str()));
}

// The thread count of this process's llvmpipe (LP_NUM_THREADS, 8 when unset) as text.
std::string ProcessRasterThreads()
{
    const char* pszThreads = std::getenv("LP_NUM_THREADS");
    return std::to_string(pszThreads ? std::max(1, std::atoi(pszThreads)) : 8);
}

// The session of every frame benchmark: the game's window, the sample event and its Drobbles.
TLevelShotOptions GameFrameOptions()
{
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    options.bGameWindow = true;
    return options;
}

IDirect3DDevice9* D3DOf(CLevelShotSession& session)
{
    CWGraphicsDevice* wrapper = session.Device().GetDeviceWrapper();
    return wrapper ? wrapper->GetD3DDevice() : nullptr;
}

// The plain OpenGL yardstick beside the session's level, once the level has settled and a few frames
// of it and of the yardstick were drawn; null (the benchmark skipped, the pool stopped) when the level
// or plain OpenGL cannot start.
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
    std::unique_ptr<fillbench::PlainGLFills> plain =
        fillbench::PlainGLFills::Create(back.Width, back.Height, fillbench::FillWindow::OfCurrentContext);
    if (!plain)
    {
        state.SkipWithError("plain OpenGL could not start");
        GetThreadWorkManager().Shutdown();
        return nullptr;
    }
    session.RunUpdates(kSettleUpdates);
    fillbench::FillPlan plan;
    for (int i = 0; i < WarmFrames(); ++i)
    {
        session.RunUpdates(1);
        session.DrawGameFrame();
        session.PresentAndWait();
        if (BuildFrameFillPlan(*gGlobalPointerToScene, plan))
            plain->DrawFrame(plan);
    }
    return plain;
}

// The particle records the scene's last frame drew: all types together, and the glow streaks alone.
struct TDrawnParticles
{
    unsigned all = 0;
    unsigned streaks = 0;
};

TDrawnParticles DrawnParticles(const CGameScene& scene)
{
    TDrawnParticles drawn;
    if (!scene.m_pParticles)
        return drawn;
    const CParticleSystem& particles = *scene.m_pParticles;
    for (int t = 0; t < particles.GetTypeCount(); ++t)
        drawn.all += particles.GetSlice(t).m_nDrawCount;
    if (PARTICLE_GLOW < particles.GetTypeCount())
        drawn.streaks = particles.GetSlice(PARTICLE_GLOW).m_nDrawCount;
    return drawn;
}

// The particles of BM_ParticleFrame over the scene's level: the typical load, or every slice full.
void PutParticleLoad(CGameScene& scene, bool bShipped)
{
    CParticleSystem& particles = *scene.m_pParticles;
    const auto load = [&](int nType, int nTypical)
    { return bShipped ? particles.GetSlice(nType).m_nCapacity : nTypical; };
    FillParticleSlice(particles, PARTICLE_LIQUID, load(PARTICLE_LIQUID, kTypicalDrops),
                      [&] { return MakeDrop(scene); });
    FillParticleSlice(particles, PARTICLE_CONFETTI, load(PARTICLE_CONFETTI, kTypicalConfetti),
                      [&] { return MakeConfettiPiece(scene); });
    FillParticleSlice(particles, PARTICLE_GLOW, load(PARTICLE_GLOW, kTypicalStreaks),
                      [&] { return MakeStreak(scene); });
}

void BM_LevelFrame(benchmark::State& state)
{
    const int nThreads = static_cast<int>(state.range(0));
    const std::string threads = std::to_string(nThreads);
    StartGameWorld();
    std::vector<double> frames;
    std::vector<double> frameCpu;
    std::vector<double> frameWork;
    std::vector<double> plainFrames;
    std::vector<double> plainWork;
    std::vector<double> batches;
    std::vector<double> plainBatches;
    std::string paths;
    {
        CLevelShotSession session(GameFrameOptions());
        std::unique_ptr<fillbench::PlainGLFills> plain = OpenYardstick(state, session);
        if (!plain)
            return;
        fillbench::FillPlan plan;
        IDirect3DDevice9* d3d = D3DOf(session);
        CFramePaths framePaths(d3d);
        CBenchFrameLog log;
        for (auto _ : state)
        {
            framePaths.BeginFrame();
            const std::uint64_t batchesBefore = D3D9TestWorkBatches(d3d);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMilliseconds();
            const double workStart = ProcessCpuMilliseconds();
            session.RunUpdates(1);
            const double updateMs = MillisecondsSince(start);
            const double updateCallerMs = ThreadCpuMilliseconds() - cpuStart;
            session.DrawGameFrame();
            session.PresentAndWait();
            frames.push_back(MillisecondsSince(start));
            frameCpu.push_back(ThreadCpuMilliseconds() - cpuStart);
            frameWork.push_back(ProcessCpuMilliseconds() - workStart);
            batches.push_back(static_cast<double>(D3D9TestWorkBatches(d3d) - batchesBefore));
            framePaths.EndFrame();
            state.PauseTiming();
            double plainMs = 0.0;
            if (BuildFrameFillPlan(*gGlobalPointerToScene, plan))
            {
                plainBatches.push_back(fillbench::PlanWorkBatches(plan));
                const auto plainStart = std::chrono::steady_clock::now();
                const double plainWorkStart = ProcessCpuMilliseconds();
                plain->DrawFrame(plan);
                plainMs = MillisecondsSince(plainStart);
                plainFrames.push_back(plainMs);
                plainWork.push_back(ProcessCpuMilliseconds() - plainWorkStart);
            }
            const TDrawnParticles drawn = DrawnParticles(*gGlobalPointerToScene);
            log.Add({frames.back(), frameCpu.back(), frameWork.back(), batches.back(), plainMs, updateMs,
                     updateCallerMs,
                     std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count(),
                     drawn.all, drawn.streaks});
            state.ResumeTiming();
        }
        paths = framePaths.Report(state);
        log.Write("BM_LevelFrame/" + threads);
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames, 0.5);
    const double p99 = Percentile(frames, 0.99);
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["p99_over_budget"] = p99 / kBudgetMs;
    state.counters["calling_thread_cpu_p50_ms"] = Percentile(frameCpu, 0.5);
    // The processor time of every thread of the process per frame: the work, which load from
    // elsewhere on the machine does not stretch (the wall-clock ratios are the goal).
    const double work = Percentile(frameWork, 0.5);
    const double plainWorkP50 = Percentile(plainWork, 0.5);
    state.counters["work_p50_ms"] = work;
    state.counters["plain_gl_work_p50_ms"] = plainWorkP50;
    state.counters["work_over_plain_gl"] = plainWorkP50 > 0.0 ? work / plainWorkP50 : 0.0;
    const double plainP50 = Percentile(plainFrames, 0.5);
    const double plainP99 = Percentile(plainFrames, 0.99);
    const double ratio50 = plainP50 > 0.0 ? p50 / plainP50 : 0.0;
    const double ratio99 = plainP99 > 0.0 ? p99 / plainP99 : 0.0;
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["plain_gl_p99_ms"] = plainP99;
    state.counters["p50_over_plain_gl"] = ratio50;
    state.counters["p99_over_plain_gl"] = ratio99;
    // The batches of work the driver finishes one after another in a frame, at a fixed cost each.
    state.counters["batches_p50"] = Percentile(batches, 0.5);
    state.counters["plain_gl_batches_p50"] = Percentile(plainBatches, 0.5);
    const bool bRatios = ratio50 > 0.0 && ratio50 <= kGoalRatio && ratio99 > 0.0 && ratio99 <= kGoalRatio;
    const bool bTimes = p50 <= kBudgetMs && p99 <= kGoalP99Ms;
    // The times are a goal at 8 threads; the ratios at every count.
    std::string verdict = bRatios ? " ratios within 1.25" : " ratios over 1.25";
    if (nThreads >= 8)
        verdict +=
            bTimes ? ", p50 within 16.7 ms and p99 within 25 ms" : ", p50 over 16.7 ms or p99 over 25 ms";
    state.SetLabel("LP_NUM_THREADS=" + threads + "; " + paths + ";" + verdict);
}

// The particle types of BM_ParticleFrame's load (the bodies, particles too, are the level's).
constexpr int kLoadTypes[] = {PARTICLE_LIQUID, PARTICLE_CONFETTI, PARTICLE_GLOW};

// The milliseconds of frames: wall clock, processor time of all the process's threads (the work, which
// load from elsewhere on the machine does not stretch) and of the calling thread alone (where llvmpipe
// shades vertices and sorts triangles into tiles, before its rasteriser threads start).
struct TFrameTimes
{
    std::vector<double> wall;
    std::vector<double> work;
    std::vector<double> caller;
};

// One frame drawn, presented and waited for, then the same fills on plain OpenGL: the frame's and the
// yardstick's milliseconds added to the lists. No update runs between these frames: the particles'
// records are filled as the update's last step fills them, then the game's frame is drawn.
void TimeFrameAndYardstick(CLevelShotSession& session, fillbench::PlainGLFills& plain,
                           fillbench::FillPlan& plan, TFrameTimes& frames, TFrameTimes& plainFrames,
                           CFramePaths& paths)
{
    paths.BeginFrame();
    const auto start = std::chrono::steady_clock::now();
    const double workStart = ProcessCpuMilliseconds();
    const double callerStart = ThreadCpuMilliseconds();
    session.Scene()->m_pParticles->FillVertexBuffers();
    session.DrawGameFrame();
    session.PresentAndWait();
    paths.EndFrame();
    frames.wall.push_back(MillisecondsSince(start));
    frames.work.push_back(ProcessCpuMilliseconds() - workStart);
    frames.caller.push_back(ThreadCpuMilliseconds() - callerStart);
    if (BuildFrameFillPlan(*gGlobalPointerToScene, plan))
    {
        const auto plainStart = std::chrono::steady_clock::now();
        const double plainWorkStart = ProcessCpuMilliseconds();
        const double plainCallerStart = ThreadCpuMilliseconds();
        plain.DrawFrame(plan);
        plainFrames.wall.push_back(MillisecondsSince(plainStart));
        plainFrames.work.push_back(ProcessCpuMilliseconds() - plainWorkStart);
        plainFrames.caller.push_back(ThreadCpuMilliseconds() - plainCallerStart);
    }
}

// The frame with particles in it, at the typical load (3,000 drops, 8,000 confetti, 2,000 streaks) and
// the shipped one (drops, confetti and streaks filling their slices), no update between the frames:
// the fill of the instance buffer (CPU time, goal at most 2 ms) and the frame with every pass of the
// scene (particle passes 0 to 6 among them), against the plain OpenGL yardstick drawing the same fills,
// the particles among them as their instanced quads, interleaved frame by frame (goal: median frame
// at most 1.2 x the yardstick's). Each frame is followed by the same frame without the load (its
// records hidden), both ways: the differences of the medians are what the particles
// themselves cost, ours and the yardstick's.
void BM_ParticleFrame(benchmark::State& state)
{
    const bool bShipped = state.range(0) != 0;
    const std::string threads = ProcessRasterThreads();
    StartGameWorld();
    std::vector<double> fills;
    TFrameTimes frames;
    TFrameTimes plainFrames;
    TFrameTimes bare;
    TFrameTimes plainBare;
    std::string paths;
    {
        CLevelShotSession session(GameFrameOptions());
        std::unique_ptr<fillbench::PlainGLFills> plain = OpenYardstick(state, session);
        if (!plain)
            return;
        CGameScene& scene = *gGlobalPointerToScene;
        CParticleSystem& particles = *scene.m_pParticles;
        PutParticleLoad(scene, bShipped);
        fillbench::FillPlan plan;
        CFramePaths framePaths(D3DOf(session));
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            particles.FillVertexBuffers();
            fills.push_back(MillisecondsSince(start));
            TimeFrameAndYardstick(session, *plain, plan, frames, plainFrames, framePaths);
            state.PauseTiming();
            // The load's records hidden for one frame (nothing else reads them meanwhile).
            std::uint32_t liveEnds[std::size(kLoadTypes)];
            for (std::size_t k = 0; k < std::size(kLoadTypes); ++k)
            {
                CBaseParticleType& slice = particles.GetSlice(kLoadTypes[k]);
                liveEnds[k] = slice.m_nLiveEnd;
                slice.m_nLiveEnd = slice.m_nFirst;
            }
            TimeFrameAndYardstick(session, *plain, plan, bare, plainBare, framePaths);
            for (std::size_t k = 0; k < std::size(kLoadTypes); ++k)
                particles.GetSlice(kLoadTypes[k]).m_nLiveEnd = liveEnds[k];
            state.ResumeTiming();
        }
        state.counters["drops"] = particles.GetSlice(PARTICLE_LIQUID).LiveCount();
        state.counters["confetti"] = particles.GetSlice(PARTICLE_CONFETTI).LiveCount();
        state.counters["streaks"] = particles.GetSlice(PARTICLE_GLOW).LiveCount();
        paths = framePaths.Report(state);
    }
    GetThreadWorkManager().Shutdown();
    const double p50 = Percentile(frames.wall, 0.5);
    const double plainP50 = Percentile(plainFrames.wall, 0.5);
    state.counters["fill_p50_ms"] = Percentile(fills, 0.5);
    state.counters["frame_p50_ms"] = p50;
    state.counters["plain_gl_p50_ms"] = plainP50;
    state.counters["p50_over_plain_gl"] = plainP50 > 0.0 ? p50 / plainP50 : 0.0;
    // The work beside the wall clock: on a loaded machine the wall-clock ratio drifts toward 1 as both
    // sides wait for processors alike (the wall-clock ratio is the goal).
    const double work = Percentile(frames.work, 0.5);
    const double plainWork = Percentile(plainFrames.work, 0.5);
    state.counters["work_p50_ms"] = work;
    state.counters["plain_gl_work_p50_ms"] = plainWork;
    state.counters["work_over_plain_gl"] = plainWork > 0.0 ? work / plainWork : 0.0;
    state.counters["calling_thread_cpu_p50_ms"] = Percentile(frames.caller, 0.5);
    state.counters["plain_gl_calling_thread_cpu_p50_ms"] = Percentile(plainFrames.caller, 0.5);
    state.counters["particles_calling_thread_cpu_p50_ms"] =
        Percentile(frames.caller, 0.5) - Percentile(bare.caller, 0.5);
    state.counters["plain_gl_particles_calling_thread_cpu_p50_ms"] =
        Percentile(plainFrames.caller, 0.5) - Percentile(plainBare.caller, 0.5);
    const double particlesMs = p50 - Percentile(bare.wall, 0.5);
    const double plainParticlesMs = plainP50 - Percentile(plainBare.wall, 0.5);
    state.counters["particles_p50_ms"] = particlesMs;
    state.counters["plain_gl_particles_p50_ms"] = plainParticlesMs;
    state.counters["particles_over_plain_gl"] = plainParticlesMs > 0.0 ? particlesMs / plainParticlesMs : 0.0;
    state.SetLabel(std::string(bShipped ? "shipped load" : "typical load") + ", LP_NUM_THREADS=" + threads +
                   "; " + paths + "; goals: fill <= 2 ms, frame <= 1.2 x plain GL");
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame with the game's own answers to its hooks installed (the score board's pictures, the stunts'
// and the aim's lines on the wide-line renderer, the cursors) against the same frame without them, in
// the same run: blocks of frames of the two alternate, each on a session of its own, so that load from
// elsewhere on the machine falls on both alike. Goal: the wired frame within 1.05 times the other.
void BM_WiredFrame(benchmark::State& state)
{
    constexpr int kBlockFrames = 60;
    constexpr double kGoal = 1.05;
    const std::string threads = ProcessRasterThreads();
    StartGameWorld();
    std::vector<double> wired;
    std::vector<double> unwired;
    std::string paths;
    for (auto _ : state)
    {
        for (const bool bWired : {true, false})
        {
            TLevelShotOptions options = GameFrameOptions();
            options.bWired = bWired;
            CLevelShotSession session(options);
            if (!session.IsReady())
            {
                state.SkipWithError("no OpenGL device or no sample event (run from the build folder)");
                GetThreadWorkManager().Shutdown();
                return;
            }
            session.RunUpdates(kSettleUpdates);
            for (int i = 0; i < WarmFrames(); ++i)
            {
                session.DrawGameFrame();
                session.PresentAndWait();
            }
            std::vector<double>& frames = bWired ? wired : unwired;
            CFramePaths framePaths(D3DOf(session));
            for (int i = 0; i < kBlockFrames; ++i)
            {
                framePaths.BeginFrame();
                const auto start = std::chrono::steady_clock::now();
                session.RunUpdates(1);
                session.DrawGameFrame();
                session.PresentAndWait();
                frames.push_back(MillisecondsSince(start));
                framePaths.EndFrame();
            }
            paths = framePaths.Report(state);
        }
    }
    GetThreadWorkManager().Shutdown();
    const double wiredP50 = Percentile(wired, 0.5);
    const double unwiredP50 = Percentile(unwired, 0.5);
    const double ratio = unwiredP50 > 0.0 ? wiredP50 / unwiredP50 : 0.0;
    state.counters["wired_p50_ms"] = wiredP50;
    state.counters["unwired_p50_ms"] = unwiredP50;
    state.counters["wired_over_unwired"] = ratio;
    state.SetLabel("LP_NUM_THREADS=" + threads + "; " + paths +
                   (ratio <= kGoal ? "; within 1.05x" : "; over 1.05x"));
}
BENCHMARK(BM_WiredFrame)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A value per step of the yardstick's frame (its time, the pixels it covers) summed per pass, each
// pass's sum added to the list of the segment of the same name (a segment no step names gets nothing).
template <std::size_t N>
void AddPassTimes(const fillbench::FillPlan& plan, const std::vector<double>& stepValues,
                  const char* const (&segments)[N], std::vector<std::vector<double>>& perPass)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        double sum = 0.0;
        bool bNamed = false;
        for (std::size_t k = 0; k < plan.steps.size() && k < stepValues.size(); ++k)
        {
            if (std::string(plan.steps[k].pass) != segments[i])
                continue;
            sum += stepValues[k];
            bNamed = true;
        }
        if (bNamed)
            perPass[i].push_back(sum);
    }
}

// The pixels each step of the plan covers: the whole target for a clear, else the areas of its
// rectangles and quads (overlaps counted as often as they are drawn, a second target's not again).
// Unlike the times, the count does not move with the machine's load.
std::vector<double> StepPixels(const fillbench::FillPlan& plan)
{
    std::vector<double> pixels;
    for (const fillbench::FillStep& step : plan.steps)
    {
        const fillbench::FillTarget& target = plan.targets[static_cast<std::size_t>(step.target)];
        if (step.kind == fillbench::FillStep::Kind::Clear)
        {
            pixels.push_back(static_cast<double>(target.width) * target.height);
            continue;
        }
        double area = 0.0;
        for (const fillbench::FillRect& r : step.rects)
            area += static_cast<double>(r.right - r.left) * static_cast<double>(r.bottom - r.top);
        for (const fillbench::FillQuad& q : step.quads)
        {
            // The corners in a strip's order, 0 1 3 2 round the quad.
            const fillbench::FillPoint round[4] = {q.corners[0], q.corners[1], q.corners[3], q.corners[2]};
            double twice = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                const fillbench::FillPoint& a = round[k];
                const fillbench::FillPoint& b = round[(k + 1) % 4];
                twice += static_cast<double>(a.x) * static_cast<double>(b.y) -
                         static_cast<double>(b.x) * static_cast<double>(a.y);
            }
            area += std::fabs(twice) * 0.5;
        }
        pixels.push_back(area);
    }
    return pixels;
}

// Where a frame's time goes: the scene's passes one by one, each waited for before the next starts
// (the waits keep the passes from overlapping, so the sum is above the frame's time). Beside each
// pass's time, the processor time all threads of the process spent on it (the rasteriser's threads
// with the caller's): the work, which load from elsewhere on the machine does not stretch; and the
// calling thread's own share ("<pass>_caller_cpu_p50_ms"), which the rasteriser waits on. After each
// frame the plain OpenGL yardstick draws the same fills, each step waited for, summed per pass of the
// same name ("plain_gl_<pass>_p50_ms"): which passes cost most over what the rasteriser needs. With the
// second argument 1 the frame carries BM_ParticleFrame's typical particle load and, as there, no
// update runs between frames ("update" is then empty, "records" fills the particles' records as the
// update's last step would); with 2 it carries the shipped load (every slice full) the same way. The
// frame is the game's: "records" also clears the back buffer's depth and begins the main scene target,
// which the passes draw into; "liquid" is the drops' and bodies' jelly and final blend, "late" the
// particles drawn over everything, "final" the focus blur and the final image pass into the back buffer
// (in the window), "present" the swap. "<pass>_kpixels" is the thousands of pixels the pass's fills cover
// (the yardstick's plan, which mirrors ours), summed over its draws and clears; "<pass>_batches_p50" the
// batches of work our device gave the driver in the pass (see D3D9TestWorkBatches). BM_CavernFramePasses is
// the same frame on the Cavern map, whose jelly is drawn over its depth grid.
void LevelFramePasses(benchmark::State& state, const char* pszMap)
{
    const int nThreads = static_cast<int>(state.range(0));
    const bool bParticles = state.range(1) != 0;
    const bool bShipped = state.range(1) == 2;
    const std::string threads = std::to_string(nThreads);
    StartGameWorld();
    TLevelShotOptions options = GameFrameOptions();
    if (pszMap)
        options.mapName = pszMap;
    constexpr const char* kSegments[] = {"update", "records", "shadow", "paint", "glow",   "height",
                                         "main",   "liquid",  "late",   "final", "present"};
    constexpr std::size_t kSegmentCount = std::size(kSegments);
    std::vector<std::vector<double>> times(kSegmentCount);
    std::vector<std::vector<double>> work(kSegmentCount);
    std::vector<std::vector<double>> caller(kSegmentCount);
    std::vector<std::vector<double>> plainTimes(kSegmentCount);
    std::vector<std::vector<double>> pixels(kSegmentCount);
    std::vector<std::vector<double>> batches(kSegmentCount);
    std::string paths;
    {
        CLevelShotSession session(options);
        CGameScene* scene = gGlobalPointerToScene;
        CGraphicsContext* context = session.Device().GetContext();
        CWGraphicsDevice* device = session.Device().GetDeviceWrapper();
        CGameManager* manager = gGlobalGameManager;
        CBaseRenderTarget* mainTarget = manager ? manager->GetRenderTarget(GAME_RT_MAIN_SCENE) : nullptr;
        if (!session.IsReady() || !scene || !context || !device || !mainTarget)
        {
            state.SkipWithError("no OpenGL device or no sample event");
            GetThreadWorkManager().Shutdown();
            return;
        }
        std::unique_ptr<fillbench::PlainGLFills> plain = OpenYardstick(state, session);
        if (!plain)
            return;
        if (bParticles)
            PutParticleLoad(*scene, bShipped);
        fillbench::FillPlan plan;
        std::vector<double> stepMs;
        IDirect3DDevice9* d3d = device->GetD3DDevice();
        CFramePaths framePaths(d3d);
        for (auto _ : state)
        {
            framePaths.BeginFrame();
            std::size_t segment = 0;
            auto start = std::chrono::steady_clock::now();
            double cpuStart = ProcessCpuMilliseconds();
            std::uint64_t batchesStart = D3D9TestWorkBatches(d3d);
            double callerStart = ThreadCpuMilliseconds();
            auto lap = [&]()
            {
                context->WaitForGPU();
                times[segment].push_back(MillisecondsSince(start));
                batches[segment].push_back(static_cast<double>(D3D9TestWorkBatches(d3d) - batchesStart));
                work[segment].push_back(ProcessCpuMilliseconds() - cpuStart);
                caller[segment++].push_back(ThreadCpuMilliseconds() - callerStart);
                start = std::chrono::steady_clock::now();
                cpuStart = ProcessCpuMilliseconds();
                callerStart = ThreadCpuMilliseconds();
                batchesStart = D3D9TestWorkBatches(d3d);
            };
            if (!bParticles)
                session.RunUpdates(1);
            lap();
            if (bParticles && scene->m_pParticles)
                scene->m_pParticles->FillVertexBuffers();
            // The start of the game manager's render: the full viewport, the back buffer's clear (its
            // depth only, as the final pass covers it), the picture's letterbox, the main scene target.
            device->BeginScene();
            manager->ResetViewport(0);
            manager->ClearBackBuffer();
            manager->ApplyLetterbox16x10();
            mainTarget->Begin(1);
            lap();
            scene->RenderShadowPass();
            lap();
            scene->RenderPaintPass();
            lap();
            scene->RenderGlowPass();
            lap();
            scene->RenderHeightPass();
            lap();
            scene->RenderMainLayerPass();
            lap();
            scene->SetLiquidFrameParameters();
            scene->RenderLiquid();
            lap();
            if (scene->m_pParticles)
                scene->m_pParticles->RenderPass(PARTICLE_PASS_POST_SCENE_LATE);
            lap();
            // The end of the game manager's render: the focus blur, the main scene target done, the
            // final image pass.
            if (gGameSettings.Detail != 0)
                manager->UpdateFocusBlur();
            mainTarget->End();
            manager->PostRender();
            device->EndScene();
            lap();
            context->Present();
            lap();
            framePaths.EndFrame();
            // As the scene's own frame does once it has drawn the masks: from the next frame on paint
            // accumulates and the glow keeps its trail (else every frame here would clear both).
            scene->m_bClearTargets = 0;
            state.PauseTiming();
            if (BuildFrameFillPlan(*scene, plan) && plain->DrawFrameStepByStep(plan, stepMs))
            {
                AddPassTimes(plan, stepMs, kSegments, plainTimes);
                AddPassTimes(plan, StepPixels(plan), kSegments, pixels);
            }
            state.ResumeTiming();
        }
        paths = framePaths.Report(state);
    }
    GetThreadWorkManager().Shutdown();
    for (std::size_t i = 0; i < kSegmentCount; ++i)
    {
        state.counters[std::string(kSegments[i]) + "_p50_ms"] = Percentile(times[i], 0.5);
        state.counters[std::string(kSegments[i]) + "_cpu_p50_ms"] = Percentile(work[i], 0.5);
        state.counters[std::string(kSegments[i]) + "_batches_p50"] = Percentile(batches[i], 0.5);
        state.counters[std::string(kSegments[i]) + "_caller_cpu_p50_ms"] = Percentile(caller[i], 0.5);
        if (!plainTimes[i].empty())
            state.counters["plain_gl_" + std::string(kSegments[i]) + "_p50_ms"] =
                Percentile(plainTimes[i], 0.5);
        if (!pixels[i].empty())
            state.counters[std::string(kSegments[i]) + "_kpixels"] = Percentile(pixels[i], 0.5) / 1000.0;
    }
    const char* pszLoad =
        bShipped ? ", shipped particle load" : (bParticles ? ", typical particle load" : "");
    state.SetLabel("LP_NUM_THREADS=" + threads + pszLoad + "; " + paths);
}

void BM_LevelFramePasses(benchmark::State& state)
{
    LevelFramePasses(state, nullptr);
}

void BM_CavernFramePasses(benchmark::State& state)
{
    LevelFramePasses(state, "Cavern.XML");
}

// Runs this program once for each thread count, each in a process of its own with LP_NUM_THREADS set;
// the exit status is the first failure's, else 0.
int RunOncePerThreadCount(char** argv)
{
    int status = 0;
    for (const char* pszThreads : {"2", "8"})
    {
        std::vector<std::string> environment;
        for (char** p = environ; *p; ++p)
            environment.emplace_back(*p);
        environment.push_back(std::string("LP_NUM_THREADS=") + pszThreads);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::fflush(stdout);
        pid_t child = 0;
        int childStatus = 1;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0 ||
            waitpid(child, &childStatus, 0) != child)
            childStatus = 1;
        if (status == 0 && !(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0))
            status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const char* pszThreads = std::getenv("LP_NUM_THREADS");
    if (!pszThreads || std::atoi(pszThreads) <= 0)
        return RunOncePerThreadCount(argv);
    const int nThreads = std::atoi(pszThreads);
    benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)
        ->Arg(nThreads)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_LevelFramePasses", BM_LevelFramePasses)
        ->Args({nThreads, 0})
        ->Args({nThreads, 1})
        ->Args({nThreads, 2})
        ->Iterations(100)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CavernFramePasses", BM_CavernFramePasses)
        ->Args({nThreads, 0})
        ->Iterations(100)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
