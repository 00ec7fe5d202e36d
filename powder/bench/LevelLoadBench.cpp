// The level's load on OpenGL (llvmpipe), as re-levelshot makes it: a new scene loads the sample
// event's level (or, in BM_CavernLevelLoad, the Cavern map in its place) through the game manager and
// gets six Drobbles. Each iteration is a load with the
// shadow map already in the cache; the very first load of the run, with an empty cache (the shadow map
// made, every effect compiled), is reported on its own. Two figures, each against its goal:
// - load: the player's wait, to the first frame drawn, presented and finished (at most 100 ms);
// - ready: the load's own work, to the level ready to draw with every upload finished on the device
//   (the device's work is waited for right after the load, before the first frame's draw), within 2x
//   of the yardstick (also given in processor time of the process, steadier on a busy machine). The
//   frame itself is the frame benchmark's; draw_p50_ms shows it here, so that work moved from the
//   load into the first draw stays in sight.
//
// The yardstick, in the same run: reading the same files directly and decoding them (the XML with
// the engine's parser, the textures with the image decoder), nothing made on the device. The files are
// those a cached load opens, recorded during one untimed load.
//
// The cache folder ($XDG_CACHE_HOME) is a fresh folder of this run's own, removed at the end. Run
// from the build folder, where Data/ is, under xvfb-run -a.
#include "coreengine/ProcessMemory.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/XML/XMLParser.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "powder/App/GameSettings.h"
#include "powder/bench/BenchTiming.h"
#include "powder/bench/OpenedFileLog.h"
#include "tools/levelshot/LevelShot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr double kGoalMs = 100.0;
constexpr double kGoalRatio = 2.0;
constexpr int kDrobbles = 6;

std::string LowerExtension(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The game's own files: the content tree and what the game keeps in its user folders, not the
// libraries' (fonts, locale, shader caches of the driver).
bool IsGameFile(const std::string& path)
{
    return path.find("Data/") != std::string::npos || path.find("RozarEzadeviz") != std::string::npos;
}

std::vector<std::uint8_t> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes;
    if (!in)
        return bytes;
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Reads every file and decodes those the load decodes; the number of files that decoded.
int ReadAndDecode(const std::vector<std::string>& files)
{
    int decoded = 0;
    for (const std::string& path : files)
    {
        const std::vector<std::uint8_t> bytes = ReadWhole(path);
        const std::string extension = LowerExtension(path);
        if (extension == ".xml")
        {
            ISAXCallback ignore;
            CXMLParser parser;
            parser.SetCallback(&ignore);
            decoded += SUCCEEDED(parser.ParseBuffer(bytes.data(), bytes.size())) ? 1 : 0;
        }
        else if (extension == ".dds" || extension == ".png" || extension == ".tga" || extension == ".jpg")
        {
            d3dxtex::TextureImage image;
            decoded += d3dxtex::DecodeImageFile(bytes, image).Ok() ? 1 : 0;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    return decoded;
}

// Milliseconds of each step of a load to its first frame: the level made, its uploads finished on the
// device, the first frame drawn and presented.
struct TLoadSteps
{
    std::vector<double> level;
    std::vector<double> finish;
    std::vector<double> ready;
    // Processor time of the whole process to the level ready: steadier than wall time on a busy machine.
    std::vector<double> readyCpu;
    std::vector<double> draw;
    std::vector<double> present;
};

void LoadToFirstFrame(CLevelShotSession& session, TLoadSteps* pSteps = nullptr)
{
    const auto loadStart = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMilliseconds();
    session.LoadLevel();
    const double level = MillisecondsSince(loadStart);
    auto start = std::chrono::steady_clock::now();
    session.FinishDeviceWork();
    const double finish = MillisecondsSince(start);
    const double ready = MillisecondsSince(loadStart);
    const double readyCpu = ProcessCpuMilliseconds() - cpuStart;
    start = std::chrono::steady_clock::now();
    session.DrawFrame();
    const double draw = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    session.PresentAndWait();
    if (pSteps)
    {
        pSteps->level.push_back(level);
        pSteps->finish.push_back(finish);
        pSteps->ready.push_back(ready);
        pSteps->readyCpu.push_back(readyCpu);
        pSteps->draw.push_back(draw);
        pSteps->present.push_back(MillisecondsSince(start));
    }
}

// The event's level, or the named map of Data/Maps played in its place (empty: the event's own).
void LevelLoad(benchmark::State& state, const std::string& mapName)
{
    // The heap as the game sets it up.
    KeepFreedMemoryForReuse();
    const fs::path cache = fs::temp_directory_path() / ("re-levelload-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(cache, error);
    fs::create_directories(cache, error);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    GetThreadWorkManager().Initialize(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    gGameSettings.Detail = 2;
    TLevelShotOptions options;
    options.nDrobbles = kDrobbles;
    options.bLoadLevel = false;
    options.mapName = mapName;
    std::vector<double> loads;
    std::vector<double> direct;
    std::vector<double> directCpu;
    TLoadSteps steps;
    double firstLoad = 0.0;
    std::size_t nFiles = 0;
    {
        CLevelShotSession session(options);
        if (!session.HasEvent())
        {
            state.SkipWithError(
                "no OpenGL device or no sample event (run from the build folder under xvfb-run -a)");
            GetThreadWorkManager().Shutdown();
            return;
        }
        auto start = std::chrono::steady_clock::now();
        LoadToFirstFrame(session);
        firstLoad = MillisecondsSince(start);
        StartRecordingOpenedFiles();
        LoadToFirstFrame(session);
        std::vector<std::string> files = StopRecordingOpenedFiles();
        files.erase(
            std::remove_if(files.begin(), files.end(), [](const std::string& f) { return !IsGameFile(f); }),
            files.end());
        nFiles = files.size();
        for (auto _ : state)
        {
            start = std::chrono::steady_clock::now();
            LoadToFirstFrame(session, &steps);
            loads.push_back(MillisecondsSince(start));
            start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuMilliseconds();
            benchmark::DoNotOptimize(ReadAndDecode(files));
            directCpu.push_back(ProcessCpuMilliseconds() - cpuStart);
            direct.push_back(MillisecondsSince(start));
        }
    }
    GetThreadWorkManager().Shutdown();
    fs::remove_all(cache, error);
    const double p50 = Percentile(loads, 0.5);
    const double readyP50 = Percentile(steps.ready, 0.5);
    const double directP50 = Percentile(direct, 0.5);
    const double ratio = directP50 > 0.0 ? readyP50 / directP50 : 0.0;
    state.counters["first_load_ms"] = firstLoad;
    state.counters["load_p50_ms"] = p50;
    state.counters["load_p99_ms"] = Percentile(loads, 0.99);
    state.counters["ready_p50_ms"] = readyP50;
    state.counters["ready_p99_ms"] = Percentile(steps.ready, 0.99);
    state.counters["level_p50_ms"] = Percentile(steps.level, 0.5);
    state.counters["finish_p50_ms"] = Percentile(steps.finish, 0.5);
    state.counters["draw_p50_ms"] = Percentile(steps.draw, 0.5);
    state.counters["present_p50_ms"] = Percentile(steps.present, 0.5);
    state.counters["direct_p50_ms"] = directP50;
    state.counters["ready_over_direct"] = ratio;
    const double readyCpuP50 = Percentile(steps.readyCpu, 0.5);
    const double directCpuP50 = Percentile(directCpu, 0.5);
    state.counters["ready_cpu_p50_ms"] = readyCpuP50;
    state.counters["direct_cpu_p50_ms"] = directCpuP50;
    state.counters["ready_cpu_over_direct_cpu"] = directCpuP50 > 0.0 ? readyCpuP50 / directCpuP50 : 0.0;
    state.counters["goal_ratio"] = kGoalRatio;
    state.counters["files"] = static_cast<double>(nFiles);
    state.counters["goal_ms"] = kGoalMs;
    const bool met = p50 <= kGoalMs && directP50 > 0.0 && ratio <= kGoalRatio;
    state.SetLabel(met ? "first frame within 100 ms, ready within 2x"
                       : "first frame over 100 ms or ready over 2x");
}
void BM_LevelLoad(benchmark::State& state)
{
    LevelLoad(state, std::string());
}
BENCHMARK(BM_LevelLoad)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Cavern map, a level with depth: its depth layer and the jelly's cell over the depth plane.
void BM_CavernLevelLoad(benchmark::State& state)
{
    LevelLoad(state, "Cavern.XML");
}
BENCHMARK(BM_CavernLevelLoad)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
