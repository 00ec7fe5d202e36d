// The sample rounds event played headless on one core against the time the game takes to play it
// (its updates at 60 per second), and the level's restart against one scene update of the level.
// Also the updates of 20 tutorial elements of every kind watching 50 groups, against the same scene
// update of the level (goal: at most 20 us, under 1 % of it).
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/scenes/HeadlessLevel.h"
#include "powder/scenes/RoundsEventPlay.h"
#include "testkit/game/ScriptedInput.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

constexpr int kLongestUpdates = 60 * 120;
constexpr double kUpdatesPerSecond = 60.0;
// Updates played into the first round before a restart or an update is measured: the round's
// Drobble has entered and is sliding.
constexpr int kUpdatesIntoTheRound = 120;

// The built Data/ tree is beside the working folder the level reads from.
void EnterDataFolder()
{
    std::filesystem::current_path(std::filesystem::path(RE_BUILT_DATA_DIR).parent_path());
}

// The whole event: catalogue, level load, the scripted play to the score menu and the restart. The
// rate counter is seconds of play per second of run (x real time).
void BM_HeadlessEvent(benchmark::State& state)
{
    EnterDataFolder();
    double fPlayedSeconds = 0.0;
    for (auto _ : state)
    {
        TRoundsEventPlay play;
        std::string error;
        if (!PlayRoundsEvent(THeadlessLevelOptions{}, kLongestUpdates, play, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        fPlayedSeconds = play.nUpdates / kUpdatesPerSecond;
        state.counters["scene_s"] = play.fSimulatedSeconds;
        state.counters["updates"] = play.nUpdates;
    }
    state.counters["played_s"] = fPlayedSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        fPlayedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level loaded, its attempt started and played into the first round.
class CLevelInPlay
{
public:
    CLevelInPlay() : m_Level(THeadlessLevelOptions{})
    {
        EnterDataFolder();
        m_bLoaded = m_Level.Load(m_Error);
        if (!m_bLoaded)
            return;
        m_Level.StartAttempt();
        m_Input.Start(m_Level.Manager());
        PlayInto();
    }
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& Error() const { return m_Error; }
    void PlayInto()
    {
        for (int i = 0; i < kUpdatesIntoTheRound; ++i)
            Update();
    }
    void Update() { m_Level.Update(m_Input, m_nUpdate++); }
    CGameScene& Scene() { return m_Level.Scene(); }

private:
    CHeadlessLevel m_Level;
    CScriptedInput m_Input;
    std::string m_Error;
    int m_nUpdate = 0;
    bool m_bLoaded = false;
};

// The comparator: one scene update of the level in play.
void BM_SceneUpdateOfTheLevel(benchmark::State& state)
{
    CLevelInPlay level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    for (auto _ : state)
        level.Update();
    state.counters["groups"] = level.Scene().m_Groups.GetSize();
}
BENCHMARK(BM_SceneUpdateOfTheLevel)->Unit(benchmark::kMicrosecond);

// The restart of the level in play: every attempt is played into its first round again before the
// next restart is measured.
void BM_RestartLevel(benchmark::State& state)
{
    CLevelInPlay level;
    if (!level.IsLoaded())
    {
        state.SkipWithError(level.Error().c_str());
        return;
    }
    for (auto _ : state)
    {
        level.Scene().RestartLevel();
        state.PauseTiming();
        level.PlayInto();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestartLevel)->Unit(benchmark::kMicrosecond);

// 20 tutorial elements of every kind in a round of a bare scene with 50 groups in flight after their
// mid-air action: the barriers test every group for a crossing (none of the right sort crosses), the
// enforcers run their rules (far from their circles, their delays never run out), the bubbles look
// for their sensei. One iteration is one update of every element.
constexpr int kTutorialGroups = 50;
constexpr double kElementsGoalUs = 20.0;

class CTutorialLoad
{
public:
    CTutorialLoad()
    {
        m_pScene = std::make_unique<CGameScene>();
        CGameScene& scene = *m_pScene;
        scene.m_fLeft = 0.0f;
        scene.m_fRight = 2000.0f;
        scene.m_fTop = 1200.0f;
        scene.m_fFrameTime = 1.0f / 60.0f;
        scene.m_GroupPool.Init(kTutorialGroups, 1);
        for (int i = 0; i < kTutorialGroups; ++i)
        {
            CPowderGroup* pGroup = scene.m_GroupPool.Allocate(1);
            pGroup->Reset();
            pGroup->m_nJellyType = JELLY_DROBBLE;
            pGroup->m_nState = GROUP_STATE_AFTER_ACTION;
            pGroup->m_bActed = 1;
            // Every group passes the barriers' lines against their arrows.
            const float x = 40.0f * static_cast<float>(i);
            pGroup->m_vPrevCentre = D3DXVECTOR2(x - 5.0f, 300.0f);
            pGroup->m_vCentre = D3DXVECTOR2(x + 5.0f, 300.0f);
            scene.m_Groups.Add(pGroup);
        }
        scene.m_Groups[kTutorialGroups - 1]->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
        m_pController = new CPlayerController(0, -1);
        m_pController->m_pGroup = scene.m_Groups[0];
        m_pController->m_nRoundMoves = 1;
        scene.m_apControllers[0] = m_pController;
        scene.m_nControllers = 1;
        m_pRound = new CGameRound();
        scene.m_Rounds.Add(m_pRound);
        scene.m_pCurrentRound = m_pRound;
        AddElements();
    }
    ~CTutorialLoad()
    {
        m_pScene->m_apControllers[0] = nullptr;
        m_pScene->m_nControllers = 0;
        delete m_pController;
        m_pScene->m_Groups.RemoveAll();
    }
    CTutorialLoad(const CTutorialLoad&) = delete;
    CTutorialLoad& operator=(const CTutorialLoad&) = delete;

    void UpdateElements()
    {
        for (CTutorialElement* pElement : m_pRound->m_TutorialElements)
            pElement->Update();
    }
    int Count() const { return m_pRound->m_TutorialElements.GetSize(); }

private:
    template <typename T> T* Add()
    {
        auto* pElement = new T();
        pElement->m_pRound = m_pRound;
        m_pRound->m_TutorialElements.Add(pElement);
        return pElement;
    }
    void AddElements()
    {
        Add<CTutorialElement>();
        for (int nKind = 0; nKind < 4; ++nKind)
        {
            auto* pBarrier = Add<CTutorialFlipBarrier>();
            pBarrier->m_nBarrierKind = nKind;
            pBarrier->m_vPos = D3DXVECTOR2(200.0f + 400.0f * static_cast<float>(nKind), 300.0f);
            pBarrier->m_vDir = D3DXVECTOR2(0.0f, 1.0f);
            pBarrier->m_fScale = 5.0f;
        }
        for (int nKind : {0, 1, 2, 4, 5, 7, 9, 10, 11, 12, 13})
        {
            auto* pEnforcer = Add<CTutorialEnforcer>();
            pEnforcer->m_nEnforceKind = nKind;
            pEnforcer->m_vPos = D3DXVECTOR2(-5000.0f, -5000.0f);
            pEnforcer->m_fDelay = -FLT_MAX;
        }
        for (int nAppear : {kAppearAtRoundStart, kAppearOnBarrier, kAppearDummy})
        {
            auto* pTip = Add<CTipTalkBubble>();
            pTip->m_nAppearKind = nAppear;
            pTip->m_Text = "Launch the Drobble down the ramp and watch for the line.";
        }
        Add<CTutorialHUDTip>()->m_nTipKind = 2;
    }

    std::unique_ptr<CGameScene> m_pScene;
    CPlayerController* m_pController = nullptr;
    CGameRound* m_pRound = nullptr;
};

void BM_TutorialElementUpdates(benchmark::State& state)
{
    CTutorialLoad load;
    for (auto _ : state)
    {
        load.UpdateElements();
        benchmark::ClobberMemory();
    }
    state.counters["elements"] = load.Count();
    state.counters["groups"] = kTutorialGroups;
    state.counters["goal_us"] = kElementsGoalUs;
}
BENCHMARK(BM_TutorialElementUpdates)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
