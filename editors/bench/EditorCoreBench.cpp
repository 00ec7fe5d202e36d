// The round editor against the plain work it wraps, headless (no device), each side alternating with
// its comparator in one run, medians compared:
// - 500 eight-ball Drobbles: one edit-mode update (CGameScene::Update) with the pointer over empty
//   space, and one while a Drobble is dragged, against one play update of the same scene:
//   edit_to_play (goal: at most 0.2) and drag_to_play (goal: at most 1.35);
// - Ctrl+S of that 4,000-ball round (capture, round file, level CRC and level info, into the editors'
//   overlay) against CaptureScene and SaveRoundFile alone: save_to_plain (goal: at most 1.2);
// - Ctrl+N before 20 saved rounds (every later file renumbered) against 20 plain SaveRoundFile calls
//   of those rounds: renumber_to_plain (goal: at most 2).
#include "editors/LevelEditor.h"
#include "editors/bench/BenchTiming.h"
#include "editors/bench/EditedBenchLevel.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr char kEvent[] = "W01_Sample/S01_Basics/E07_Rounds";
constexpr int kDrobbles = 500;
constexpr int kRingOfEight = 0;
constexpr float kSpacing = 24.0f;
constexpr int kMovedRounds = 20;

using editors_bench::CEditedBenchLevel;
using editors_bench::Median;
using editors_bench::Nanoseconds;

int BallCount(const CGameScene& scene)
{
    int nBalls = 0;
    for (const CPowderGroup* pGroup : scene.m_Groups)
        nBalls += pGroup->m_Balls.GetSize();
    return nBalls;
}

// The round's own bodies taken out and 500 eight-ball Drobbles built in rows over the level's floor.
// The number of balls in the scene.
int FillWithDrobbles(CGameScene& scene)
{
    scene.RemoveAllPowderGroups();
    const float fLeft = scene.m_fLeft + 2.0f * kSpacing;
    const int nColumns = static_cast<int>((scene.m_fRight - scene.m_fLeft - 4.0f * kSpacing) / kSpacing);
    for (int i = 0; i < kDrobbles && nColumns > 0; ++i)
    {
        const D3DXVECTOR2 vAt(fLeft + kSpacing * static_cast<float>(i % nColumns),
                              scene.m_fBottom + 2.0f * kSpacing +
                                  kSpacing * static_cast<float>(i / nColumns));
        CPowderBall* pPowder = scene.m_PowderPool.Allocate(1);
        if (!pPowder)
            break;
        pPowder->Reset();
        if (!pPowder->BuildShape(vAt, D3DXVECTOR2(0.0f, 0.0f), JELLY_DROBBLE, kRingOfEight, 0))
        {
            scene.m_PowderPool.Free(pPowder, 1);
            break;
        }
    }
    return BallCount(scene);
}

// High over the level's middle: no body lies under the pointer.
D3DXVECTOR2 EmptySpot(const CGameScene& scene)
{
    return D3DXVECTOR2((scene.m_fLeft + scene.m_fRight) * 0.5f, scene.m_fTop - 20.0f);
}

// One whole update of the scene, timed; the bookkeeping after it and the end of a drag's single step
// (the frame's render) are not.
double TimedUpdate(CGameScene& scene)
{
    const double fNanoseconds = Nanoseconds([&] { scene.Update(); });
    scene.PostStepUpdate();
    scene.m_bSingleStep = 0;
    return fNanoseconds;
}

void BM_EditUpdateAgainstPlayUpdate(benchmark::State& state)
{
    CEditedBenchLevel level(kEvent, "re_bench_edit_update");
    if (!level.IsLoaded())
    {
        state.SkipWithError("the sample event did not load");
        return;
    }
    CGameScene& scene = level.Scene();
    const int nBalls = FillWithDrobbles(scene);
    const D3DXVECTOR2 vEmpty = EmptySpot(scene);
    std::vector<double> playSamples;
    std::vector<double> editSamples;
    std::vector<double> dragSamples;
    for (auto _ : state)
    {
        scene.SetEditMode(0);
        playSamples.push_back(TimedUpdate(scene));
        scene.SetEditMode(1);
        level.Feed(vEmpty);
        editSamples.push_back(TimedUpdate(scene));
        // The press grabs the Drobble under the pointer; the next update drags it toward the pointer.
        const CPowderGroup* pGroup =
            scene.m_Groups.IsEmpty() ? nullptr : scene.m_Groups[scene.m_Groups.GetSize() / 2];
        if (!pGroup || pGroup->m_Powders.IsEmpty())
        {
            state.SkipWithError("no Drobble left to drag");
            return;
        }
        const D3DXVECTOR2 vCentre = pGroup->m_Powders[0]->m_vCenter;
        level.Feed(vCentre, {}, true);
        TimedUpdate(scene);
        level.Feed(vCentre + D3DXVECTOR2(3.0f, 3.0f), {}, true);
        dragSamples.push_back(TimedUpdate(scene));
        level.Feed(vCentre);
        TimedUpdate(scene);
    }
    const int nBallsAtEnd = BallCount(scene);
    if (nBallsAtEnd * 10 < nBalls * 9)
    {
        state.SkipWithError("the play updates took the Drobbles out of the scene");
        return;
    }
    const double fPlay = Median(playSamples);
    const double fEdit = Median(editSamples);
    const double fDrag = Median(dragSamples);
    state.counters["balls"] = nBalls;
    state.counters["balls_at_end"] = nBallsAtEnd;
    state.counters["play_us"] = fPlay * 1e-3;
    state.counters["edit_us"] = fEdit * 1e-3;
    state.counters["drag_us"] = fDrag * 1e-3;
    state.counters["edit_to_play"] = fEdit / fPlay;
    state.counters["drag_to_play"] = fDrag / fPlay;
}

void BM_SaveLargeRound(benchmark::State& state)
{
    CEditedBenchLevel level(kEvent, "re_bench_save_round");
    if (!level.IsLoaded())
    {
        state.SkipWithError("the sample event did not load");
        return;
    }
    CGameScene& scene = level.Scene();
    const int nBalls = FillWithDrobbles(scene);
    const D3DXVECTOR2 vEmpty = EmptySpot(scene);
    const std::string plainPath =
        (std::filesystem::temp_directory_path() / "re_bench_plain_round.XML").string();
    const String plainFile(plainPath.c_str());
    std::vector<double> saveSamples;
    std::vector<double> plainSamples;
    for (auto _ : state)
    {
        level.Feed(vEmpty);
        level.Feed(vEmpty, {VK_CONTROL, 'S'});
        saveSamples.push_back(Nanoseconds([&] { level.Editor().HandleRoundKeys(scene); }));
        plainSamples.push_back(Nanoseconds(
            [&]
            {
                CGameRound round;
                round.CaptureScene();
                SaveRoundFile(plainFile, &round);
            }));
    }
    const bool bSaved =
        !level.Editor().m_FileReport.empty() && level.Editor().m_FileReport[0].rfind("wrote ", 0) == 0;
    std::filesystem::remove(plainPath);
    if (!bSaved)
    {
        state.SkipWithError("Ctrl+S wrote nothing");
        return;
    }
    const double fSave = Median(saveSamples);
    const double fPlain = Median(plainSamples);
    state.counters["balls"] = nBalls;
    state.counters["save_ms"] = fSave * 1e-6;
    state.counters["plain_ms"] = fPlain * 1e-6;
    state.counters["save_to_plain"] = fSave / fPlain;
}

// The editor's keys at the pointer for one update, without the rest of the update.
void RoundKeys(CEditedBenchLevel& level, std::initializer_list<int> keys)
{
    const D3DXVECTOR2 vAt(0.0f, 0.0f);
    level.Feed(vAt);
    level.Feed(vAt, keys);
    level.Editor().HandleRoundKeys(level.Scene());
}

void BM_RenumberTwentyRounds(benchmark::State& state)
{
    CEditedBenchLevel level(kEvent, "re_bench_renumber");
    if (!level.IsLoaded())
    {
        state.SkipWithError("the sample event did not load");
        return;
    }
    CGameScene& scene = level.Scene();
    // Round 1's bodies pasted into new rounds after it, each saved, until 20 saved rounds follow it.
    RoundKeys(level, {VK_CONTROL, 'C'});
    while (scene.m_Rounds.GetSize() < kMovedRounds + 1)
    {
        RoundKeys(level, {VK_CONTROL, 'N'});
        RoundKeys(level, {VK_CONTROL, 'V'});
        RoundKeys(level, {VK_CONTROL, 'S'});
    }
    const std::filesystem::path plainFolder =
        std::filesystem::temp_directory_path() / "re_bench_plain_rounds";
    std::filesystem::create_directories(plainFolder);
    std::vector<double> renumberSamples;
    std::vector<double> plainSamples;
    for (auto _ : state)
    {
        scene.m_nCurrentRound = 0;
        scene.m_pCurrentRound = scene.m_Rounds[0];
        renumberSamples.push_back(Nanoseconds([&] { RoundKeys(level, {VK_CONTROL, 'N'}); }));
        // The inserted empty round is deleted again, the files moving back down.
        RoundKeys(level, {VK_CONTROL, 'D'});
        plainSamples.push_back(Nanoseconds(
            [&]
            {
                for (int i = 1; i <= kMovedRounds; ++i)
                {
                    const std::string path =
                        (plainFolder / ("Round" + std::to_string(i + 1) + ".XML")).string();
                    SaveRoundFile(String(path.c_str()), scene.m_Rounds[i]);
                }
            }));
    }
    std::error_code error;
    std::filesystem::remove_all(plainFolder, error);
    if (scene.m_Rounds.GetSize() != kMovedRounds + 1)
    {
        state.SkipWithError("the round list did not come back to its length");
        return;
    }
    const double fRenumber = Median(renumberSamples);
    const double fPlain = Median(plainSamples);
    state.counters["rounds_moved"] = kMovedRounds;
    state.counters["renumber_ms"] = fRenumber * 1e-6;
    state.counters["plain_ms"] = fPlain * 1e-6;
    state.counters["renumber_to_plain"] = fRenumber / fPlain;
}
} // namespace

BENCHMARK(BM_EditUpdateAgainstPlayUpdate)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLargeRound)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberTwentyRounds)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
