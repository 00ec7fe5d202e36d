// The sensei's talk bubble drawn while it types, against its text drawn once. Run from the build
// folder; the null device draws, the content is the build's Data/, and the texts render into the game
// manager's shared text target as in the game.
//
// - BM_TypingBubbleRender: a started bubble typing a 200-character text (four lines) beside a sensei's
//   face, one Render a game update (its body, tip and text, the typed part re-rendered as it grows),
//   against the same text drawn once through a text object made as the tutorials make theirs (its
//   text set, rendered and drawn). Goal: at most 40 us and within 2x.
#include "coreengine/Graphics/Text/TextGameServices.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTextServices.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/SequencedTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Scene/GameMode.h"
#include "powder/bench/BenchTiming.h"
#include "powder/tests/GUI/GUIWorld.h"
#include "powder/tests/GUI/HUDScene.h"
#include "testkit/game/RecordingFace.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using gui_test::CGUIWorld;
using gui_test::TGUIWorldOptions;

constexpr double kRatioGoal = 2.0;
constexpr double kGoalUs = 40.0;
// 32 characters a second at 60 updates: 200 characters take 375 updates; the bubble starts again then.
constexpr int kTypingUpdates = 400;
const D3DXVECTOR2 kFace(600.0f, 500.0f);

double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return MillisecondsSince(start) * 1000.0;
}

// Four lines of 49 characters, three line breaks and a last mark: 200 characters.
constexpr const char* kText = "The sensei speaks and the words type out slowly..\n"
                              "Read them as they come, one letter at a time.....\n"
                              "A bubble beside the face holds every line of it..\n"
                              "Four lines, two hundred characters, typed out....!";

void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& yardstick)
{
    const double p50 = Percentile(ours, 0.5);
    const double plain = Percentile(yardstick, 0.5);
    const double ratio = plain > 0.0 ? p50 / plain : 0.0;
    state.counters["p50_us"] = p50;
    state.counters["yardstick_p50_us"] = plain;
    state.counters["ratio"] = ratio;
    state.counters["ratio_goal"] = kRatioGoal;
    state.counters["goal_us"] = kGoalUs;
    const bool met = ratio <= kRatioGoal && p50 <= kGoalUs;
    state.SetLabel(std::string(ratio <= kRatioGoal ? "ratio within goal" : "ratio over goal") +
                   (p50 <= kGoalUs ? ", time within goal" : ", time over goal") + (met ? "" : " (NOT MET)"));
}

// The front end's world on the null device with a training scene, its sensei and the bubble's pictures.
struct TBubbleBench
{
    TBubbleBench()
    {
        TGUIWorldOptions options;
        options.eBackend = D3D9Backend::Null;
        error = world.Start(options);
        if (!error.empty())
        {
            error = "no front end (run from the build folder): " + error;
            return;
        }
        CGameManager& manager = world.Manager();
        // As in the game, tutorial texts render into the manager's shared text target.
        textServices = std::make_unique<CGameTextServices>(manager);
        SetTextGameServices(textServices.get());
        manager.LoadTexture("TalkBubble.dds", &manager.m_pTalkBubbleTexture, 0);
        manager.LoadTexture("TalkBubbleTip.dds", &manager.m_pTalkBubbleTipTexture, 0);
        hudScene.MakeHUD(GAME_MODE_TRAINING);
        sensei.SetFlags(GROUP_FLAG_OVERRIDE_COLOR);
        sensei.m_nState = GROUP_STATE_NORMAL;
        face.m_vCenter = kFace;
        sensei.m_pFace = &face;
        hudScene.scene->m_Groups.Add(&sensei);
    }
    ~TBubbleBench()
    {
        if (hudScene.scene)
            hudScene.scene->m_Groups.RemoveAll();
        sensei.m_pFace = nullptr;
        hudScene.ClearHUD();
        SetTextGameServices(nullptr);
    }
    bool Started(benchmark::State& state) const
    {
        if (!error.empty())
            state.SkipWithError(error.c_str());
        return error.empty();
    }
    // One game update's clock.
    void Advance() { ++world.Manager().m_nFrameCount; }

    CRecordingSoundPlayer sounds;
    CGUIWorld world;
    std::unique_ptr<CGameTextServices> textServices;
    CHUDScene hudScene;
    CPowderGroup sensei;
    CRecordingFace face;
    std::string error;
};

void BM_TypingBubbleRender(benchmark::State& state)
{
    TBubbleBench bench;
    if (!bench.Started(state))
        return;
    CGUIWorld& world = bench.world;
    const String text(kText);
    CSequencedTalkBubble bubble;
    bubble.m_Text = text;
    bubble.m_vFaceOffset = D3DXVECTOR2(300.0f, 200.0f);
    bubble.m_Color.m_dwColor = 0xFFFFFFFFu;
    bubble.m_FadeColor.m_dwColor = 0xFFFFFFFFu;
    bubble.m_bStarted = 1;
    bubble.Update();
    // The yardstick: a sign with the same text, its text object made as every tutorial text is.
    CTutorialElement sign;
    sign.m_Text = text;
    sign.m_vPos = kFace;
    sign.CreateSprite();
    CTextObject* pText = sign.m_pSprite;
    if (!pText)
    {
        state.SkipWithError("the yardstick's text object could not be made");
        return;
    }
    pText->SetColor(0xFFFFFFFFu);
    std::vector<double> ours;
    std::vector<double> yardstick;
    for (auto _ : state)
    {
        bench.Advance();
        const int nFrame = world.Manager().m_nFrameCount;
        if (bubble.m_nStartFrame == kClosedBubbleFrame || nFrame - bubble.m_nStartFrame > kTypingUpdates)
        {
            bubble.m_nStartFrame = nFrame;
            bubble.m_bFullyTyped = 0;
        }
        world.BeginFrame();
        auto start = std::chrono::steady_clock::now();
        bubble.Render(1.0f);
        ours.push_back(MicrosecondsSince(start));
        world.EndFrame();

        state.PauseTiming();
        world.BeginFrame();
        start = std::chrono::steady_clock::now();
        pText->SetText(text);
        pText->RenderText();
        DrawInLevel(*pText, D3DXVECTOR3(kFace.x, kFace.y, 25.0f), 0.6f, nullptr);
        yardstick.push_back(MicrosecondsSince(start));
        world.EndFrame();
        state.ResumeTiming();
    }
    if (!bubble.m_bPlaced)
        state.SkipWithError("the bubble was never laid out beside the face");
    Report(state, ours, yardstick);
}
BENCHMARK(BM_TypingBubbleRender)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
