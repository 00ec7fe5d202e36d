// The catalogue of 3 themes x 20 stages x 10 events, built by LoadCatalogue and walked by
// UpdateProgress, from a folder tree on disk and from the same tree in a package, each against a plain
// std::filesystem walk that reads the same files in the same run. The goal is at most 50 ms and at
// most twice the walk.
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "platform/win32/MessageBoxScript.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/bench/BenchFolder.h"
#include "powder/bench/BenchTiming.h"
#include "testkit/game/RecordingAppServices.h"
#include "tools/packer/FolderTree.h"
#include "tools/packer/PackageWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int kThemes = 3;
constexpr int kStages = 20;
constexpr int kEvents = 10;
constexpr double kMostMilliseconds = 50.0;
constexpr double kMostRatio = 2.0;
// Target types the events take in turn: freestyle, training, score, an unnumbered bonus, combo rush.
constexpr int kTargetTypes[] = {30, 10, 20, 4, 40};

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

std::string LevelInfo(int nTargetType)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LevelInfo MapName=\"Sample.XML\" Background=\"\" "
           "Music=\"\" DisplayName=\"Event\" Scale=\"1.00\" Speed=\"1.00\" AS_TimeLimit=\"60\" "
           "Difficulty=\"1\" TargetType=\"" +
           std::to_string(nTargetType) + "\" LevelCRC32=\"12345\"/>\r\n";
}

// Data/Worlds/W0t_Theme/S01_Stage../E01_Event.. with a description, a display name per stage and two
// rounds per event.
void WriteCatalogueTree(const CBenchFolder& folder)
{
    for (int t = 1; t <= kThemes; ++t)
    {
        const std::string theme = "Data/Worlds/W0" + std::to_string(t) + "_Theme/";
        for (int s = 1; s <= kStages; ++s)
        {
            const std::string stage = theme + "S" + TwoDigits(s) + "_Stage/";
            folder.WriteFile(stage + "LevelInfo.XML", LevelInfo(30));
            folder.WriteFile(stage + "DisplayName.txt", "Stage " + std::to_string(s));
            for (int e = 1; e <= kEvents; ++e)
            {
                const std::string event = stage + "E" + TwoDigits(e) + "_Event/";
                folder.WriteFile(event + "LevelInfo.XML", LevelInfo(kTargetTypes[(s + e) % 5]));
                folder.WriteFile(event + "Round1.XML", "<Round/>");
                folder.WriteFile(event + "Round2.XML", "<Round/>");
            }
        }
    }
}

// The comparator: every entry of the tree visited, and the files the catalogue reads (descriptions
// and display names) read whole.
std::size_t WalkAndRead(const fs::path& worlds)
{
    std::size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(worlds))
    {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        if (name != "LevelInfo.XML" && name != "DisplayName.txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes += text.size();
    }
    return bytes;
}

// A bare game manager with its folders under the working folder, its in-memory profile and recorded
// neighbours, as the catalogue tests hold it.
class CCatalogueRig
{
public:
    explicit CCatalogueRig(const fs::path& folder) : m_WorkingDir(folder)
    {
        SetBaseFolder(fs::current_path().generic_string() + "/");
        m_pManager = std::make_unique<CGameManager>();
        gGlobalGameManager = m_pManager.get();
        m_pManager->SetUpFolders();
        m_pManager->m_pUserInformation = &m_pManager->m_UserInfo;
    }
    ~CCatalogueRig()
    {
        m_pManager.reset();
        gGlobalGameManager = nullptr;
        CloseGamePackages();
        SetBaseFolder("");
    }
    CCatalogueRig(const CCatalogueRig&) = delete;
    CCatalogueRig& operator=(const CCatalogueRig&) = delete;

    // Built and walked; the number of events in it.
    int BuildAndWalk()
    {
        m_pManager->LoadCatalogue();
        m_pManager->UpdateProgress();
        int events = 0;
        for (int t = 0; t < m_pManager->m_Themes.GetSize(); ++t)
        {
            for (int s = 0; s < m_pManager->m_Themes[t]->m_Stages.GetSize(); ++s)
                events += m_pManager->m_Themes[t]->m_Stages[s]->m_Events.GetSize();
        }
        return events;
    }

private:
    CBenchWorkingDir m_WorkingDir;
    MessageBoxScript m_Boxes;
    CScopedAppServices m_Services;
    std::unique_ptr<CGameManager> m_pManager;
};

// The tree on disk, and a second folder holding only the same tree packed into Data.pak.
struct TCatalogueFolders
{
    TCatalogueFolders()
    {
        WriteCatalogueTree(onDisk);
        packer::PackageWriter writer(9);
        std::string error;
        bPacked = packer::AddFolderTree(writer, onDisk.Path() / "Data", "Data/", error) &&
                  writer.WriteTo(packed.Path() / "Data.pak", error);
        if (!bPacked)
            std::fprintf(stderr, "packing the catalogue failed: %s\n", error.c_str());
    }
    CBenchFolder onDisk{"re-catalogue-bench"};
    CBenchFolder packed{"re-catalogue-bench-packed"};
    bool bPacked = false;
};

void MeasureCatalogue(benchmark::State& state, bool bInPackage)
{
    const TCatalogueFolders folders;
    if (!folders.bPacked)
    {
        state.SkipWithError("the package could not be written");
        return;
    }
    const fs::path worlds = folders.onDisk.Path() / "Data" / "Worlds";
    // The best of the runs of each, alternating, so that both meet the same state of the machine.
    double catalogue = 1e9;
    double walk = 1e9;
    int events = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(WalkAndRead(worlds));
        walk = std::min(walk, MillisecondsSince(start));

        CCatalogueRig rig(bInPackage ? folders.packed.Path() : folders.onDisk.Path());
        // Opening the package (reading its index) is part of getting at the catalogue.
        start = std::chrono::steady_clock::now();
        if (bInPackage && !OpenGameDataPackage("Data.pak"))
        {
            state.SkipWithError("the package did not open");
            return;
        }
        events = rig.BuildAndWalk();
        catalogue = std::min(catalogue, MillisecondsSince(start));
    }
    if (events != kThemes * kStages * kEvents)
    {
        state.SkipWithError("the catalogue does not hold every event");
        return;
    }
    const double ratio = catalogue / walk;
    state.counters["catalogue_ms"] = catalogue;
    state.counters["walk_ms"] = walk;
    state.counters["ratio"] = ratio;
    std::fprintf(stderr, "catalogue %s: %.2f ms, plain walk %.2f ms, ratio %.2f\n",
                 bInPackage ? "in a package" : "on disk", catalogue, walk, ratio);
    if (catalogue > kMostMilliseconds)
        state.SkipWithError("building and walking the catalogue took longer than 50 ms");
    else if (ratio > kMostRatio)
        state.SkipWithError("the catalogue took more than twice the plain walk");
}

void BM_CatalogueOnDisk(benchmark::State& state)
{
    MeasureCatalogue(state, false);
}
BENCHMARK(BM_CatalogueOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_CatalogueInPackage(benchmark::State& state)
{
    MeasureCatalogue(state, true);
}
BENCHMARK(BM_CatalogueInPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
