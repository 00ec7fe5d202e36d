// The front end's costs, each against a yardstick in the same run, interleaved iteration by iteration.
// Run from the build folder under xvfb-run -a (the OpenGL case needs a display; the others use the
// null device). The content is the build's Data/.
//
// - BM_LayerTreesFrame: 512 textured interface layers in 16 trees (a root and 31 children each) drawn
//   at 1280 x 720 on OpenGL (llvmpipe), presented and waited for, against the same 512 quads drawn
//   straight as graphics layers with the same effect, states and textures. Goal: median within 1.15x.
// - BM_LayerTreesUpdate: the 16 roots moving (their children follow) through the trees' Update and the
//   vertex upload, against as many graphics-layer moves (a quad rewritten and uploaded). Goal: within
//   2x and at most 50 us.
// - BM_MenuDrawText: a menu's 100 lines drawn by the menu base against the same 100 lines printed
//   with the engine's text printer in the same font. Goal: within 1.2x.
// - BM_HUDUpdateAndDraw: the Freestyle HUD with its combo panel and three trophies, one update and
//   one draw in a begun frame, against the same interface layers updated and drawn directly, in CPU
//   time of the game's thread (the clips decode on two workers, as in the game). Goal: at most 60 us
//   and within 1.5x.
// - BM_EventViewFrame: the stage menu's event view of a five-event stage with an open event selected
//   (the cards with their title and star clips, the pyramid, the trophies, the mini leaderboard, the
//   rank bar) drawn by the menu manager at 1280 x 720 on OpenGL (llvmpipe), presented and waited for,
//   against the same clips (the rank bar's too) each drawn as a CVideoWrapper_ZVI::Render quad over
//   its rectangle. Goal: median within 1.2x. Also given: the frame over the whole picture drawn
//   plainly (the clips as above, every picture as a pass-through textured quad, every text by its text
//   object on its own), and each side's whole-process processor time per frame with their ratio
//   (the rasteriser's threads included: steadier than the wall time on a loaded machine).
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInfo.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/RankBar.h"
#include "powder/GUI/StagesMenu.h"
#include "powder/Scene/GameMode.h"
#include "powder/bench/BenchReport.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "powder/tests/GUI/HUDScene.h"
#include "testkit/Screenshot.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr int kTrees = 16;
constexpr int kLayersPerTree = 32;
constexpr int kMenuLines = 100;
constexpr unsigned kDecodeWorkers = 2;

// Goals: our time over the yardstick's, and an absolute bound where the goal has one.
constexpr double kFrameRatioGoal = 1.15;
constexpr double kUpdateRatioGoal = 2.0;
constexpr double kUpdateGoalUs = 50.0;
constexpr double kTextRatioGoal = 1.2;
constexpr double kHUDRatioGoal = 1.5;
constexpr double kHUDGoalUs = 60.0;
constexpr double kEventViewRatioGoal = 1.2;

// CPU time of the calling thread.
double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

// One game update's clocks.
void Advance(CGameManager& manager)
{
    ++manager.m_nFrameCount;
    manager.m_fTotalTime += kGameFrameStep;
    manager.m_fFrameStep = kGameFrameStep;
}

// The world of the front end, or the reason it could not start.
struct TGUIBenchWorld
{
    explicit TGUIBenchWorld(D3D9Backend eBackend)
    {
        TGUIWorldOptions options;
        options.eBackend = eBackend;
        error = world.Start(options);
        if (!error.empty())
            error = "no front end (run from the build folder, under xvfb-run -a for OpenGL): " + error;
    }
    // False, with the benchmark skipped and the reason given, when the world could not start.
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }

    CRecordingSoundPlayer sounds;
    CGUIWorld world;
    std::string error;
};

// 16 trees of 32 layers over a 4 x 4 grid of the screen: each root in the middle of its cell, its 31
// children spread over the cell. The 512 layers take every text object, so the menu's own three go
// back to the pool first.
struct TTreesBench : TGUIBenchWorld
{
    explicit TTreesBench(D3D9Backend eBackend) : TGUIBenchWorld(eBackend)
    {
        if (!error.empty())
            return;
        GameMenu& menu = world.Menu();
        for (CTextObject** ppText : {&menu.m_pMenuText, &menu.m_pLabelText, &menu.m_pSmallText})
        {
            delete *ppText;
            *ppText = nullptr;
        }
        for (int t = 0; t < kTrees && error.empty(); ++t)
        {
            const int cx = 160 + 320 * (t % 4);
            const int cy = 90 + 180 * (t / 4);
            CGUILayer* pRoot = Add(cx, cy);
            if (!pRoot)
                break;
            roots.push_back(pRoot);
            for (int c = 1; c < kLayersPerTree; ++c)
                if (CGUILayer* pChild = Add(cx - 112 + 32 * (c % 8), cy - 60 + 40 * (c / 8)))
                    pRoot->AddChild(pChild);
        }
    }
    ~TTreesBench()
    {
        for (CGUILayer* pRoot : roots)
            CGUILayer::Destroy(pRoot);
    }
    TTreesBench(const TTreesBench&) = delete;
    TTreesBench& operator=(const TTreesBench&) = delete;

    // A layer of the trees; null (with the error said) when the pool or the text objects ran out.
    CGUILayer* Add(int px, int py)
    {
        CGUILayer* pLayer = world.TextureLayer("LevelRect.dds", px, py);
        if (!pLayer || !pLayer->GetRenderObject())
        {
            CGUILayer::Destroy(pLayer);
            error = "the layer pool or the text objects ran out";
            return nullptr;
        }
        all.push_back(pLayer);
        return pLayer;
    }

    std::vector<CGUILayer*> roots;
    std::vector<CGUILayer*> all;
};

void BM_LayerTreesFrame(benchmark::State& state)
{
    TTreesBench bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    const std::vector<CGUILayer*>& roots = bench.roots;
    const std::vector<CGUILayer*>& all = bench.all;
    CGraphicsContext* pContext = world.Device().GetContext();
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->Present();
        pContext->WaitForGPU();
    };
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        world.BeginFrame();
        for (CGUILayer* pRoot : roots)
            pRoot->Render(1.0f);
        finish();
        ours.push_back(MillisecondsSince(start));

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        for (CGUILayer* pLayer : all)
            pLayer->GetRenderObject()->CGraphicsLayer::Render(1);
        finish();
        yardstick.push_back(MillisecondsSince(start));
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "ms", kFrameRatioGoal, 0.0);
}
BENCHMARK(BM_LayerTreesFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayerTreesUpdate(benchmark::State& state)
{
    TTreesBench bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    const std::vector<CGUILayer*>& roots = bench.roots;
    const std::vector<CGUILayer*>& all = bench.all;
    // Each root travels a long way slowly, so every update moves it and its children.
    const auto restart = [&]
    {
        for (int t = 0; t < kTrees; ++t)
            roots[static_cast<std::size_t>(t)]->AnimateToPixelCentre(160 + 320 * (3 - t % 4),
                                                                     90 + 180 * (3 - t / 4), 1.0f, 1000.0f);
    };
    restart();
    std::vector<D3DXVECTOR3> centres;
    std::vector<D3DXVECTOR3> halves;
    for (CGUILayer* pLayer : all)
    {
        centres.push_back(pLayer->GetRenderObject()->GetCenter());
        halves.push_back(D3DXVECTOR3(0.1f, 0.05f, 0.0f));
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    float offset = 0.0f;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Advance(world.Manager());
        for (CGUILayer* pRoot : roots)
            pRoot->Update();
        for (CGUILayer* pRoot : roots)
            pRoot->FlushVertices();
        ours.push_back(MicrosecondsSince(start));

        state.PauseTiming();
        offset += 1e-4f;
        start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            const D3DXVECTOR3 centre(centres[i].x + offset, centres[i].y, centres[i].z);
            all[i]->GetRenderObject()->SetQuad(centre, halves[i]);
        }
        yardstick.push_back(MicrosecondsSince(start));
        if (!roots[0]->m_bAnimating)
            restart();
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "us", kUpdateRatioGoal, kUpdateGoalUs);
}
BENCHMARK(BM_LayerTreesUpdate)->Iterations(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MenuDrawText(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    GameMenu& menu = world.Menu();
    menu.m_bShowMenus = 1;
    CBaseMenu list;
    list.Initialize(u"Bench");
    std::vector<std::u16string> lines;
    for (int i = 0; i < kMenuLines; ++i)
    {
        const std::string line = "Line " + std::to_string(i);
        list.AddLine(String(line.c_str()));
        lines.emplace_back(line.begin(), line.end());
    }
    list.m_fTextScale = 0.2f;
    list.m_fLineSpacing = -0.01f;
    CTextPrinter printer(7, menu.m_nFontSAF88);
    printer.m_dwColor = 0xFFC0C0C0u;
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        world.BeginFrame();
        auto start = std::chrono::steady_clock::now();
        list.DrawText(1.0f);
        ours.push_back(MicrosecondsSince(start));
        world.EndFrame();

        state.PauseTiming();
        world.BeginFrame();
        start = std::chrono::steady_clock::now();
        printer.m_nX = 400;
        printer.m_nY = 0;
        printer.Begin();
        for (const std::u16string& line : lines)
            printer.PrintLine(line.c_str());
        printer.End();
        yardstick.push_back(MicrosecondsSince(start));
        world.EndFrame();
        state.ResumeTiming();
    }
    ReportRatio(state, ours, yardstick, "us", kTextRatioGoal, 0.0);
}
BENCHMARK(BM_MenuDrawText)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HUDUpdateAndDraw(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::Null);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    CGameManager& manager = world.Manager();
    // As in the game, clips decode on the worker pool.
    GetThreadWorkManager().Initialize(kDecodeWorkers);
    gVideoAsyncDecode = 1;
    CHUDScene h;
    for (int k = 0; k < 3; ++k)
    {
        h.level.m_nTrophyType[k] = k == 0 ? 1 : 16;
        h.level.m_nTrophyValue[k] = 2 + k / 2;
    }
    h.MakeHUD(GAME_MODE_FREESTYLE);
    CGameHUD* hud = h.hud.get();
    // The trophies hold a second, then leave: they are awarded again whenever one has gone.
    const auto award = [&]
    {
        if (hud->m_TrophyLayers.GetSize() == 3)
            return;
        for (int k = 0; k < 3; ++k)
            hud->ShowTrophyAward(k);
    };
    // The yardstick draws the layers the HUD holds now: a trophy that left in the HUD's update is gone
    // from both.
    std::vector<CGUILayer*> layers;
    const auto collect = [&]
    {
        layers.clear();
        for (CGUILayer* pLayer : {hud->m_pComboPanelLayer, hud->m_pComboCounterLayer, hud->m_pComboIconLayer})
            if (pLayer)
                layers.push_back(pLayer);
        for (CGUILayer* pLayer : hud->m_TrophyLayers)
            layers.push_back(pLayer);
    };
    // The text fades in over the first second.
    for (int i = 0; i < 60; ++i)
    {
        Advance(manager);
        hud->Update();
    }
    award();
    // One update and draw inside a begun frame, in CPU time of this thread. The next update comes a
    // frame later, when the workers have decoded the clips' next frames.
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    const auto frame = [&](const auto& work)
    {
        D3D9TestClearDrawLog(world.D3D());
        pDevice->BeginScene();
        const double start = ThreadCpuMicroseconds();
        Advance(manager);
        work();
        const double spent = ThreadCpuMicroseconds() - start;
        pDevice->EndScene();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return spent;
    };
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        ours.push_back(frame(
            [&]
            {
                hud->Update();
                hud->Render();
            }));
        state.PauseTiming();
        collect();
        yardstick.push_back(frame(
            [&]
            {
                for (CGUILayer* pLayer : layers)
                    pLayer->Update();
                for (CGUILayer* pLayer : layers)
                    pLayer->Render(1.0f);
            }));
        award();
        state.ResumeTiming();
    }
    state.counters["layers"] = static_cast<double>(layers.size());
    h.ClearHUD();
    gVideoAsyncDecode = 0;
    GetThreadWorkManager().Shutdown();
    ReportRatio(state, ours, yardstick, "us", kHUDRatioGoal, kHUDGoalUs);
}
BENCHMARK(BM_HUDUpdateAndDraw)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The layers of the tree that draw a clip or a picture, in drawing order. A layer is left out with its
// children where its own Render draws nothing.
void CollectDrawnLayers(CGUILayer* pLayer, std::vector<CGUILayer*>& out)
{
    if (!pLayer || !pLayer->m_bVisible || pLayer->m_bDisabled ||
        (pLayer->m_bGamepadOnly && !IsGUIPadInUse()) || !pLayer->GetRenderObject() ||
        (pLayer->GetDrawColor() >> 24) == 0)
        return;
    if (pLayer->m_pVideo || (pLayer->m_pTexture && pLayer->m_pTexture->GetTexture()))
        out.push_back(pLayer);
    for (int i = 0; i < pLayer->GetChildCount(); ++i)
        CollectDrawnLayers(pLayer->GetChild(i), out);
}

// What the menu manager's layers put on the screen: the front root's tree, then the rank bar's layers.
std::vector<CGUILayer*> CollectEventViewLayers(GameMenu& menu)
{
    std::vector<CGUILayer*> drawn;
    CollectDrawnLayers(menu.m_pFrontRoot, drawn);
    if (const CRankBar* pBar = menu.m_pRankBar)
        for (CGUILayer* pLayer : {pBar->GetBackLayer(), pBar->GetFillLayer(), pBar->GetIndicatorLayer()})
            CollectDrawnLayers(pLayer, drawn);
    return drawn;
}

// Each layer drawn plainly over its rectangle: a clip as a CVideoWrapper_ZVI::Render quad, a picture
// (unless only clips are asked for) as the engine's pass-through textured quad in the layer's colour.
void DrawLayersPlainly(CWGraphicsDevice* pDevice, const std::vector<CGUILayer*>& layers, bool bClipsOnly)
{
    pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    for (CGUILayer* pLayer : layers)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        pLayer->GetScreenRect(afMin, afMax);
        if (pLayer->m_pVideo)
        {
            const RECT rect{static_cast<LONG>(afMin[0]), static_cast<LONG>(afMin[1]),
                            static_cast<LONG>(afMax[0]), static_cast<LONG>(afMax[1])};
            pLayer->m_pVideo->Render(&rect, 1.0f);
        }
        else if (!bClipsOnly)
        {
            const TScreenRect box{afMin[0], afMin[1], afMax[0], afMax[1]};
            DrawTexturePassThrough(pLayer->m_pTexture->GetTexture(), 1, &box, pLayer->GetDrawColor(),
                                   D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        }
    }
}

// The texts the menus drew, each drawn again by its text object on its own, with no shared pass.
void DrawTextsPlainly(const std::vector<TMenuTextRecord>& texts)
{
    EnableMenuTextBlending();
    for (const TMenuTextRecord& record : texts)
    {
        CTextObject& text = *record.pObject;
        text.SetFlags(record.dwFlags);
        text.m_fStretchX = 1.0f;
        text.m_fScale = record.fScale;
        text.SetColor(record.dwColor);
        text.SetText(String(record.text.c_str()));
        text.SetPosition(D3DXVECTOR3(record.x, record.y, 1.0f), nullptr);
        text.Draw();
    }
}

// A player who has played every event of the sample's first two stages (all five cards of the second
// open, each with its title), with the first event of the second stage that is not a training one
// selected: the view shows what an event normally shows (results, star targets, the pyramid, the
// trophies). False when the content has no such stage or there is no profile.
bool ShowAPlayedStage(CGameManager& manager, GameMenu& menu, int nStage)
{
    if (manager.m_Themes.GetSize() < 1 || manager.m_Themes[0]->m_Stages.GetSize() <= nStage)
        return false;
    IUserInformation* pProfile = manager.GetUserInfo();
    if (!pProfile)
        return false;
    for (int s = 0; s <= nStage; ++s)
        for (int e = 0; e < manager.m_Themes[0]->m_Stages[s]->m_Events.GetSize(); ++e)
            if (CUserLevelPerformance* pRecord = pProfile->FindLevelRecord(0, s, e))
            {
                pRecord->Complete = pRecord->Star1 = 1;
                pRecord->BestScore = 12345u * static_cast<unsigned>(e + 1);
            }
    // The stages it opened have been announced already.
    manager.UpdateProgress();
    pProfile->RemoveUnlockEventsOfType(CUserInformation::kEveryUnlockKind);
    const CGameStage& stage = *manager.m_Themes[0]->m_Stages[nStage];
    int nShown = 0;
    while (nShown + 1 < stage.m_Events.GetSize() &&
           stage.m_Events[nShown]->m_nTargetType == CGameLevelData::kTrainingType)
        ++nShown;
    menu.EventSelectionOf(0, nStage) = nShown;
    manager.SelectStage(nStage);
    menu.StageSelectionOf(0) = nStage;
    return true;
}

void BM_EventViewFrame(benchmark::State& state)
{
    TGUIBenchWorld bench(D3D9Backend::OpenGL);
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    CGameManager& manager = world.Manager();
    GameMenu& menu = world.Menu();
    menu.LoadAssets();
    manager.LoadCatalogue();
    if (!ShowAPlayedStage(manager, menu, 1))
    {
        state.SkipWithError("the sample content has no second stage in its first world");
        return;
    }
    // As after an event's end, the menu builds its cards before it walks the progress again.
    manager.m_bStageCompleted = 1;
    menu.SetState(GMS_EVENTS, 1);
    CWGraphicsDevice* pDevice = world.Device().GetDeviceWrapper();
    CGraphicsContext* pContext = world.Device().GetContext();
    const auto step = [&]
    {
        Advance(manager);
        menu.Update();
    };
    const auto finish = [&]
    {
        world.EndFrame();
        pContext->Present();
        pContext->WaitForGPU();
    };
    // The travel, the cards coming in one after another and the selected card's look: ten seconds.
    for (int i = 0; i < 600; ++i)
    {
        step();
        world.BeginFrame();
        menu.Render();
        finish();
    }
    auto* pStages = dynamic_cast<CStagesMenu*>(menu.m_pMenu);
    const CGameStage* pStage = manager.GetCurrentStage();
    const int nSelected = pStages ? pStages->GetSelectedEvent() : -1;
    if (!pStages || !pStages->IsEventMode() || !pStage || nSelected < 0 ||
        nSelected >= pStage->m_Events.GetSize() || pStage->m_Events[nSelected]->m_bLocked)
    {
        state.SkipWithError("the event view did not open on an open event");
        return;
    }
    std::vector<double> ours;
    std::vector<double> yardstick;
    std::vector<double> clipsOnly;
    // The whole process's processor time per frame (the rasteriser's threads too), each side, and the
    // game thread's own time in the menu's draws: steadier than wall time on a loaded machine.
    std::vector<double> oursWork;
    std::vector<double> clipsOnlyWork;
    std::vector<double> oursDraws;
    std::vector<CGUILayer*> drawn;
    std::vector<TMenuTextRecord> texts;
    for (auto _ : state)
    {
        state.PauseTiming();
        step();
        drawn = CollectEventViewLayers(menu);
        texts.clear();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        double workStart = ProcessCpuMilliseconds();
        world.BeginFrame();
        const double drawStart = ThreadCpuMilliseconds();
        RecordMenuTextsInto(&texts);
        menu.Render();
        RecordMenuTextsInto(nullptr);
        oursDraws.push_back(ThreadCpuMilliseconds() - drawStart);
        finish();
        ours.push_back(MillisecondsSince(start));
        oursWork.push_back(ProcessCpuMilliseconds() - workStart);

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        world.BeginFrame();
        DrawLayersPlainly(pDevice, drawn, false);
        DrawTextsPlainly(texts);
        finish();
        yardstick.push_back(MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        workStart = ProcessCpuMilliseconds();
        world.BeginFrame();
        DrawLayersPlainly(pDevice, drawn, true);
        finish();
        clipsOnly.push_back(MillisecondsSince(start));
        clipsOnlyWork.push_back(ProcessCpuMilliseconds() - workStart);
        state.ResumeTiming();
    }
    // The last frame's picture, ours and the plain one, kept for people to compare (RE_TEST_SCREENSHOTS).
    const auto keepPicture = [&](const char* pszName, const auto& draw)
    {
        world.BeginFrame();
        draw();
        world.EndFrame();
        testkit::SaveScreenshot(pszName, world.BackWidth(), world.BackHeight(), world.ReadBackBuffer());
        pContext->Present();
        pContext->WaitForGPU();
    };
    if (!testkit::ScreenshotFolder().empty())
    {
        keepPicture("event-view", [&] { menu.Render(); });
        keepPicture("event-view-plainly",
                    [&]
                    {
                        DrawLayersPlainly(pDevice, drawn, false);
                        DrawTextsPlainly(texts);
                    });
    }
    state.counters["cards"] = static_cast<double>(pStages->GetEventCards().GetSize());
    state.counters["layers"] = static_cast<double>(drawn.size());
    state.counters["texts"] = static_cast<double>(texts.size());
    // The goal is set against the clips alone; the whole picture drawn plainly shows how much of the
    // rest is the cost of the content itself.
    const double wholeP50 = Percentile(yardstick, 0.5);
    state.counters["whole_picture_plainly_p50_ms"] = wholeP50;
    state.counters["ratio_to_whole_picture_plainly"] =
        wholeP50 > 0.0 ? Percentile(ours, 0.5) / wholeP50 : 0.0;
    const double oursWorkP50 = Percentile(oursWork, 0.5);
    const double clipsWorkP50 = Percentile(clipsOnlyWork, 0.5);
    state.counters["process_cpu_p50_ms"] = oursWorkP50;
    state.counters["yardstick_process_cpu_p50_ms"] = clipsWorkP50;
    state.counters["process_cpu_ratio"] = clipsWorkP50 > 0.0 ? oursWorkP50 / clipsWorkP50 : 0.0;
    state.counters["draw_calls_cpu_p50_ms"] = Percentile(oursDraws, 0.5);
    menu.Reset();
    ReportRatio(state, ours, clipsOnly, "ms", kEventViewRatioGoal, 0.0);
}
BENCHMARK(BM_EventViewFrame)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
