// The particles in motion, each against its comparator in the same run, on the level of
// powder_bench_frame (the sample event's level with six Drobbles, loaded on the null device), at the
// typical load (3,000 drops, 8,000 confetti) and the shipped one (the simulated slices full). Run from
// the build folder, where Data/ is; the frame of the same loads is in powder_bench_frame.
//
// - BM_ConfettiRun: one confetti run on SIMD lanes (eight pieces at a time on AVX2, else four),
//   against a plain scalar loop of the same formulas over the same rows with the same run (goal: at
//   least twice as fast); and the same run as the game's job on a pool of one worker (goal: at most
//   1.5 ms for 50,016 pieces).
// - BM_LiquidUpdate: the drops' update on the level's grid, lines and bodies, against a plain loop of
//   gravity and drag over the same drops (goal: at least 5,000 drops per millisecond).
// - BM_UpdateWithConfettiJob: the level's update with the typical confetti on the job beside the
//   physics (joined at its end), against the same update without confetti, interleaved update by
//   update with the two taking turns at going first, on pools of 2 and 8 workers (goal: at most 5 %
//   more). Beside the wall times, the game thread's processor time and the whole process's: pin the
//   run to a fixed set of cores (taskset) on a busy machine.
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/ConfettiStep.h"
#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "powder/bench/ParticleLoad.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

constexpr int kDrobbles = 6;

std::vector<CConfettiWind> FourWinds(const CGameScene& scene)
{
    std::vector<CConfettiWind> winds(4);
    for (std::size_t k = 0; k < winds.size(); ++k)
    {
        const float x =
            scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * (0.2f + 0.2f * static_cast<float>(k));
        winds[k].Init(x, (scene.m_fTop + scene.m_fBottom) * 0.5f, 3000.0f, -1000.0f, 400.0f);
    }
    return winds;
}

// The frame benchmark's level on the null device, run from the build folder.
class CBenchLevel
{
public:
    CBenchLevel()
    {
        std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
        TLevelShotOptions options;
        options.nDrobbles = kDrobbles;
        options.bNullDevice = true;
        m_pSession = std::make_unique<CLevelShotSession>(options);
        if (m_pSession->IsReady())
            m_pSession->RunUpdates(30);
    }
    bool IsReady() const { return m_pSession->IsReady(); }
    // Whether the level is there; the benchmark is skipped when it is not.
    bool IsReadyFor(benchmark::State& state) const
    {
        if (!IsReady())
            state.SkipWithError("no sample event (run from the build folder)");
        return IsReady();
    }
    CGameScene& Scene() { return *m_pSession->Scene(); }
    CParticleSystem& Particles() { return *Scene().m_pParticles; }
    CLevelShotSession& Session() { return *m_pSession; }

private:
    std::unique_ptr<CLevelShotSession> m_pSession;
};

void BM_ConfettiRun(benchmark::State& state)
{
    const bool bShipped = state.range(0) != 0;
    CBenchLevel level;
    if (!level.IsReadyFor(state))
        return;
    CParticleSystem& particles = level.Particles();
    const int nPieces = bShipped ? particles.GetSlice(PARTICLE_CONFETTI).m_nCapacity : kTypicalConfetti;
    std::vector<TParticle> rows;
    for (int i = 0; i < nPieces; ++i)
        rows.push_back(MakeConfettiPiece(level.Scene()));
    const std::vector<CConfettiWind> winds = FourWinds(level.Scene());
    TConfettiJobInput input;
    input.fStepTime = 1.0f / 60.0f;
    input.fBlurAmount = 0.35f;
    input.vTumbleAxis = D3DXVECTOR3(0.6f, 0.0f, 0.8f);
    const TConfettiRun run = MakeConfettiRun(input, winds.data(), static_cast<int>(winds.size()));

    // The job as the game runs it: the slice filled, one worker.
    CThreadWorkManager& pool = GetThreadWorkManager();
    pool.OverrideProcessorCount(2);
    pool.Initialize(128);
    particles.ClearParticles(PARTICLE_CONFETTI);
    for (const TParticle& row : rows)
    {
        // One at a time, as emissions take them: the slice's last record too.
        const int nIndex = particles.AllocateParticle(PARTICLE_CONFETTI);
        if (nIndex >= 0)
            *particles.GetRecord(nIndex) = row;
    }
    particles.m_PendingWinds.Resize(0);

    std::vector<double> simd;
    std::vector<double> plain;
    std::vector<double> job;
    std::vector<TParticle> work(rows.size());
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(work.data()), rows.data(), rows.size() * sizeof(TParticle));
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            RunConfettiSimd(work.data(), 0, static_cast<std::uint32_t>(work.size()), run));
        simd.push_back(MillisecondsSince(start));
        std::memcpy(static_cast<void*>(work.data()), rows.data(), rows.size() * sizeof(TParticle));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            RunConfettiScalar(work.data(), 0, static_cast<std::uint32_t>(work.size()), run));
        plain.push_back(MillisecondsSince(start));
        for (const CConfettiWind& wind : winds)
            particles.AddWind(wind);
        particles.StartConfettiUpdate();
        particles.HandConfettiJobToPool();
        particles.WaitForConfettiUpdate();
        job.push_back(particles.m_fLastConfettiJobMs);
    }
    pool.Shutdown();
    const double fSimd = Percentile(simd, 0.5);
    const double fPlain = Percentile(plain, 0.5);
    state.counters["pieces"] = static_cast<double>(nPieces);
    state.counters["simd_ms"] = fSimd;
    state.counters["plain_scalar_ms"] = fPlain;
    state.counters["speedup_over_plain"] = fSimd > 0.0 ? fPlain / fSimd : 0.0;
    state.counters["job_on_one_worker_ms"] = Percentile(job, 0.5);
    state.SetLabel(bShipped ? "shipped load (50,016 pieces); goals: job <= 1.5 ms, speedup >= 2"
                            : "typical load (8,000 pieces); goal: speedup >= 2");
}
BENCHMARK(BM_ConfettiRun)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The comparator of the drops' update: gravity, drag, motion, life and fade, nothing met.
void PlainDropLoop(TParticle* pDrops, int n, float T)
{
    const float b = 1.5f * T;
    for (int i = 0; i < n; ++i)
    {
        TParticle& p = pDrops[i];
        const float w = p.m_fWeight;
        p.m_vVel.x -= p.m_vVel.x * 1.5f * b * w;
        p.m_vVel.y += (-980.0f - 1.5f * p.m_vVel.y) * b * w;
        p.m_vPos.x += p.m_vVel.x * b;
        p.m_vPos.y += p.m_vVel.y * b;
        p.m_fLife -= b;
        p.m_fAge += 0.016666668f;
        const float a = std::min(1.0f, p.m_fLife * 5.0f) * 255.0f;
        p.m_Color = (p.m_Color & 0x00FFFFFFu) | ((a > 0.0f ? static_cast<std::uint32_t>(a) : 0u) << 24);
    }
}

void BM_LiquidUpdate(benchmark::State& state)
{
    const bool bShipped = state.range(0) != 0;
    CBenchLevel level;
    if (!level.IsReadyFor(state))
        return;
    CParticleSystem& particles = level.Particles();
    CBaseParticleType& liquid = particles.GetSlice(PARTICLE_LIQUID);
    const int nDrops = bShipped ? liquid.m_nCapacity - 1 : kTypicalDrops;
    std::vector<TParticle> drops;
    for (int i = 0; i < nDrops; ++i)
        drops.push_back(MakeDrop(level.Scene()));
    const float T = level.Scene().GetStepTime();
    std::vector<double> update;
    std::vector<double> plain;
    std::vector<TParticle> work(drops.size());
    for (auto _ : state)
    {
        particles.ClearParticles(PARTICLE_LIQUID);
        const int nFirst = particles.ReserveParticles(PARTICLE_LIQUID, nDrops);
        std::memcpy(static_cast<void*>(particles.GetRecord(nFirst)), drops.data(),
                    drops.size() * sizeof(TParticle));
        auto start = std::chrono::steady_clock::now();
        liquid.Update();
        update.push_back(MillisecondsSince(start));
        std::memcpy(static_cast<void*>(work.data()), drops.data(), drops.size() * sizeof(TParticle));
        start = std::chrono::steady_clock::now();
        PlainDropLoop(work.data(), nDrops, T);
        benchmark::DoNotOptimize(work.data());
        plain.push_back(MillisecondsSince(start));
    }
    particles.ClearParticles(PARTICLE_LIQUID);
    const double fUpdate = Percentile(update, 0.5);
    const double fPlain = Percentile(plain, 0.5);
    state.counters["drops"] = static_cast<double>(nDrops);
    state.counters["update_ms"] = fUpdate;
    state.counters["drops_per_ms"] = fUpdate > 0.0 ? nDrops / fUpdate : 0.0;
    state.counters["plain_loop_ms"] = fPlain;
    state.counters["plain_drops_per_ms"] = fPlain > 0.0 ? nDrops / fPlain : 0.0;
    state.SetLabel(bShipped ? "shipped load (15,007 drops); goal: >= 5,000 drops per ms"
                            : "typical load (3,000 drops); goal: >= 5,000 drops per ms");
}
BENCHMARK(BM_LiquidUpdate)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene's update with the confetti job joined at its end (the post-step work after it, the fill of
// the instance buffer among it, is not timed: that is the frame's, measured in powder_bench_frame). Wall
// time, the game thread's processor time and the whole process's, side by side: on a loaded machine the
// wall time of a 1 ms update swings by more than the 5 % asked, while the game thread's processor time
// shows what the job put on it.
void TimeSceneUpdate(CBenchLevel& level, benchclock::FrameTimes& times, std::vector<double>* pWaits = nullptr)
{
    CGameScene& scene = level.Scene();
    times.Measure(
        [&]
        {
            scene.Update();
            const auto wait = std::chrono::steady_clock::now();
            scene.m_pParticles->WaitForConfettiUpdate();
            if (pWaits)
                pWaits->push_back(MillisecondsSince(wait));
        });
    scene.PostStepUpdate();
}

// Both sides start from the same load of drops; only the side with confetti has pieces.
void RefillForUpdate(CBenchLevel& level, bool bConfetti)
{
    CParticleSystem& particles = level.Particles();
    particles.ClearParticles(PARTICLE_CONFETTI);
    if (bConfetti)
        FillParticleSlice(particles, PARTICLE_CONFETTI, kTypicalConfetti,
                          [&] { return MakeConfettiPiece(level.Scene()); });
    FillParticleSlice(particles, PARTICLE_LIQUID,
                      kTypicalDrops - static_cast<int>(particles.GetSlice(PARTICLE_LIQUID).LiveCount()),
                      [&] { return MakeDrop(level.Scene()); });
}

void BM_UpdateWithConfettiJob(benchmark::State& state)
{
    const auto nWorkers = static_cast<std::uint32_t>(state.range(0));
    CThreadWorkManager& pool = GetThreadWorkManager();
    pool.OverrideProcessorCount(nWorkers + 1);
    pool.Initialize(128);
    {
        CBenchLevel level;
        if (!level.IsReadyFor(state))
        {
            pool.Shutdown();
            return;
        }
        CParticleSystem& particles = level.Particles();
        benchclock::FrameTimes with;
        benchclock::FrameTimes without;
        std::vector<double> waits;
        std::vector<double> jobs;
        bool bWithFirst = true;
        for (auto _ : state)
        {
            // The two sides take turns at going first, so neither always follows the other's state
            // (its caches, its workers asleep or spinning).
            for (int nSide = 0; nSide < 2; ++nSide)
            {
                const bool bConfetti = (nSide == 0) == bWithFirst;
                state.PauseTiming();
                RefillForUpdate(level, bConfetti);
                state.ResumeTiming();
                TimeSceneUpdate(level, bConfetti ? with : without, bConfetti ? &waits : nullptr);
                if (bConfetti)
                    jobs.push_back(particles.m_fLastConfettiJobMs);
            }
            bWithFirst = !bWithFirst;
        }
        particles.ClearParticles(PARTICLE_CONFETTI);
        const double fWith = with.MedianMs();
        const double fWithout = without.MedianMs();
        state.counters["with_confetti_ms"] = fWith;
        state.counters["without_confetti_ms"] = fWithout;
        state.counters["with_over_without"] = fWithout > 0.0 ? fWith / fWithout : 0.0;
        state.counters["game_thread_cpu_with_ms"] = with.MedianCpuMs();
        state.counters["game_thread_cpu_without_ms"] = without.MedianCpuMs();
        state.counters["game_thread_cpu_with_over_without"] =
            without.MedianCpuMs() > 0.0 ? with.MedianCpuMs() / without.MedianCpuMs() : 0.0;
        state.counters["process_cpu_with_ms"] = with.MedianProcessCpuMs();
        state.counters["process_cpu_without_ms"] = without.MedianProcessCpuMs();
        state.counters["wait_ms"] = Percentile(waits, 0.5);
        // Updates whose wait took a good part of the job: the job ran (or finished) on the caller.
        const double fJobMs = Percentile(jobs, 0.5);
        state.counters["long_wait_share"] =
            waits.empty() ? 0.0
                          : static_cast<double>(std::count_if(waits.begin(), waits.end(),
                                                              [&](double w) { return w > 0.25 * fJobMs; })) /
                                static_cast<double>(waits.size());
        state.counters["job_ms"] = fJobMs;
        state.counters["groups"] = level.Scene().m_Groups.GetSize();
    }
    pool.Shutdown();
    state.SetLabel(std::to_string(nWorkers) + " workers; goal: with confetti at most 1.05 x without");
}
BENCHMARK(BM_UpdateWithConfettiJob)
    ->Arg(2)
    ->Arg(8)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
