// The floating camera's update on the sample level against the level's whole update, in the same run
// (goal: at most 20 us a frame and 2 % of the level's update); and the cut-out mesh of the cave's
// render mask (three windows, about 2,000 edges) and of one 4,096-edge outline against CGAL's bare
// constrained triangulation of the same edges (goal: at most 50 ms and 5 times the bare triangulation).
// The parts are timed in the thread's processor time, medians of the run. Run it from anywhere: it
// reads the build's Data/.
#include "powder/Effects/FloatingCamera.h"
#include "powder/Lines/OutlineFile.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/GameScene.h"
#include "powder/bench/BenchTiming.h"
#include "powder/scenes/HeadlessLevel.h"
#include "testkit/game/ScriptedInput.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kUpdatesIntoTheRound = 120;
constexpr int kLongOutlinePoints = 4096;

void EnterBuildFolder()
{
    std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
}

// The sample event loaded and played into its first round, with the game's own camera in place of the
// recording one the headless level uses.
class CLevelWithCamera
{
public:
    CLevelWithCamera() : m_Level(TEventOptions())
    {
        EnterBuildFolder();
        m_bLoaded = m_Level.Load(m_Error);
        if (!m_bLoaded)
            return;
        CGameScene& scene = m_Level.Scene();
        delete scene.m_pCamera;
        scene.m_pCamera = new CFloatingCamera();
        m_Level.StartAttempt();
        m_Input.Start(m_Level.Manager());
        for (int i = 0; i < kUpdatesIntoTheRound; ++i)
            Update();
    }
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& Error() const { return m_Error; }
    void Update() { m_Level.Update(m_Input, m_nUpdate++); }
    CFloatingCamera& Camera() { return *m_Level.Scene().m_pCamera; }

private:
    static THeadlessLevelOptions TEventOptions()
    {
        THeadlessLevelOptions options;
        options.eventPath = "W01_Sample/S01_Basics/E01_Freestyle";
        return options;
    }

    CHeadlessLevel m_Level;
    CScriptedInput m_Input;
    std::string m_Error;
    int m_nUpdate = 0;
    bool m_bLoaded = false;
};


// One level update (which includes the camera's) and one more camera update, timed apart, every
// iteration: the camera's share of the level's update comes from one run.
void BM_CameraAgainstLevelUpdate(benchmark::State& state)
{
    CLevelWithCamera level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    std::vector<double> levelTimes;
    std::vector<double> cameraTimes;
    for (auto _ : state)
    {
        double fStart = ThreadCpuMilliseconds();
        level.Update();
        levelTimes.push_back((ThreadCpuMilliseconds() - fStart) * 1000.0);
        fStart = ThreadCpuMilliseconds();
        level.Camera().Update();
        cameraTimes.push_back((ThreadCpuMilliseconds() - fStart) * 1000.0);
    }
    const double fLevel = Percentile(levelTimes, 0.5);
    const double fCamera = Percentile(cameraTimes, 0.5);
    state.counters["level_update_us"] = fLevel;
    state.counters["camera_update_us"] = fCamera;
    state.counters["camera_share_pct"] = fLevel > 0.0 ? 100.0 * fCamera / fLevel : 0.0;
}
BENCHMARK(BM_CameraAgainstLevelUpdate)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The camera's update alone, for its own figure.
void BM_CameraUpdate(benchmark::State& state)
{
    CLevelWithCamera level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    for (auto _ : state)
        level.Camera().Update();
}
BENCHMARK(BM_CameraUpdate)->Unit(benchmark::kMicrosecond);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using BareTriangulation =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Default, CGAL::Exact_predicates_tag>;

// The comparator's input: every outline's points, and each outline closed into a ring of edges.
struct TEdges
{
    std::vector<Kernel::Point_2> points;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
};

TEdges EdgesOf(const std::vector<std::vector<D3DXVECTOR2>>& outlines)
{
    TEdges out;
    for (const std::vector<D3DXVECTOR2>& outline : outlines)
    {
        const std::size_t f = out.points.size();
        for (std::size_t i = 0; i < outline.size(); ++i)
        {
            out.points.emplace_back(outline[i].x, outline[i].y);
            out.edges.emplace_back(f + i, i + 1 < outline.size() ? f + i + 1 : f);
        }
    }
    return out;
}

// The outlines beside a mask as the mesh reads them (the loader's closing copy dropped).
std::vector<std::vector<D3DXVECTOR2>> ReadOutlines(const std::string& base)
{
    std::vector<std::vector<D3DXVECTOR2>> outlines;
    for (int n = 0;; ++n)
    {
        DynArray<D3DXVECTOR2> points;
        int nCount = 0;
        int nColour = 0;
        if (!LoadOutline(String((base + std::to_string(n) + ".XML").c_str()), points, nCount, nColour))
            break;
        outlines.emplace_back(points.begin(), points.end() - 1);
    }
    return outlines;
}

// A wavy ring of 4,096 points written as an outline file beside an empty mask picture.
std::string WriteLongOutline(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Long_RenderMask.JPG") << "mask";
    std::ofstream out(folder / "Long_RenderMask0.XML");
    out << "<Outline><color>0</color><count>" << kLongOutlinePoints << "</count><data>";
    for (int i = 0; i < kLongOutlinePoints; ++i)
    {
        const double a = 2.0 * 3.14159265358979 * i / kLongOutlinePoints;
        const double r = 500.0 * (1.0 + 0.1 * std::sin(17.0 * a) + 0.05 * std::sin(43.0 * a));
        out << 960.0 + r * std::cos(a) << ' ' << 540.0 + 0.9 * r * std::sin(a) << ' ';
    }
    out << "</data></Outline>\n";
    return (folder / "Long_RenderMask.JPG").string();
}

struct DeleteMesh
{
    void operator()(CCutOutMesh* p) const { delete p; }
};

// LoadOutlines of the mask and the bare triangulation of the same edges, interleaved, in one run.
void RunMeshAgainstBare(benchmark::State& state, const std::string& maskPath)
{
    const std::string base = maskPath.substr(0, maskPath.rfind('.'));
    const TEdges edges = EdgesOf(ReadOutlines(base));
    if (edges.points.empty())
    {
        state.SkipWithError(("no outlines beside " + maskPath).c_str());
        return;
    }
    std::vector<double> meshTimes;
    std::vector<double> bareTimes;
    unsigned nTriangles = 0;
    for (auto _ : state)
    {
        double fStart = ThreadCpuMilliseconds();
        std::unique_ptr<CCutOutMesh, DeleteMesh> pMesh(new CCutOutMesh());
        if (!pMesh || !pMesh->LoadOutlines(String(maskPath.c_str())))
        {
            state.SkipWithError("the mesh was not built");
            return;
        }
        nTriangles = pMesh->GetTriangleCount();
        meshTimes.push_back(ThreadCpuMilliseconds() - fStart);
        fStart = ThreadCpuMilliseconds();
        BareTriangulation cdt;
        cdt.insert_constraints(edges.points.begin(), edges.points.end(), edges.edges.begin(),
                               edges.edges.end());
        benchmark::DoNotOptimize(cdt.number_of_faces());
        bareTimes.push_back(ThreadCpuMilliseconds() - fStart);
    }
    const double fMesh = Percentile(meshTimes, 0.5);
    const double fBare = Percentile(bareTimes, 0.5);
    state.counters["edges"] = static_cast<double>(edges.edges.size());
    state.counters["triangles"] = nTriangles;
    state.counters["mesh_ms"] = fMesh;
    state.counters["bare_cdt_ms"] = fBare;
    state.counters["mesh_over_bare"] = fBare > 0.0 ? fMesh / fBare : 0.0;
}

void BM_CaveMaskAgainstBareTriangulation(benchmark::State& state)
{
    EnterBuildFolder();
    RunMeshAgainstBare(state, "Data/Maps/Cavern/CavernFront_RenderMask.JPG");
}
BENCHMARK(BM_CaveMaskAgainstBareTriangulation)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LongOutlineAgainstBareTriangulation(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("re-camera-bench-" + std::to_string(::getpid()));
    const std::string mask = WriteLongOutline(folder);
    RunMeshAgainstBare(state, mask);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(BM_LongOutlineAgainstBareTriangulation)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
