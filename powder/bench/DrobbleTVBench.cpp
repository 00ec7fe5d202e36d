// The DrobbleTV leaderboards screen's costs, each against its yardstick in the same run, interleaved
// iteration by iteration, on the null device over the build's sample content. Run from the build folder.
//
// - BM_LeaderboardsFrame: one game update and one draw of the screen in a begun frame on an event board
//   with eight rows (flags, clip icons, event icons and their labels, hints, the clip information: about
//   45 texts), in CPU time of the game's thread, against the same texts alone drawn one after the other
//   through the menu manager's shared text objects. Goal: at most 0.4 ms and within 1.5x.
// - BM_LeaderboardsOpen: opening the screen (its textures, its button video and its layers) with the
//   content read from Data.pak, against loading the same textures and video directly through the game
//   manager. Goal: at most 100 ms and within 2x.
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/App/UserManager.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LeaderboardsTVMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/ScriptedUserManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr double kFrameRatioGoal = 1.5;
constexpr double kFrameGoalMs = 0.4;
constexpr double kOpenRatioGoal = 2.0;
constexpr double kOpenGoalMs = 100.0;
constexpr std::uint32_t kLevelCRC = 0x1234u;
constexpr std::uint32_t kBoardRows = 30;
constexpr std::int64_t kClip = 55;

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& yardstick,
            double fRatioGoal, double fGoalMs)
{
    const double p50 = Percentile(ours, 0.5);
    const double plain = Percentile(yardstick, 0.5);
    const double ratio = plain > 0.0 ? p50 / plain : 0.0;
    state.counters["p50_ms"] = p50;
    state.counters["yardstick_p50_ms"] = plain;
    state.counters["ratio"] = ratio;
    state.counters["ratio_goal"] = fRatioGoal;
    state.counters["goal_ms"] = fGoalMs;
    const bool bMet = ratio <= fRatioGoal && p50 <= fGoalMs;
    state.SetLabel(std::string(ratio <= fRatioGoal ? "ratio within goal" : "ratio over goal") +
                   (p50 <= fGoalMs ? ", time within goal" : ", time over goal") + (bMet ? "" : " (NOT MET)"));
}

// The front end with one part of one stage of four playable events, their boards in the catalogue, a
// scripted service that answers the board's reads and a profile that records what it is asked.
struct TDrobbleTVWorld
{
    explicit TDrobbleTVWorld(bool bPackage)
    {
        TGUIWorldOptions options;
        options.bPackage = bPackage;
        error = world.Start(options);
        if (!error.empty())
        {
            error = "no front end (run from the build folder): " + error;
            return;
        }
        CGameManager& manager = world.Manager();
        world.Menu().LoadAssets();
        pTheme = new CGameTheme(String("Part"));
        const String nowhere = (world.Root() / "no-worlds/").string().c_str();
        auto* pStage = new CGameStage(pTheme, String("Stage"), nowhere);
        for (int nType : {20, 30, 40, 50})
        {
            auto* pEvent = new CGameLevelData();
            pEvent->m_nTargetType = nType;
            pEvent->m_dwLevelCRC32 = kLevelCRC;
            pStage->m_Events.Add(pEvent);
        }
        pTheme->m_Stages.Add(pStage);
        manager.m_Themes.Add(pTheme);
        ClearLeaderboardInfos();
        InitLeaderboardInfos();
        for (int e = 0; e < pStage->m_Events.GetSize(); ++e)
            FindLeaderboardInfo(0, 0, e);
        manager.SelectTheme(0);
        manager.SelectStage(0);
        manager.SelectEvent(0);
        pPreviousUsers = SetUserManager(&users);
        manager.m_pUserInformation = &profile;
    }
    ~TDrobbleTVWorld()
    {
        if (!error.empty())
            return;
        world.Manager().m_pUserInformation = nullptr;
        SetUserManager(pPreviousUsers);
        ClearLeaderboardInfos();
        world.Manager().m_Themes.RemoveAll();
        delete pTheme;
    }
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }
    // The board the screen opens on: the first event's, under World.
    void PendBoard()
    {
        GameMenu& menu = world.Menu();
        menu.m_nLeaderboardBoard = FindLeaderboardIndex(0, 0, 0);
        menu.m_nLeaderboardFilter = static_cast<int>(kReaderFilterWorld);
    }
    // One game update and one draw in a begun frame; returns the update's and the draw's CPU time.
    double Frame(CLeaderboardsTVMenu& screen)
    {
        CGameManager& manager = world.Manager();
        ++manager.m_nFrameCount;
        manager.m_fTotalTime += kGameFrameStep;
        manager.m_fFrameStep = kGameFrameStep;
        world.BeginFrame();
        const double start = ThreadCpuMilliseconds();
        screen.Update();
        screen.Render(1.0f);
        const double fSpent = ThreadCpuMilliseconds() - start;
        world.EndFrame();
        return fSpent;
    }

    CRecordingSoundPlayer sounds;
    CGUIWorld world;
    std::string error;
    CGameTheme* pTheme = nullptr;
    CScriptedUserManager users;
    CRecordingProfile profile;
    IUserManager* pPreviousUsers = nullptr;
};

void BM_LeaderboardsFrame(benchmark::State& state)
{
    TDrobbleTVWorld bench(false);
    if (!bench.Started(state))
        return;
    bench.PendBoard();
    CLeaderboardsTVMenu screen;
    screen.Open();
    // The first read goes out once the board has rested; the service answers a full board with clips.
    for (int i = 0; i < 150 && bench.users.m_Reads.empty(); ++i)
        bench.Frame(screen);
    std::vector<TStatsRowValues> rows;
    for (std::uint32_t r = 1; r <= kBoardRows; ++r)
        rows.push_back(BoardRow(100 + r, r, 1000 - r, kLevelCRC, kClip, "Drobbler"));
    bench.users.Answer(std::move(rows), kBoardRows);
    for (int i = 0; i < 60; ++i)
        bench.Frame(screen);
    if (!bench.world.Menu().m_LeaderboardReader.IsIdle() || screen.m_nPageTop != 1)
    {
        state.SkipWithError("the board's rows did not arrive");
        return;
    }
    // The yardstick's texts are the ones the screen drew last.
    std::vector<TMenuTextRecord> texts;
    RecordMenuTextsInto(&texts);
    bench.Frame(screen);
    RecordMenuTextsInto(nullptr);
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        ours.push_back(bench.Frame(screen));

        state.PauseTiming();
        bench.world.BeginFrame();
        const double start = ThreadCpuMilliseconds();
        for (const TMenuTextRecord& text : texts)
            DrawMenuTextAt(*text.pObject, String(text.text.c_str()), text.x, text.y, text.dwFlags,
                           text.fScale, text.dwColor);
        yardstick.push_back(ThreadCpuMilliseconds() - start);
        bench.world.EndFrame();
        state.ResumeTiming();
    }
    state.counters["texts"] = static_cast<double>(texts.size());
    Report(state, ours, yardstick, kFrameRatioGoal, kFrameGoalMs);
}
BENCHMARK(BM_LeaderboardsFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LeaderboardsOpen(benchmark::State& state)
{
    TDrobbleTVWorld bench(true);
    if (!bench.Started(state))
        return;
    CGameManager& manager = bench.world.Manager();
    const std::vector<const char*> names = CLeaderboardsTVMenu::TextureNames();
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        bench.PendBoard();
        auto start = std::chrono::steady_clock::now();
        auto pScreen = std::make_unique<CLeaderboardsTVMenu>();
        pScreen->Open();
        ours.push_back(MillisecondsSince(start));
        state.PauseTiming();
        pScreen.reset();

        std::vector<CTextureHandle*> textures(names.size(), nullptr);
        CVideoWrapper* pVideo = nullptr;
        start = std::chrono::steady_clock::now();
        manager.LoadGUIVideo(String(CLeaderboardsTVMenu::WatchVideoName()), &pVideo, 0, 0, 0);
        for (std::size_t i = 0; i < names.size(); ++i)
            manager.LoadGUITexture(String(names[i]), &textures[i], 0);
        yardstick.push_back(MillisecondsSince(start));
        for (CTextureHandle*& pTexture : textures)
            ReleaseTextureHandle(&pTexture);
        delete pVideo;
        state.ResumeTiming();
    }
    Report(state, ours, yardstick, kOpenRatioGoal, kOpenGoalMs);
}
BENCHMARK(BM_LeaderboardsOpen)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
