// The faces and the confetti cannons against their comparators, in the same run:
// - fitting a face to a 200-ball Drobble against one game update of that Drobble (goal: at most 2 ms);
// - 30 faced Drobbles' face updates against the game update of the same 30 bodies (goal: at most
//   0.3 ms and 10 % of it);
// - one step of both cannons at the peak of the side burst (detail 2, about 1,600 pieces) against
//   1,600 bare EmitParticle calls on the same emitter (goal: at most 0.3 ms and 1.5 times it).
// Processor time of the thread, medians reported as counters (ms) with the ratios.
#include "powder/App/GameSettings.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/bench/BenchTiming.h"
#include "powder/scenes/LatticeMesh.h"
#include "testkit/game/RecordingGameManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kConfettiSlice = 3;
constexpr int kSixtiethSubsteps = 10;
// The side burst's pulses: cannon 0 at full intensity from 0.07 s to 0.12 s, cannon 1 from 0.12 s to
// 0.17 s.
constexpr float kFirstPulsePeak = 0.095f;
constexpr float kSecondPulsePeak = 0.145f;

// A level world whose faces come from a test game manager's pools.
struct TFaceWorld
{
    TFaceWorld()
    {
        manager.ServeFaces();
        world = std::make_unique<CCollisionScene>(CCollisionScene::kLiveGroups);
    }
    CRecordingGameManager manager;
    std::unique_ptr<CCollisionScene> world;
};

double MedianOf(std::vector<double> samples)
{
    return Percentile(std::move(samples), 0.5);
}

void BM_FitFaceOn200Balls(benchmark::State& state)
{
    TFaceWorld faces;
    // A disc of radius 38 holds about 200 balls 5 apart.
    CPowderGroup* pGroup = AddMesh(*faces.world, DiscMesh(D3DXVECTOR2(600.0f, 600.0f), 38.0f), JELLY_DROBBLE);
    pGroup->UpdateCenterAndVelocity();
    std::vector<double> fits;
    std::vector<double> updates;
    for (auto _ : state)
    {
        CJellyFace* pFace = faces.manager.AllocateFace();
        pGroup->m_pFace = pFace;
        double t0 = ThreadCpuMilliseconds();
        const bool bPlaced = pFace->InitFromGroup(pGroup);
        fits.push_back(ThreadCpuMilliseconds() - t0);
        if (bPlaced)
        {
            faces.manager.FreeFace(pFace);
            pGroup->m_pFace = nullptr;
        }
        t0 = ThreadCpuMilliseconds();
        faces.world->RunFrame();
        updates.push_back(ThreadCpuMilliseconds() - t0);
    }
    state.counters["balls"] = static_cast<double>(pGroup->m_dwNumBalls);
    state.counters["fit_ms"] = MedianOf(fits);
    state.counters["update_ms"] = MedianOf(updates);
    state.counters["fit_per_update"] = MedianOf(fits) / MedianOf(updates);
}
BENCHMARK(BM_FitFaceOn200Balls)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_ThirtyFaceUpdates(benchmark::State& state)
{
    TFaceWorld faces;
    faces.world->AddFloor(0.0f, 1900.0f, 100.0f);
    std::vector<CJellyFace*> placed;
    for (int i = 0; i < 30; ++i)
    {
        const D3DXVECTOR2 at(100.0f + static_cast<float>(i % 10) * 170.0f,
                             200.0f + static_cast<float>(i / 10) * 170.0f);
        // 30 discs of about 120 balls stay within the physics world's 4,000 balls.
        CPowderGroup* pGroup = AddMesh(*faces.world, DiscMesh(at, 29.0f), JELLY_DROBBLE);
        pGroup->UpdateCenterAndVelocity();
        CJellyFace* pFace = faces.manager.AllocateFace();
        pGroup->m_pFace = pFace;
        if (pFace->InitFromGroup(pGroup))
            placed.push_back(pFace);
    }
    std::vector<double> faceTimes;
    std::vector<double> frameTimes;
    for (auto _ : state)
    {
        double t0 = ThreadCpuMilliseconds();
        // The frame includes each face's update (from the contact analysis): the faces' own share is
        // measured apart and taken off.
        faces.world->RunFrame();
        const double fFrame = ThreadCpuMilliseconds() - t0;
        t0 = ThreadCpuMilliseconds();
        for (CJellyFace* pFace : placed)
        {
            if (pFace->GetGroup())
                pFace->Update();
        }
        const double fFaces = ThreadCpuMilliseconds() - t0;
        faceTimes.push_back(fFaces);
        frameTimes.push_back(fFrame - fFaces);
    }
    state.counters["faces"] = static_cast<double>(placed.size());
    state.counters["faces_ms"] = MedianOf(faceTimes);
    state.counters["bodies_update_ms"] = MedianOf(frameTimes);
    state.counters["faces_share"] = MedianOf(faceTimes) / MedianOf(frameTimes);
}
BENCHMARK(BM_ThirtyFaceUpdates)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_CannonsAtPeak(benchmark::State& state)
{
    CRecordingGameManager manager;
    CCollisionScene world(CCollisionScene::kLiveGroups);
    CGameScene& scene = world.Scene();
    scene.m_fLeft = 0.0f;
    scene.m_fRight = 1600.0f;
    scene.m_fTop = 900.0f;
    gGameSettings.Detail = 2;
    // The load is counted per 1/60 s step (48,000 pieces a second from each cannon at the peak of the
    // side burst): ten physics steps of 1/600 s. The game's scene steps 8/600 s at a level speed of 1,
    // where the same peak makes about 1,280 pieces.
    scene.m_nSubsteps = kSixtiethSubsteps;
    CConfettiCannonManager& cannons = CConfettiCannonManager::GetInstance();
    CBaseEmitter& emitter = scene.m_PopEmitter;
    std::vector<double> cannonTimes;
    std::vector<double> bareTimes;
    double fPieces = 0.0;
    for (auto _ : state)
    {
        cannons.ResetAll();
        cannons.FirePattern(kCannonBurst);
        // Each cannon in the middle of its pulse at full intensity (the two pulses follow each other).
        cannons.Cannon(0).m_fTime = kFirstPulsePeak;
        cannons.Cannon(1).m_fTime = kSecondPulsePeak;
        scene.m_pParticles->ClearParticles(kConfettiSlice);
        double t0 = ThreadCpuMilliseconds();
        cannons.Cannon(0).Update();
        cannons.Cannon(1).Update();
        cannonTimes.push_back(ThreadCpuMilliseconds() - t0);
        fPieces = static_cast<double>(scene.m_pParticles->GetSlice(kConfettiSlice).LiveCount());
        scene.m_pParticles->ClearParticles(kConfettiSlice);
        const D3DXVECTOR3 at(10.0f, 20.0f, 0.0f);
        const D3DXVECTOR3 velocity(100.0f, 50.0f, 0.0f);
        const D3DXVECTOR3 axis(0.0f, 0.0f, 1.0f);
        t0 = ThreadCpuMilliseconds();
        for (int i = 0; i < 1600; ++i)
            emitter.EmitParticle(at, velocity, axis, 0);
        bareTimes.push_back(ThreadCpuMilliseconds() - t0);
    }
    cannons.ResetAll();
    state.counters["pieces"] = fPieces;
    state.counters["cannons_ms"] = MedianOf(cannonTimes);
    state.counters["bare_1600_ms"] = MedianOf(bareTimes);
    state.counters["cannons_per_bare"] = MedianOf(cannonTimes) / MedianOf(bareTimes);
}
BENCHMARK(BM_CannonsAtPeak)->Iterations(60)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
