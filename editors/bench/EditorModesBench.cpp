// Two of the editor's modes, headless (no device), each alternating with its comparator in one run,
// medians compared:
// - the round-target editor's update over 100 clouds and 100 tutorial elements, the pointer moving
//   from update to update, against a bare nearest-point loop over the same 200 positions: update_us
//   (goal: at most 20) and update_to_nearest (goal: at most 3);
// - a tone edit with T held over all of 8 LED screens against SetToneAll and DeriveTones called
//   directly with the same values: edit_to_direct (goal: at most 1.5).
#include "editors/LevelEditor.h"
#include "editors/bench/BenchTiming.h"
#include "editors/bench/EditedBenchLevel.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int kClouds = 100;
constexpr int kElements = 100;
constexpr int kSpots = 64;
constexpr int kScreens = 8;

using editors_bench::Median;
using editors_bench::Nanoseconds;

// A point of a 10 x 10 grid over the level, offset per kind so that clouds and elements do not meet.
D3DXVECTOR2 GridPoint(int n, float fOffset)
{
    return D3DXVECTOR2(150.0f + 160.0f * static_cast<float>(n % 10) + fOffset,
                       120.0f + 85.0f * static_cast<float>(n / 10) + fOffset);
}

// LED screens without meshes: the editor only reads and sets their values.
class CBenchBackScreens final : public CBackScreens
{
public:
    CBenchBackScreens(int nScreens, int nRounds)
    {
        for (int i = 0; i < nScreens; ++i)
        {
            auto* pScreen = new CLEDScreen();
            pScreen->m_RoundTones.Resize(nRounds);
            m_Screens.Add(pScreen);
        }
    }
};

class CEditorBench
{
public:
    CEditorBench() : m_Level("W01_Sample/S02_Tricks/E01_SlideTraining", "re_bench_target_editor")
    {
        if (!m_Level.IsLoaded())
            return;
        CGameScene& scene = m_Level.Scene();
        m_Level.Press({'T'}, D3DXVECTOR2(0.0f, 0.0f));
        for (int i = 0; i < kClouds; ++i)
            m_Level.Press({VK_F1}, GridPoint(i, 0.0f));
        while (scene.m_pCurrentRound->m_TutorialElements.GetSize() < kElements)
            m_Level.Press({VK_F3}, GridPoint(scene.m_pCurrentRound->m_TutorialElements.GetSize(), 40.0f));
        for (const CRoundTarget& target : scene.m_pCurrentRound->m_Targets)
            m_Positions.emplace_back(target.m_fPosX, target.m_fPosY);
        for (const CTutorialElement* pElement : scene.m_pCurrentRound->m_TutorialElements)
            m_Positions.push_back(pElement->m_vPos);
    }

    bool IsReady()
    {
        return m_Level.IsLoaded() && m_Level.Editor().IsTargetEditorOn() &&
               m_Level.Scene().m_pCurrentRound->m_Targets.GetSize() >= kClouds;
    }

    // The pointer at the spot, nothing pressed: the editor's input of one update.
    void Point(const D3DXVECTOR2& vAt) { m_Level.Feed(vAt); }

    void UpdateTargets() { m_Level.Editor().UpdateTargetEditor(m_Level.Scene()); }

    // Eight screens, all of them chosen, and T held; false when the scene has screens of its own.
    bool HoldToneOverEightScreens()
    {
        CGameScene& scene = m_Level.Scene();
        delete scene.m_pBackScreens;
        scene.m_pBackScreens = new CBenchBackScreens(kScreens, scene.m_Rounds.GetSize());
        m_Level.Editor().m_nSelectedScreen = kScreens;
        return scene.m_pBackScreens->Screens().GetSize() == kScreens;
    }

    // One update's pointer with T held, as the editor reads it before its modes run.
    void PointHoldingT(const D3DXVECTOR2& vAt)
    {
        TEditorInput input;
        input.anPrevKeys[static_cast<unsigned char>('T')] = 1;
        input.anKeys[static_cast<unsigned char>('T')] = 1;
        input.bWorldMouse = true;
        input.vWorldMouse = vAt;
        m_Level.Editor().FeedInput(input);
        m_Level.Editor().UpdateMouse(m_Level.Scene());
    }

    void UpdateBackground() { m_Level.Editor().UpdateBackgroundEditor(m_Level.Scene()); }

    CBackScreens& Screens() { return *m_Level.Scene().m_pBackScreens; }

    float Nearest(const D3DXVECTOR2& vAt) const
    {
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
    editors_bench::CEditedBenchLevel m_Level;
    std::vector<D3DXVECTOR2> m_Positions;
};

void BM_UpdateTargetEditor(benchmark::State& state)
{
    CEditorBench bench;
    if (!bench.IsReady())
    {
        state.SkipWithError("the sample event did not load into the target editor");
        return;
    }
    std::vector<D3DXVECTOR2> spots;
    for (int i = 0; i < kSpots; ++i)
        spots.push_back(GridPoint((i * 37) % 100, 17.0f));
    std::vector<double> updateSamples;
    std::vector<double> nearestSamples;
    float fSink = 0.0f;
    int n = 0;
    for (auto _ : state)
    {
        const D3DXVECTOR2& vAt = spots[static_cast<std::size_t>(n++ % kSpots)];
        bench.Point(vAt);
        updateSamples.push_back(Nanoseconds([&] { bench.UpdateTargets(); }));
        nearestSamples.push_back(Nanoseconds([&] { fSink += bench.Nearest(vAt); }));
    }
    benchmark::DoNotOptimize(fSink);
    const double fUpdate = Median(updateSamples);
    const double fNearest = Median(nearestSamples);
    state.counters["positions"] = static_cast<double>(bench.PositionCount());
    state.counters["update_us"] = fUpdate * 1e-3;
    state.counters["nearest_us"] = fNearest * 1e-3;
    state.counters["update_to_nearest"] = fUpdate / fNearest;
}
void BM_ToneEditOverEightScreens(benchmark::State& state)
{
    CEditorBench bench;
    if (!bench.IsReady() || !bench.HoldToneOverEightScreens())
    {
        state.SkipWithError("the sample event did not load into the editor");
        return;
    }
    std::vector<double> editSamples;
    std::vector<double> directSamples;
    int n = 0;
    for (auto _ : state)
    {
        // The pointer sweeps right and back, so that the hue changes every update.
        const float x = 400.0f + static_cast<float>(n % 50) * 4.0f;
        ++n;
        bench.PointHoldingT(D3DXVECTOR2(x, 500.0f));
        editSamples.push_back(Nanoseconds([&] { bench.UpdateBackground(); }));
        CBackScreens& screens = bench.Screens();
        const float* afTone = screens.Screens()[0]->m_afTones[SCREEN_TONE_HIGH];
        const float fHue = afTone[0] >= 359.0f ? 0.0f : afTone[0] + 1.0f;
        const float fLightness = afTone[1];
        const float fSaturation = afTone[2];
        directSamples.push_back(Nanoseconds(
            [&]
            {
                screens.SetToneAll(SCREEN_TONE_HIGH, fHue, fLightness, fSaturation);
                for (CLEDScreen* pScreen : screens.Screens())
                    pScreen->DeriveTones();
            }));
    }
    const double fEdit = Median(editSamples);
    const double fDirect = Median(directSamples);
    state.counters["screens"] = kScreens;
    state.counters["edit_us"] = fEdit * 1e-3;
    state.counters["direct_us"] = fDirect * 1e-3;
    state.counters["edit_to_direct"] = fEdit / fDirect;
}
} // namespace

BENCHMARK(BM_UpdateTargetEditor)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToneEditOverEightScreens)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
