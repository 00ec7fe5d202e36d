// The sample event's files read as the game reads them for its level (the event folder's files, its
// map file and every file of the map's folder: whole loads, existence checks and the round count),
// with the editors' overlay in front of the install ("--edit", the overlay's folder made but empty)
// against the same reads without it, in the same run: each iteration reads the set both ways, in
// turns, and the medians are compared. The goal is at most 1.1 times the reads without the overlay.
// The install is the build's Data.pak or its Data/ folder (run it from anywhere).
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathText.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/GameLevelData.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/bench/BenchFolder.h"
#include "powder/bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr double kMostRatio = 1.1;
constexpr char kEventFolder[] = "Data/Worlds/W01_Sample/S01_Basics/E01_Freestyle/";

enum EInstall
{
    kPackage,
    kDisk,
};

// The event's files as the packages list them: everything in its folder, its map and its map's folder.
std::vector<std::string> SampleEventFiles()
{
    CGameLevelData level;
    level.Load(String((std::string(kEventFolder) + "LevelInfo.XML").c_str()));
    const std::string map = level.m_strMapName.c_str();
    const std::string mapFolder = "Data/Maps/" + map.substr(0, map.rfind('.')) + "/";
    std::vector<std::string> files{"Data/Maps/" + map};
    for (const auto& package : gPackageFiles)
    {
        package->ForEachEntry(
            [&](const char* name, std::uint32_t)
            {
                const std::string_view entry = name;
                if (entry.back() != '/' &&
                    (StartsWithNoCase(entry, kEventFolder) || StartsWithNoCase(entry, mapFolder)))
                    files.emplace_back(entry);
            });
    }
    return files;
}

// One pass over the files as the level load asks for them; returns the bytes read.
std::size_t ReadAll(const std::vector<std::string>& files)
{
    std::size_t bytes = 0;
    for (const std::string& file : files)
    {
        const std::string path = GetBaseFolder() + file;
        if (FileExists(path.c_str()) == 0)
            continue;
        CMemoryStream stream;
        if (LoadGameFile(path.c_str(), stream, 1))
            bytes += stream.GetSize();
    }
    return bytes + static_cast<std::size_t>(
                       CGameLevelData::CountRounds(String((GetBaseFolder() + kEventFolder).c_str())));
}

double TimedPass(const std::vector<std::string>& files, bool edit, std::size_t& bytes)
{
    if (edit)
        InstallEditorOverlay();
    const auto start = std::chrono::steady_clock::now();
    bytes = ReadAll(files);
    const double milliseconds = MillisecondsSince(start);
    RemoveEditorOverlay();
    return milliseconds;
}

void BM_SampleEventFiles(benchmark::State& state)
{
    const bool packaged = state.range(0) == kPackage;
    CBenchFolder folder("rez-overlay-bench");
    const fs::path built = RE_BUILT_DATA_DIR;
    if (packaged)
        fs::create_symlink(built.parent_path() / "Data.pak", folder.Path() / "Data.pak");
    else
        fs::create_directory_symlink(built, folder.Path() / "Data");
    // The package must be listed for the file names even when the disk is read.
    if (OpenGameDataPackage((built.parent_path() / "Data.pak").c_str()) != 1)
    {
        state.SkipWithError("the build's Data.pak does not open: build re_content first");
        return;
    }
    const std::vector<std::string> files = SampleEventFiles();
    if (!packaged)
        CloseGamePackages();
    else
    {
        CloseGamePackages();
        OpenGameDataPackage((folder.Path() / "Data.pak").c_str());
    }
    SetBaseFolder(folder.Path().generic_string() + "/");
    fs::create_directories(folder.Path() / "player/Editor/Data");
    SetEditorDataRoot(String((folder.Path().generic_string() + "/player/").c_str()));

    std::vector<double> plain;
    std::vector<double> edit;
    std::size_t plainBytes = 0;
    std::size_t editBytes = 0;
    bool editFirst = false;
    for (auto _ : state)
    {
        // Turns alternate, so that neither side always meets a warm or a cold cache.
        for (const bool withOverlay : {editFirst, !editFirst})
        {
            if (withOverlay)
                edit.push_back(TimedPass(files, true, editBytes));
            else
                plain.push_back(TimedPass(files, false, plainBytes));
        }
        editFirst = !editFirst;
    }
    if (plainBytes != editBytes)
        state.SkipWithError("the overlay read other bytes than the install");
    const double plainMedian = Percentile(plain, 0.5);
    const double editMedian = Percentile(edit, 0.5);
    const double ratio = plainMedian > 0.0 ? editMedian / plainMedian : 0.0;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["plain_p50_ms"] = plainMedian;
    state.counters["edit_p50_ms"] = editMedian;
    state.counters["edit_over_plain"] = ratio;
    std::printf(
        "%s: %zu files, %.3f ms without the overlay, %.3f ms with it: %.3fx (goal at most %.1fx) %s\n",
        packaged ? "package" : "disk", files.size(), plainMedian, editMedian, ratio, kMostRatio,
        ratio <= kMostRatio ? "met" : "MISSED");
    CloseGamePackages();
    SetEditorDataRoot(String());
    SetBaseFolder("");
}
BENCHMARK(BM_SampleEventFiles)->Arg(kPackage)->Arg(kDisk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
