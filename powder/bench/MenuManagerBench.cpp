// The menu manager's costs, each against its yardstick in the same run, interleaved iteration by
// iteration. Run from the build folder under xvfb-run -a (the OpenGL cases need a display; the others
// use the null device). The content is the build's Data/.
//
// - BM_PlaceholderMenuFrame: a placeholder menu (the main menu's) resting over the front root, drawn by the
// menu
//   manager at 1280 x 720 on OpenGL (llvmpipe), presented and waited for, against the same front root
//   and the same menu's texts and layers drawn without the manager. Goal: median within 1.1x.
// - BM_MenuManagerStep: the manager's step (null device) with placeholder menus, timed changes between
//   two of them every four seconds, so the front root travels between their views and each change
//   makes a menu. Goal: at most 0.3 ms of the game thread's processor time per step (mean).
// - BM_ScoreScreenStep: a step of the score screen (the menu base's input step and the screen's own)
//   while it reveals a run of 50 moves, with three trophy badges, against updating the same layer
//   tree directly, in processor time of the game thread (null device). Goal: within 1.5x and at most
//   50 us.
// - BM_CreditsIntoTarget: the credits roll scrolling its list into its own target on OpenGL, waited
//   for, against the engine's text printer printing the same number of lines straight to the back
//   buffer in the same font. Goal: median within 1.2x.
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/CreditsRoll.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/GenericScoreMenu.h"
#include "powder/GUI/MenuFactory.h"
#include "powder/GUI/PlaceholderMenu.h"
#include "powder/bench/BenchReport.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr double kPlaceholderFrameRatioGoal = 1.1;
constexpr double kManagerStepGoalMs = 0.3;
constexpr double kScoreStepRatioGoal = 1.5;
constexpr double kScoreStepGoalUs = 50.0;
constexpr double kCreditsRatioGoal = 1.2;

constexpr int kScoreMoves = 50;
// Steps between the manager's state changes, and steps for a travel to settle.
constexpr int kStepsPerState = 240;
constexpr int kSettleSteps = 600;

// One game update's clocks and the end of its input frame around the work.
template <typename FWork> void GameUpdate(CGameManager& manager, const FWork& work)
{
    ++manager.m_nFrameCount;
    manager.m_fTotalTime += kGameFrameStep;
    manager.m_fFrameStep = kGameFrameStep;
    work();
    manager.EndInputFrame();
}

// The states whose menus are placeholders in the benchmarks: the main menu's lists six places, the
// settings' two.
constexpr int kPlaceholderStates[] = {GMS_MAIN, GMS_SETTINGS};

CBaseMenu* MakePlaceholder(int nState)
{
    return new CPlaceholderMenu(nState);
}

// The front end with its assets loaded, or the reason it could not start. States 3 and 6 show
// placeholders while it lives.
struct TMenuBenchWorld
{
    explicit TMenuBenchWorld(D3D9Backend eBackend)
    {
        TGUIWorldOptions options;
        options.eBackend = eBackend;
        error = world.Start(options);
        if (!error.empty())
        {
            error = "no front end (run from the build folder, under xvfb-run -a for OpenGL): " + error;
            return;
        }
        world.Menu().LoadAssets();
        if (!world.Menu().m_pFrontRoot)
            error = "the front root did not load";
        for (int nState : kPlaceholderStates)
            SetMenuMaker(nState, &MakePlaceholder);
    }
    ~TMenuBenchWorld()
    {
        for (int nState : kPlaceholderStates)
            SetMenuMaker(nState, nullptr);
    }
    TMenuBenchWorld(const TMenuBenchWorld&) = delete;
    TMenuBenchWorld& operator=(const TMenuBenchWorld&) = delete;

    // False, with the benchmark skipped and the reason given, when the world could not start.
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }
    void Step()
    {
        GameUpdate(world.Manager(), [this] { world.Menu().Update(); });
    }
    // The state entered with a timed change and its travel run to its end.
    bool Enter(int nState)
    {
        world.Menu().SetState(nState, 1);
        for (int i = 0; i < kSettleSteps && world.Menu().m_bTransition; ++i)
            Step();
        return world.Menu().m_eState == nState && world.Menu().m_pMenu;
    }

    CRecordingSoundPlayer sounds;
    CGUIWorld world;
    std::string error;
};

void BM_PlaceholderMenuFrame(benchmark::State& state)
{
    TMenuBenchWorld bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    if (!bench.Enter(GMS_MAIN))
    {
        state.SkipWithError("the placeholder of state 3 did not open");
        return;
    }
    CGUIWorld& world = bench.world;
    GameMenu& menu = world.Menu();
    CGraphicsContext* pContext = world.Device().GetContext();
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->Present();
        pContext->WaitForGPU();
    };
    // A second of frames first, so the menus' fades have come up.
    for (int i = 0; i < 60; ++i)
    {
        bench.Step();
        world.BeginFrame();
        menu.Render();
        finish();
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.Step();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        world.BeginFrame();
        menu.Render();
        finish();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        menu.m_pFrontRoot->Render(1.0f);
        menu.m_pMenu->DrawText(1.0f);
        menu.m_pMenu->Render(1.0f);
        finish();
        yardstick.push_back(MillisecondsSince(start));
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(menu.m_pMenu->m_Lines.GetSize());
    menu.Reset();
    ReportRatio(state, ours, yardstick, "ms", kPlaceholderFrameRatioGoal, 0.0);
}
BENCHMARK(BM_PlaceholderMenuFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MenuManagerStep(benchmark::State& state)
{
    TMenuBenchWorld bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    if (!bench.Enter(GMS_MAIN))
    {
        state.SkipWithError("the placeholder of state 3 did not open");
        return;
    }
    CGUIWorld& world = bench.world;
    GameMenu& menu = world.Menu();
    std::vector<double> steps;
    int nStep = 0;
    for (auto _ : state)
    {
        if (++nStep % kStepsPerState == 0)
            menu.SetState(menu.m_eState == GMS_MAIN ? GMS_SETTINGS : GMS_MAIN, 1);
        const double start = ThreadCpuMilliseconds();
        bench.Step();
        steps.push_back(ThreadCpuMilliseconds() - start);
    }
    const double mean = steps.empty() ? 0.0 : std::accumulate(steps.begin(), steps.end(), 0.0) / steps.size();
    state.counters["mean_ms"] = mean;
    state.counters["p50_ms"] = Percentile(steps, 0.5);
    state.counters["p99_ms"] = Percentile(steps, 0.99);
    state.counters["goal_ms"] = kManagerStepGoalMs;
    state.counters["changes"] = static_cast<double>(nStep / kStepsPerState);
    state.SetLabel(mean <= kManagerStepGoalMs ? "mean within goal" : "mean over goal (NOT MET)");
    menu.Reset();
}
BENCHMARK(BM_MenuManagerStep)->Iterations(2400)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One theme, one stage, one Freestyle event with three trophies, as the score screen finds them after
// a run; the recording profile answers for the player.
struct TScoreBench : TMenuBenchWorld
{
    TScoreBench() : TMenuBenchWorld(D3D9Backend::Null)
    {
        if (!error.empty())
            return;
        CGameManager& manager = world.Manager();
        pTheme = new CGameTheme(String("Theme"));
        const String nowhere = (world.Root() / "no-worlds/").string().c_str();
        CGameStage* pStage = new CGameStage(pTheme, String("Stage"), nowhere);
        auto* pEvent = new CGameLevelData();
        pEvent->m_nTargetType = 20;
        for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
        {
            pEvent->m_nScoreTarget[k] = 10 * (k + 1);
            pEvent->m_nTrophyType[k] = 1 + k;
            pEvent->m_nTrophyValue[k] = 2;
        }
        pStage->m_Events.Add(pEvent);
        pTheme->m_Stages.Add(pStage);
        manager.m_Themes.Add(pTheme);
        manager.m_nCurrentTheme = manager.m_nCurrentStage = manager.m_nCurrentEvent = 0;
        pSavedProfile = manager.m_pUserInformation;
        manager.m_pUserInformation = &profile;
        world.Menu().m_nUnlockedTheme = IGameMenu::kNoNotification;
    }
    ~TScoreBench()
    {
        screen.reset();
        if (!pTheme)
            return;
        CGameManager& manager = world.Manager();
        manager.m_pUserInformation = pSavedProfile;
        manager.m_Themes.RemoveAll();
        delete pTheme;
    }
    TScoreBench(const TScoreBench&) = delete;
    TScoreBench& operator=(const TScoreBench&) = delete;

    // A fresh screen with the run's 50 moves, every stunt type in turn.
    void Open()
    {
        screen = std::make_unique<CGenericScoreMenu>();
        screen->Open();
        screen->m_ScoreMoves.RemoveAll();
        for (int i = 0; i < kScoreMoves; ++i)
            screen->m_ScoreMoves.Add(static_cast<enScoreMove>(1 + i % 9));
    }
    // The screen's step as the manager runs it: the menu base's input step, the screen's own, then the
    // layer tree the screen's layers hang in.
    void ScreenStep()
    {
        GameUpdate(world.Manager(),
                   [this]
                   {
                       screen->CBaseMenu::Update();
                       screen->Update();
                       screen->GetRoot()->Update();
                   });
    }

    CGameTheme* pTheme = nullptr;
    IUserInformation* pSavedProfile = nullptr;
    CRecordingProfile profile;
    std::unique_ptr<CGenericScoreMenu> screen;
};

void BM_ScoreScreenStep(benchmark::State& state)
{
    TScoreBench bench;
    if (!bench.Started(state))
        return;
    bench.Open();
    if (bench.screen->m_TrophyBadges.GetSize() != 3 || !bench.screen->GetRoot())
    {
        state.SkipWithError("the score screen did not make its three badges");
        return;
    }
    // The reveal of 50 moves takes 50 x 4/30 s: 400 steps. Each screen serves 90 samples of two steps on
    // each side (360 steps, all within its reveal).
    constexpr int kStepsPerScreen = 360;
    std::vector<double> ours;
    std::vector<double> yardstick;
    int nStep = 0;
    int nRevealing = 0;
    // Each sample is two steps, the clips' frame period, so both sides meet as many new frames to decode.
    for (auto _ : state)
    {
        double start = ThreadCpuMilliseconds();
        bench.ScreenStep();
        bench.ScreenStep();
        ours.push_back((ThreadCpuMilliseconds() - start) * 1000.0 / 2.0);

        state.PauseTiming();
        nRevealing += bench.screen->m_nSlotsRevealed < kScoreMoves ? 1 : 0;
        CGUILayer* pRoot = bench.screen->GetRoot();
        start = ThreadCpuMilliseconds();
        GameUpdate(bench.world.Manager(), [pRoot] { pRoot->Update(); });
        GameUpdate(bench.world.Manager(), [pRoot] { pRoot->Update(); });
        yardstick.push_back((ThreadCpuMilliseconds() - start) * 1000.0 / 2.0);
        if (++nStep % (kStepsPerScreen / 4) == 0)
            bench.Open();
        state.ResumeTiming();
    }
    state.counters["badges"] = static_cast<double>(bench.screen->m_TrophyBadges.GetSize());
    state.counters["revealing_steps"] = static_cast<double>(nRevealing);
    ReportRatio(state, ours, yardstick, "us", kScoreStepRatioGoal, kScoreStepGoalUs);
}
BENCHMARK(BM_ScoreScreenStep)->Iterations(1800)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The game's credits write their list lines centred, in the small size.
constexpr DWORD kCreditsLineFlags = 0x400;
constexpr float kCreditsLineScale = 0.00075f;

// The credits' list only, long enough to fill the screen through the whole run.
void BuildLongList(CCreditsRoll& roll)
{
    static const std::vector<std::u16string> lines = []
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < 400; ++i)
        {
            const std::string line = "Credits line " + std::to_string(i) + " of the roll";
            out.emplace_back(line.begin(), line.end());
        }
        return out;
    }();
    for (const std::u16string& line : lines)
        roll.AddString(line.c_str(), kCreditsLineScale, 0xFFFFFFFFu, kCreditsLineFlags, 0.0f,
                       TCreditsString::kUnplaced, 0);
}

void BM_CreditsIntoTarget(benchmark::State& state)
{
    TMenuBenchWorld bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    GameMenu& menu = world.Menu();
    CGameManager& manager = world.Manager();
    CTextObject* pText = menu.m_pLabelText;
    if (!pText || !pText->GetFont())
    {
        state.SkipWithError("the menu's label text has no font");
        return;
    }
    CCreditsRoll roll;
    roll.Start(pText, &BuildLongList);
    if (!roll.GetTexture())
    {
        state.SkipWithError("the roll made no target");
        return;
    }
    CTextPrinter printer(24, menu.m_nFontSAF42);
    printer.m_pFont = pText->GetFont();
    printer.m_dwColor = 0xFFFFFFFFu;
    CGraphicsContext* pContext = world.Device().GetContext();
    const auto advance = [&]
    {
        ++manager.m_nFrameCount;
        manager.m_fTotalTime += kGameFrameStep;
        manager.m_fFrameStep = kGameFrameStep;
    };
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->WaitForGPU();
    };
    // Lines on screen: those from the first still counted down to the bottom.
    const auto linesOnScreen = [&]
    {
        int n = 0;
        const DynArray<TCreditsString>& list = roll.GetScrollLines();
        for (int i = roll.GetFirstLine(); i < list.GetSize(); ++i)
        {
            if (list[i].m_fY == TCreditsString::kUnplaced || list[i].m_fY < -1.0f)
                break;
            ++n;
        }
        return n;
    };
    // The list scrolls a tenth of the screen a second: 20 s fill it from the bottom up.
    for (int i = 0; i < 1200; ++i)
    {
        advance();
        roll.Tick();
        world.BeginFrame();
        roll.Draw(1);
        finish();
    }
    std::vector<std::u16string> printed;
    std::vector<double> ours;
    std::vector<double> yardstick;
    double fLines = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        advance();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        world.BeginFrame();
        roll.Tick();
        roll.Draw(1);
        finish();
        ours.push_back(MicrosecondsSince(start));

        state.PauseTiming();
        const int nLines = linesOnScreen();
        fLines += nLines;
        printed.clear();
        for (int i = 0; i < nLines; ++i)
            printed.emplace_back(roll.GetScrollLines()[roll.GetFirstLine() + i].m_szText);
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        printer.m_nX = 400;
        printer.m_nY = 0;
        printer.Begin();
        for (const std::u16string& line : printed)
            printer.PrintLine(line.c_str());
        printer.End();
        finish();
        yardstick.push_back(MicrosecondsSince(start));
        state.ResumeTiming();
    }
    state.counters["lines_drawn"] = fLines / static_cast<double>(std::max<std::size_t>(1, ours.size()));
    roll.Clear();
    ReportRatio(state, ours, yardstick, "us", kCreditsRatioGoal, 0.0);
}
BENCHMARK(BM_CreditsIntoTarget)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
