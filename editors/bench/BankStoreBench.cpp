// Storing a creature into a bank of 200 (Alt+A: the capture, the placing and renumbering of every
// entry, and the bank's file) against writing that bank alone (SaveRoundFile of the same round),
// alternating in one run, medians compared: store_to_save (goal: at most 1.5).
#include "editors/CreatureBankRecords.h"
#include "editors/bench/BenchTiming.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Round/GameRound.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kEntries = 200;
constexpr int kShapeRing = 0;

using editors_bench::Median;
using editors_bench::Nanoseconds;

void BM_StoreIntoBank(benchmark::State& state)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    CPowderGroup* pGroup = world.AddShape(D3DXVECTOR2(400.0f, 300.0f), JELLY_DROBBLE, kShapeRing);
    CGameRound bank;
    const TBankEntry entry = CaptureBankEntry(*pGroup);
    for (int i = 0; i < kEntries; ++i)
    {
        TBankEntry copy = entry;
        // Sizes spread over the bank, so a store lands in its middle.
        for (PowderLoadInfo& powder : copy.powders)
            for (float& fRadius : powder.m_Radii)
                fRadius *= 1.0f + 0.005f * static_cast<float>(i);
        InsertBankEntry(bank, copy);
    }
    const std::string path = (std::filesystem::temp_directory_path() / "re_bench_bank.XML").string();
    const String filePath(path.c_str());
    std::vector<double> storeSamples;
    std::vector<double> saveSamples;
    for (auto _ : state)
    {
        int nPlace = -1;
        storeSamples.push_back(Nanoseconds(
            [&]
            {
                nPlace = InsertBankEntry(bank, CaptureBankEntry(*pGroup));
                SaveRoundFile(filePath, &bank);
            }));
        RemoveBankEntry(bank, nPlace);
        saveSamples.push_back(Nanoseconds([&] { SaveRoundFile(filePath, &bank); }));
    }
    const double fStore = Median(storeSamples);
    const double fSave = Median(saveSamples);
    state.counters["entries"] = kEntries;
    state.counters["store_ms"] = fStore * 1e-6;
    state.counters["save_ms"] = fSave * 1e-6;
    state.counters["store_to_save"] = fStore / fSave;
    std::filesystem::remove(path);
}
} // namespace

BENCHMARK(BM_StoreIntoBank)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
