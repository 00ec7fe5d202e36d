// The round-target editor's update over 100 clouds and 100 tutorial elements (headless, no device),
// the pointer moving from update to update, against a bare nearest-point loop over the same 200
// positions; alternating in one run, medians compared: update_us (goal: at most 20) and
// update_to_nearest (goal: at most 3).
#include "coreengine/FileIO/BaseFolder.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/HeadlessLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both counts fill the 10 x 10 grid of GridPoint exactly; an index of 100 would start an eleventh
// row at y = 970.
constexpr int kClouds = 100;
constexpr int kElements = 100;
constexpr int kSpots = 64;

// The samples come in by value, so sorting leaves the caller's order alone. At least one sample is
// needed, and with an even count the upper of the two middle values is returned: 2000 samples give
// the one at index 1000.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double Nanoseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

// A point of a 10 x 10 grid over the level, offset per kind so that clouds and elements do not meet.
D3DXVECTOR2 GridPoint(int n, float fOffset)
{
    // The last digit picks the column and the tens pick the row: n = 37 with an offset of 17 gives
    // x = 150 + 1120 + 17 = 1287 and y = 120 + 255 + 17 = 392.
    return D3DXVECTOR2(150.0f + 160.0f * static_cast<float>(n % 10) + fOffset,
                       120.0f + 85.0f * static_cast<float>(n / 10) + fOffset);
}

// The built game's folder as the working folder and a player folder of its own, for the bench's life.
class CBenchFolders
{
public:
    // The old working folder is read in the initializer list, before the body changes it; the
    // destructor needs it to go back.
    CBenchFolders()
        : m_Previous(std::filesystem::current_path()),
          m_Player(std::filesystem::temp_directory_path() / "re_bench_target_editor")
    {
        std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
        std::filesystem::create_directories(m_Player);
    }
    ~CBenchFolders()
    {
        // The overloads with an error code do not report a failed file operation by throwing,
        // which would end the process from inside a destructor.
        std::error_code error;
        std::filesystem::remove_all(m_Player, error);
        std::filesystem::current_path(m_Previous, error);
    }
    // A copy's destructor would delete the player folder and switch the working folder while the
    // first object still relied on both.
    CBenchFolders(const CBenchFolders&) = delete;
    CBenchFolders& operator=(const CBenchFolders&) = delete;
    const std::filesystem::path& Player() const { return m_Player; }

private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Player;
};

class CTargetEditorBench
{
public:
    CTargetEditorBench()
    {
        // m_Folders is already built when this body runs, so the current path is the built game's
        // folder by now.
        SetBaseFolder(std::filesystem::current_path().string());
        SetEditorDataRoot(String((m_Folders.Player().string() + "/").c_str()));
        InstallEditorOverlay();
        THeadlessLevelOptions options;
        options.eventPath = "W01_Sample/S02_Tricks/E01_SlideTraining";
        m_pLevel = std::make_unique<CHeadlessLevel>(options);
        std::string error;
        m_bLoaded = m_pLevel->Load(error);
        if (!m_bLoaded)
            return;
        CGameScene& scene = m_pLevel->Scene();
        scene.m_pEditorHook = &m_Editor;
        scene.SetEditMode(1);
        scene.RemoveAllPowderGroups();
        scene.m_pCurrentRound->Start();
        // T comes before the placing keys, and IsReady checks afterwards that the target editor is
        // on.
        Press('T', D3DXVECTOR2(0.0f, 0.0f));
        for (int i = 0; i < kClouds; ++i)
            Press(VK_F1, GridPoint(i, 0.0f));
        // Elements the event brings along count towards the total: with 3 present, 97 presses
        // follow, the first at grid place 3.
        while (scene.m_pCurrentRound->m_TutorialElements.GetSize() < kElements)
            Press(VK_F3, GridPoint(scene.m_pCurrentRound->m_TutorialElements.GetSize(), 40.0f));
        // The positions are copied once, after the last press, so Nearest walks one plain array
        // and does not follow later changes in the round.
        for (const CRoundTarget& target : scene.m_pCurrentRound->m_Targets)
            m_Positions.emplace_back(target.m_fPosX, target.m_fPosY);
        for (const CTutorialElement* pElement : scene.m_pCurrentRound->m_TutorialElements)
            m_Positions.push_back(pElement->m_vPos);
    }

    // The level is destroyed here by hand because m_Editor is declared after it and would
    // otherwise go first, with the scene still holding a hook to it.
    ~CTargetEditorBench()
    {
        if (m_pLevel)
            m_pLevel->Scene().m_pEditorHook = nullptr;
        m_pLevel.reset();
        RemoveEditorOverlay();
        SetEditorDataRoot(String());
        SetBaseFolder("");
    }

    bool IsReady() const
    {
        // m_bLoaded is tested first so that the scene is not touched after a failed load. More
        // than kClouds targets are accepted, since the event may have its own.
        return m_bLoaded && m_Editor.IsTargetEditorOn() &&
               m_pLevel->Scene().m_pCurrentRound->m_Targets.GetSize() >= kClouds;
    }

    // The pointer at the spot, nothing pressed: the editor's input of one update.
    void Point(const D3DXVECTOR2& vAt)
    {
        TEditorInput input;
        input.anPrevKeys = m_Last.anKeys;
        input.bWorldMouse = true;
        input.vWorldMouse = vAt;
        m_Editor.FeedInput(input);
        m_Last = input;
    }

    void UpdateTargets() { m_Editor.UpdateTargetEditor(m_pLevel->Scene()); }

    float Nearest(const D3DXVECTOR2& vAt) const
    {
        // Squared distances are compared and the root is taken once at the end, which keeps the
        // baseline loop bare.
        float fBest = std::numeric_limits<float>::max();
        for (const D3DXVECTOR2& v : m_Positions)
        {
            const float dx = v.x - vAt.x;
            const float dy = v.y - vAt.y;
            fBest = std::min(fBest, dx * dx + dy * dy);
        }
        return std::sqrt(fBest);
    }

    std::size_t PositionCount() const { return m_Positions.size(); }

private:
    // One press takes two frames: the first with the key down, the second with it up. Without the
    // second, the next F1 in a row would look like a key still held.
    void Press(int nKey, const D3DXVECTOR2& vAt)
    {
        TEditorInput input;
        input.anPrevKeys = m_Last.anKeys;
        input.anKeys[nKey & 0xFF] = 1;
        input.bWorldMouse = true;
        input.vWorldMouse = vAt;
        m_Editor.FeedInput(input);
        m_Last = input;
        CGameScene& scene = m_pLevel->Scene();
        scene.UpdatePhysicsFrame();
        scene.PostStepUpdate();
        Point(vAt);
        scene.UpdatePhysicsFrame();
        scene.PostStepUpdate();
    }

    // Declared first, so the folders are set up before the other members and given back after all
    // of them are gone.
    CBenchFolders m_Folders;
    std::unique_ptr<CHeadlessLevel> m_pLevel;
    CLevelEditor m_Editor;
    TEditorInput m_Last;
    std::vector<D3DXVECTOR2> m_Positions;
    bool m_bLoaded = false;
};

void BM_UpdateTargetEditor(benchmark::State& state)
{
    CTargetEditorBench bench;
    if (!bench.IsReady())
    {
        state.SkipWithError("the sample event did not load into the target editor");
        return;
    }
    std::vector<D3DXVECTOR2> spots;
    // 37 and 100 share no factor, so the 64 spots are all different and jump about the grid:
    // places 0, 37, 74, 11 and so on. The offset of 17 falls between the clouds at 0 and the
    // elements at 40.
    for (int i = 0; i < kSpots; ++i)
        spots.push_back(GridPoint((i * 37) % 100, 17.0f));
    std::vector<double> updateSamples;
    std::vector<double> nearestSamples;
    float fSink = 0.0f;
    int n = 0;
    for (auto _ : state)
    {
        const D3DXVECTOR2& vAt = spots[static_cast<std::size_t>(n++ % kSpots)];
        // The input is fed outside both timings, so update_us holds the target editor's update
        // alone.
        bench.Point(vAt);
        updateSamples.push_back(Nanoseconds([&] { bench.UpdateTargets(); }));
        nearestSamples.push_back(Nanoseconds([&] { fSink += bench.Nearest(vAt); }));
    }
    // The summed distances are used here so that the compiler cannot drop the nearest-point loop
    // as work without a result.
    benchmark::DoNotOptimize(fSink);
    const double fUpdate = Median(updateSamples);
    const double fNearest = Median(nearestSamples);
    state.counters["positions"] = static_cast<double>(bench.PositionCount());
    state.counters["update_us"] = fUpdate * 1e-3;
    state.counters["nearest_us"] = fNearest * 1e-3;
    state.counters["update_to_nearest"] = fUpdate / fNearest;
}
} // namespace

// 2000 iterations visit each spot at least 31 times. The time the library prints covers both
// measurements together; the counters hold them apart.
BENCHMARK(BM_UpdateTargetEditor)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
