// The HUD: its panels by event type and talent, its fade and what holds it down, the trophy row, the
// counter targets and their projection into the level, the master-shot markers (reached once, staying
// a second after a finished round), the Combo Rush multiplier as icons land, the clock and the stars of
// Diz Eduvor Oruzivoz, and every mode running without its pictures (null device).
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameTheme.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/HUDParts.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneRoundState.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/tests/GUI/FlyingIcons.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "powder/tests/GUI/HUDScene.h"
#include "testkit/game/RecordingRoundFlowServices.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
using gui_test::GUITest;

// Indices into the manager's floating stunt icons. The tests rely on the HUD pairing target type 6
// with icon 1 and type 7 with icon 4.
constexpr int kSlideIcon = 1;
constexpr int kSniperIcon = 4;
// Round target types of the Slide and Sniper icons.
constexpr int kSlideTarget = 6;
constexpr int kSniperTarget = 7;

// Joins the front end's fixture with a HUD scene. The scene base would clear itself only in its
// destructor, after TearDown has run, so TearDown has to clear it explicitly while the world is
// still up.
class HUDTest : public GUITest, protected CHUDScene
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        CGameManager& manager = Manager();
        manager.m_aFloatingStuntIcons.Resize(kFloatingStuntIconCount);
        // TearDown hands every slot to ReleaseTextureHandle, so the slots not loaded below must
        // hold null and not whatever Resize left there.
        for (CTextureHandle*& pIcon : manager.m_aFloatingStuntIcons)
            pIcon = nullptr;
        manager.LoadGUITexture("StuntIcons/Floating_Slide.dds", &manager.m_aFloatingStuntIcons[kSlideIcon],
                               0);
        manager.LoadGUITexture("StuntIcons/Floating_Sniper.dds", &manager.m_aFloatingStuntIcons[kSniperIcon],
                               0);
        manager.LoadGUITexture("StuntIcons/Floating_Empty.dds", &manager.m_aFloatingStuntIcons[16], 0);
    }
    void TearDown() override
    {
        // The HUD goes first, then the billboards and the icons, and the base comes last.
        ClearHUD();
        DestroyBillboardManager();
        for (CTextureHandle*& pIcon : Manager().m_aFloatingStuntIcons)
            ReleaseTextureHandle(&pIcon);
        GUITest::TearDown();
    }
    void Update(int nUpdates = 1)
    {
        for (int i = 0; i < nUpdates; ++i)
        {
            // Steps the HUD alone, inside an input frame without keys; the menu manager does not
            // run. Sixty of these make one second for the HUD's fades.
            BeginInput({});
            hud->Update();
            EndInput();
        }
    }
    void Draw()
    {
        // BeginFrame empties the draw log, so the log read after Draw holds this one rendering of
        // the HUD.
        BeginFrame();
        hud->Render();
        EndFrame();
    }
    // A round of the scene with targets of these types.
    void MakeRound(std::initializer_list<int> types)
    {
        // The round is a member that outlives each scene, so the old targets are removed first.
        // MakeHUD must have run before, since the round is attached to its scene, and a later
        // MakeHUD needs the round attached again.
        round.m_Targets.RemoveAll();
        for (int type : types)
        {
            CRoundTarget& target = *round.m_Targets.AddNew();
            target.m_nType = type;
            target.m_nCount = 1;
        }
        scene->m_pCurrentRound = &round;
    }
    CTextureHandle* Icon(int nIndex) const { return Manager().GetStuntIcon(nIndex); }
};

TEST_F(HUDTest, EachEventTypeHasItsPanelAndTheFlipTalentAddsTheBanner)
{
    const struct
    {
        int type;
        bool combo;
        bool markers;
        bool clock;
    } cases[] = {
        {GAME_MODE_TRAINING, true, false, false},   {GAME_MODE_MASTER_SHOTS, false, true, false},
        {GAME_MODE_FREESTYLE, true, false, false},  {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, false, false, true},
        {GAME_MODE_COMBO_RUSH, true, false, false}, {GAME_MODE_PRO_QUALIFICATION, false, false, false},
    };
    for (bool flip : {false, true})
    {
        // Held by pointer because the talent is wanted in the second pass only; it lasts for all
        // the modes of that pass and ends with it. It must be in force before MakeHUD, since the
        // panels are checked straight after it without an update.
        std::unique_ptr<CScopedTalents> talents;
        if (flip)
            talents = std::make_unique<CScopedTalents>(std::initializer_list<int>{2});
        for (const auto& c : cases)
        {
            MakeHUD(c.type);
            SCOPED_TRACE(testing::Message() << "type " << c.type << " flip " << flip);
            EXPECT_EQ(c.combo, hud->m_bHasComboPanel != 0);
            EXPECT_EQ(c.markers, hud->m_bHasMasterShotMarkers != 0);
            EXPECT_EQ(c.clock, hud->m_bHasOlympicsPanel != 0);
            // The banner depends on the talent alone, so it is expected in every mode, even the
            // one with no panel of its own.
            EXPECT_EQ(flip, hud->m_bHasFlipBanner != 0);
            EXPECT_EQ(c.combo, hud->m_pComboPanelVideo != nullptr);
            EXPECT_EQ(flip, hud->m_pFlipVideo != nullptr);
        }
    }
}

TEST_F(HUDTest, TheTextFadesInOverASecondAndOutForEachOfItsFourCauses)
{
    MakeHUD(GAME_MODE_FREESTYLE);
    Update(59);
    EXPECT_LT(hud->m_fFade, 1.0f);
    Update();
    EXPECT_NEAR(1.0f, hud->m_fFade, 1e-5f) << "one second from invisible to full";
    EXPECT_TRUE(hud->IsLive());
    // Only its address is used, as a non-null popup sprite. It is no sprite, so nothing may read
    // through the pointer while it is set.
    int popup = 0;
    auto* pBillboards = new CBillboardManager();
    InstallBillboardManager(pBillboards);
    // Each function switches one cause on or off and leaves the others alone, so a failure names
    // the condition that does not hold the text down.
    const struct
    {
        const char* cause;
        std::function<void(bool)> set;
    } causes[] = {
        {"a popup is open", [&](bool on)
         { pBillboards->m_pPopupSprite = on ? reinterpret_cast<CTempSprite*>(&popup) : nullptr; }},
        {"a menu is up", [&](bool on) { flow.m_nMenuState = on ? 15 : kMenuStatePlaying; }},
        {"the editor runs", [&](bool on) { scene->m_bEditMode = on ? 1 : 0; }},
        {"the intro holds it back", [&](bool on) { hud->m_bHidden = on ? 1 : 0; }},
    };
    for (const auto& c : causes)
    {
        c.set(true);
        EXPECT_FALSE(hud->IsLive()) << c.cause;
        // IsLive changes at once but the fade takes its time: 30 updates bring it from 1 to 0.5,
        // 30 more to 0, and 60 without the cause back to 1, where the next cause starts.
        Update(30);
        EXPECT_NEAR(0.5f, hud->m_fFade, 1e-4f) << c.cause;
        Update(30);
        EXPECT_NEAR(0.0f, hud->m_fFade, 1e-5f) << c.cause;
        c.set(false);
        Update(60);
        EXPECT_NEAR(1.0f, hud->m_fFade, 1e-5f) << c.cause;
    }
}

TEST_F(HUDTest, ThreeTrophiesOfOneUpdateEnterSideBySideAndSettleAroundTheMiddle)
{
    level.m_nTrophyType[0] = 1;
    level.m_nTrophyValue[0] = 2;
    level.m_nTrophyType[1] = 16;
    level.m_nTrophyValue[1] = 2;
    level.m_nTrophyType[2] = 16;
    level.m_nTrophyValue[2] = 3;
    MakeHUD(GAME_MODE_FREESTYLE);
    for (int k = 0; k < 3; ++k)
        ASSERT_NE(nullptr, hud->m_apTrophyVideos[k]) << k;
    // Turns corner 0 from clip space into pixels of a 1280-wide screen: x = -0.15 gives 0.85 / 2 *
    // 1280 = 544.
    const auto leftEdge = [](const CGUILayer* pLayer)
    { return (pLayer->GetRenderObject()->GetCorner(0).x + 1.0f) / 2.0f * 1280.0f; };
    // The three awards come with no update between them, so each must be placed with regard to the
    // ones already added, not to a row that has settled.
    for (int k = 0; k < 3; ++k)
        hud->ShowTrophyAward(k);
    ASSERT_EQ(3, hud->m_TrophyLayers.GetSize());
    const float entered[] = {544.0f, 640.0f, 736.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(entered[i], leftEdge(hud->m_TrophyLayers[i]), 0.5f) << i;
    EXPECT_EQ(3, m_Sounds.CountOf(174));
    Draw();
    Update(20);
    // The settled edges are 192 apart, twice the spacing on entry. Taking each trophy as 192 wide,
    // the row runs from 352 to 928, and its middle is 640, the middle of the screen.
    const float settled[] = {352.0f, 544.0f, 736.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(settled[i], leftEdge(hud->m_TrophyLayers[i]), 0.5f) << i;

    // A slot without a clip adds nothing but lays the row out again.
    level.m_nTrophyType[0] = 0;
    // The HUD is made again because the trophy clips are already in place straight after MakeHUD;
    // a change to the level data alone would not reach the HUD that is up.
    MakeHUD(GAME_MODE_FREESTYLE);
    hud->ShowTrophyAward(0);
    EXPECT_EQ(0, hud->m_TrophyLayers.GetSize());
    EXPECT_TRUE(hud->m_bRelayoutTrophies);
}

TEST_F(HUDTest, ATrophyHoldsItsFirstPartASecondThenPlaysOnAndLeaves)
{
    level.m_nTrophyType[0] = 1;
    level.m_nTrophyValue[0] = 2;
    MakeHUD(GAME_MODE_FREESTYLE);
    hud->ShowTrophyAward(0);
    int held = 0;
    // The limit of 300 updates, five seconds, keeps a trophy that does not leave from hanging the
    // test; the size check below then fails.
    for (int i = 0; i < 300 && hud->m_TrophyLayers.GetSize() > 0; ++i)
    {
        // Counted before the update, so the state on entry is included. That makes about 61 for
        // one second, with a margin of two updates.
        held += hud->m_TrophyLayers[0]->GetCurrentVideoSegment() == 0 ? 1 : 0;
        Update();
    }
    EXPECT_EQ(0, hud->m_TrophyLayers.GetSize()) << "gone once its clip has played out";
    EXPECT_NEAR(61, held, 2) << "held a second";
    EXPECT_EQ(2, m_Sounds.CountOf(45)) << "one whoosh in, one out";
}

TEST_F(HUDTest, TheCounterTargetsProjectBackOntoTheirScreenPoints)
{
    // Screen points as fractions of width and height. For the master shots the slide target is
    // second in the list, so its marker is one step of 85 pixels beyond the first one's 55 from
    // the right edge, which makes 140.
    const struct
    {
        int type;
        float x;
        float y;
    } cases[] = {{GAME_MODE_FREESTYLE, 0.9640625f, 0.9291667f},
                 {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, 0.9671875f, 0.87222224f},
                 {GAME_MODE_MASTER_SHOTS, 1.0f - 140.0f / 1280.0f, 0.9236111f}};
    for (const auto& c : cases)
    {
        MakeHUD(c.type);
        MakeRound({kSniperTarget, kSlideTarget});
        // Starts with z = 5 so that the check for 0 shows the call wrote the depth and did not
        // leave it as it was.
        D3DXVECTOR3 world(0.0f, 0.0f, 5.0f);
        EXPECT_TRUE(hud->GetStuntIconPosition(Icon(kSlideIcon), world)) << c.type;
        EXPECT_NEAR(0.0f, world.z, 1e-3f);
        // Goes the opposite way to the HUD: the world point is projected with the scene's own
        // camera and must land on the counter. Screen y grows downwards while clip y grows
        // upwards, hence 1 - clip.y.
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &scene->m_pCamera->GetViewMatrix(),
                           &scene->m_pCamera->GetProjectionMatrix());
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &world, &viewProjection);
        EXPECT_NEAR(c.x * 1280.0f, (clip.x + 1.0f) / 2.0f * 1280.0f, 0.5f) << c.type;
        EXPECT_NEAR(c.y * 720.0f, (1.0f - clip.y) / 2.0f * 720.0f, 0.5f) << c.type;
    }
}

TEST_F(HUDTest, AMarkerIsReachedOnceAndAnIconWithoutATargetFindsNone)
{
    MakeHUD(GAME_MODE_MASTER_SHOTS);
    MakeRound({kSlideTarget, kSniperTarget, kSlideTarget});
    D3DXVECTOR3 world;
    EXPECT_FALSE(hud->GetStuntIconPosition(Icon(16), world)) << "no target has the empty icon";
    float x = 0.0f;
    float y = 0.0f;
    // Although the lookup above reports no target, the screen point still falls back to a usable
    // place: 1280 - 55 = 1225.
    hud->GetCounterScreenPoint(Icon(16), x, y);
    EXPECT_NEAR(1280.0f * (1.0f - 55.0f / 1280.0f), x, 1e-3f) << "the first marker's place";
    Draw();
    // Each icon takes the first matching marker not yet reached: slide takes marker 0, sniper
    // marker 1, slide marker 2. The fourth call finds none left. The sound is 60 plus the marker's
    // index, so one count per sound shows which were reached.
    hud->ShowStuntIcon(Icon(kSlideIcon));
    hud->ShowStuntIcon(Icon(kSniperIcon));
    hud->ShowStuntIcon(Icon(kSlideIcon));
    hud->ShowStuntIcon(Icon(kSlideIcon));
    EXPECT_EQ(1, m_Sounds.CountOf(60)) << "the first slide marker";
    EXPECT_EQ(1, m_Sounds.CountOf(61)) << "the sniper marker";
    EXPECT_EQ(1, m_Sounds.CountOf(62)) << "the second slide marker, never again";
    hud->GetCounterScreenPoint(Icon(kSlideIcon), x, y);
    // The third marker is 55 + 2 * 85 = 225 pixels from the right edge.
    EXPECT_NEAR(1280.0f * (1.0f - 225.0f / 1280.0f), x, 1e-3f) << "all reached: the last matching one";
    EXPECT_EQ(Icon(kSlideIcon), hud->m_pComboIconTexture);
}

TEST_F(HUDTest, MarkersStayASecondAfterAFinishedRoundThenSlideOutWithinHalfASecond)
{
    MakeHUD(GAME_MODE_MASTER_SHOTS);
    MakeRound({kSlideTarget});
    // Draws before reading, because the markers' position follows the timers when the HUD is
    // rendered; a step without a draw would show the old place.
    const auto markerY = [&]
    {
        Draw();
        return hud->m_pMasterShotLayer->m_vPosition.y;
    };
    const float hidden = markerY();
    for (int i = 0; i < 40; ++i)
    {
        Step();
        markerY();
    }
    const float shown = markerY();
    EXPECT_GT(hidden, 1.0f) << "out of sight above the top";
    EXPECT_LT(shown, 1.0f) << "slid in";
    // Marks the round as finished. The draw that follows lets the HUD notice it, and the steps are
    // counted from there.
    scene->m_fRoundFailTime = 1.0f;
    markerY();
    // Stops two steps short of the full second to leave room for rounding. With the 32 steps after
    // it that makes 90, or 1.5 s: one second of staying and half a second of sliding out.
    for (int i = 0; i < 58; ++i)
    {
        Step();
        EXPECT_NEAR(shown, markerY(), 1e-5f) << i;
    }
    for (int i = 0; i < 32; ++i)
    {
        Step();
        markerY();
    }
    EXPECT_NEAR(hidden, markerY(), 1e-5f) << "gone half a second later";

    // Without a round the next draw must reset both marker timers, or the next round would start
    // with the slide already run.
    scene->m_pCurrentRound = nullptr;
    Draw();
    EXPECT_FALSE(gGameTimers[kTimerHUD3].IsStarted());
    EXPECT_FALSE(gGameTimers[kTimerHUD4].IsStarted());
}

TEST_F(HUDTest, TheComboRushMultiplierCountsUpAsTheIconsLand)
{
    MakeHUD(GAME_MODE_COMBO_RUSH);
    ASSERT_NE(nullptr, hud->m_pText);
    ASSERT_NE(nullptr, hud->m_pCounterText);
    scene->m_pStuntTracker = new CScoreCombo();
    CScoreCombo& combo = *scene->m_pStuntTracker;
    combo.m_bComboActive = 1;
    combo.m_bComboRush = 1;
    combo.m_nComboCount = 3;
    scene->m_nStuntsPerformed = 3;
    // Three stunts were performed, and those still in flight are not counted yet: with two flying,
    // one has arrived and the text reads x1. The text objects keep the last string drawn, which is
    // what the checks read.
    const struct
    {
        int flying;
        const char* last;
    } cases[] = {{2, "x1"}, {1, "x2"}, {0, "x3"}};
    for (const auto& c : cases)
    {
        sprites.nFlying = c.flying;
        Update();
        Draw();
        EXPECT_STREQ(c.last, hud->m_pText->GetText().c_str()) << c.flying;
        EXPECT_EQ(std::to_string(3 - c.flying), hud->m_pCounterText->GetText().c_str()) << c.flying;
        EXPECT_EQ(static_cast<std::uint32_t>(3 - c.flying), hud->m_nArrivedStunts);
    }
    // Without a combo the multiplier is left out; the count stays.
    combo.m_bComboActive = 0;
    // A text the HUD does not draw here: finding it unchanged after the draw proves that the
    // multiplier was left out, not drawn again with the same value.
    hud->m_pText->SetText("none");
    Update();
    Draw();
    EXPECT_STREQ("3", hud->m_pCounterText->GetText().c_str());
    EXPECT_STREQ("none", hud->m_pText->GetText().c_str()) << "no multiplier drawn";
    EXPECT_EQ(0.0f, hud->m_fComboTimerValue);
}

TEST_F(HUDTest, TheClockReadsTheTimeLeftAndBothStarsInOneUpdatePopTheThird)
{
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    SplitClockTime(83.45f, minutes, seconds, hundredths);
    EXPECT_EQ(1, minutes);
    EXPECT_EQ(23, seconds);
    EXPECT_EQ(45, hundredths);
    // A time below zero is clamped, so every part is 0 and none is negative.
    SplitClockTime(-2.0f, minutes, seconds, hundredths);
    EXPECT_EQ(0, minutes + seconds + hundredths);

    // Entries 1 and 2 are the pop counts for the second and third stars.
    level.m_nScoreTarget[1] = 3;
    level.m_nScoreTarget[2] = 5;
    MakeHUD(GAME_MODE_DIZ_EDUVOR_ORUZIVOZ);
    // The clock starts at the first control: 26.55 - 10 = 16.55 s have gone, and 100 - 16.55
    // leaves 83.45, shown as 1:23.45.
    scene->m_fAirStrikeTimeLimit = 100.0f;
    scene->m_fFirstControlTime = 10.0f;
    scene->m_fRealTime = 26.55f;
    Update();
    Draw();
    EXPECT_STREQ("45", hud->m_pText->GetText().c_str()) << "the hundredths come last";
    // The clock's five parts, in one colour, share one pass of the font and one draw.
    int glyphDraws = 0;
    for (UINT i = 0; i < D3D9TestDrawLogSize(D3D()); ++i)
        glyphDraws += D3D9TestDrawLogEntry(D3D(), i)->Kind == D3D9LogKind::DrawPrimitiveUP ? 1 : 0;
    EXPECT_EQ(1, glyphDraws);
    // Six pops pass both 3 and 5 in the same update. Both stars' sounds play, but only the third
    // star gets the pop animation.
    scene->m_nPops = 6;
    Update();
    EXPECT_EQ(1, m_Sounds.CountOf(61));
    EXPECT_EQ(1, m_Sounds.CountOf(62));
    EXPECT_TRUE(hud->m_bOlympicsStar3);
    // It grows to 1.15 times its size in 0.7 s, then settles in 0.3 s.
    Update(36);
    Draw();
    EXPECT_GT(hud->m_apOlympicsStarLayers[2]->m_fScale, 1.0f) << "the third star pops";
    EXPECT_EQ(1.0f, hud->m_apOlympicsStarLayers[1]->m_fScale);
    Update(60);
    Draw();
    EXPECT_NEAR(1.0f, hud->m_apOlympicsStarLayers[2]->m_fScale, 1e-4f) << "and settles";

    // Without a time limit the clock rests at 00:00:00.
    scene->m_fAirStrikeTimeLimit = 0.0f;
    Update();
    Draw();
    EXPECT_STREQ("00", hud->m_pText->GetText().c_str());
}

// The built content without its GUI folder: no picture or clip of the HUD exists.
class HUDWithoutPicturesTest : public HUDTest
{
protected:
    void LinkContent(const fs::path& game) override
    {
        const fs::path built(RE_BUILT_DATA_DIR);
        const fs::path data = game / "Data";
        // GUI is made as a real, empty folder and the other entries are linked one by one; a
        // single link to the whole of Data would bring the pictures back.
        fs::create_directories(data / "GUI");
        for (const fs::directory_entry& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "GUI")
                fs::create_symlink(entry.path(), data / entry.path().filename());
    }
};

TEST_F(HUDWithoutPicturesTest, EveryModeRunsSixHundredUpdatesWithoutItsPictures)
{
    level.m_nTrophyType[0] = 1;
    level.m_nTrophyValue[0] = 2;
    CScopedTalents talents({2});
    for (int type : {10, 20, 30, 40, 50, 60})
    {
        MakeHUD(type);
        MakeRound({kSlideTarget});
        scene->m_pStuntTracker = new CScoreCombo();
        scene->m_pStuntTracker->m_bComboActive = 1;
        hud->ShowTrophyAward(0);
        for (int i = 0; i < 600; ++i)
        {
            // The stunt count rises from 0 to 5 during the run, and the flip timer sweeps from 0
            // to 44/60 s again and again, so the counter and the banner keep changing.
            scene->m_nStuntsPerformed = i / 100;
            scene->m_fFlipTimer = static_cast<float>(i % 45) / 60.0f;
            Update();
            // Updates run every time but drawing only on every fiftieth, which gives 12 drawings a
            // mode. The glow gets a frame of its own.
            if (i % 50 == 0)
            {
                hud->ShowStuntIcon(Icon(kSlideIcon));
                Draw();
                BeginFrame();
                hud->RenderGlow();
                EndFrame();
            }
        }
        // A full fade at the end shows that the HUD went on updating through the whole run.
        EXPECT_NEAR(1.0f, hud->m_fFade, 1e-5f) << type;
    }
}

// The tip panel: a tip slides in for half a second and fades out in 0.16 s; a request waits for the
// tip up to go.
TEST_F(HUDTest, ARequestOverARestingTipShowsAfterItsFadeAndOverASlidingOneOnlyWaits)
{
    MakeHUD(GAME_MODE_FREESTYLE);
    MakeRound({});
    hud->RequestTip(2, 0);
    Update();
    EXPECT_EQ(2, hud->m_nCurrentTip);
    EXPECT_EQ(1, m_Sounds.CountOf(209));
    // There is one pending place and the latest request wins: 4 replaces 3, so 3 is never shown.
    hud->RequestTip(3, 0);
    EXPECT_EQ(3, hud->m_nPendingTip) << "sliding in: the tip is not hidden, the request waits";
    EXPECT_EQ(0, m_Sounds.CountOf(210));
    hud->RequestTip(4, 0);
    EXPECT_EQ(4, hud->m_nPendingTip) << "only the pending request is replaced";
    EXPECT_EQ(2, hud->m_nCurrentTip);

    // Forty updates are about 0.67 s, past the half-second slide, so tip 2 is at rest when the
    // next request comes.
    Update(40);
    hud->RequestTip(5, 0);
    EXPECT_EQ(1, m_Sounds.CountOf(210)) << "resting: hidden at once";
    Update();
    EXPECT_EQ(2, hud->m_nCurrentTip) << "until the fade has ended";
    // With the update before it this makes 16, about 0.27 s, longer than the fade of 0.16 s. The
    // sound of a tip appearing has then played twice in all, for tips 2 and 5.
    Update(15);
    EXPECT_EQ(5, hud->m_nCurrentTip);
    EXPECT_EQ(2, m_Sounds.CountOf(209));
}

// The fast-forward tip waits while the first event of the first theme's fourth stage is locked. A
// catalogue without that theme, stage or event is read no further than its ends and locks nothing.
TEST_F(HUDTest, TheFastForwardLockReadsOnlyAFourthStageTheCatalogueHas)
{
    // The first three rows each lack one level of the catalogue: the theme, the fourth stage, its
    // event. The last has more stages and events than needed, which must not change the answer.
    const struct
    {
        int nThemes;
        int nStages;
        int nEvents;
        int bLocked;
        bool bExpected;
    } cases[] = {
        {0, 0, 0, 1, false}, {1, 3, 1, 1, false}, {1, 4, 0, 1, false},
        {1, 4, 1, 1, true},  {1, 4, 1, 0, false}, {1, 5, 2, 1, true},
    };
    const String nowhere = (m_World.Root() / "no-worlds/").string().c_str();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.nThemes << " themes, " << c.nStages << " stages, " << c.nEvents << " events");
        std::unique_ptr<CGameTheme> pTheme;
        if (c.nThemes > 0)
        {
            pTheme = std::make_unique<CGameTheme>(String("Part"));
            for (int s = 0; s < c.nStages; ++s)
            {
                auto* pStage = new CGameStage(pTheme.get(), String("Stage"), nowhere);
                for (int e = 0; e < c.nEvents; ++e)
                {
                    auto* pEvent = new CGameLevelData();
                    pEvent->m_bLocked = c.bLocked;
                    pStage->m_Events.Add(pEvent);
                }
                pTheme->m_Stages.Add(pStage);
            }
            Manager().m_Themes.Add(pTheme.get());
        }
        EXPECT_EQ(c.bExpected, IsFastForwardEventLocked());
        // The manager holds plain pointers while pTheme owns the theme, so the list is emptied
        // before the theme is deleted at the end of the pass.
        Manager().m_Themes.RemoveAll();
    }
}

TEST_F(HUDTest, IntroTipsAreSilentAndTheRoundsHUDTipsAskForTheirHints)
{
    MakeHUD(GAME_MODE_FREESTYLE);
    MakeRound({});
    hud->RequestTip(16, 0);
    Update(40);
    EXPECT_EQ(16, hud->m_nCurrentTip);
    EXPECT_EQ(0, m_Sounds.CountOf(209));
    EXPECT_FALSE(IsFastForwardEventLocked()) << "the sample catalogue has no fourth stage";

    // A new HUD starts with no tip up, so tip 16 cannot disturb the checks that follow.
    MakeHUD(GAME_MODE_FREESTYLE);
    MakeRound({});
    auto* pNone = new CTutorialHUDTip();
    round.m_TutorialElements.Add(pNone);
    Update(2);
    EXPECT_EQ(0, hud->m_nCurrentTip) << "kind 0 asks for no tip";
    // The round outlives the HUDs made here, so its elements are deleted before the next part adds
    // its own.
    round.m_TutorialElements.DeleteAll();

    auto* pBarrier = new CTutorialFlipBarrier();
    auto* pLinked = new CTutorialHUDTip();
    pLinked->m_nTipKind = 2;
    // The link makes the tip depend on the barrier: its hint is asked for only while the barrier
    // is active, as the two checks below show.
    pLinked->LinkTo(pBarrier);
    round.m_TutorialElements.Add(pBarrier);
    round.m_TutorialElements.Add(pLinked);
    Update(2);
    EXPECT_EQ(0, hud->m_nCurrentTip) << "the barrier is not active";
    pBarrier->m_bActive = 1;
    Update(2);
    EXPECT_EQ(2, hud->m_nCurrentTip);
    // Deletes the barrier and the tip; pBarrier and pLinked must not be used after this.
    round.m_TutorialElements.DeleteAll();
}

// The tips around a round's intro clip: near the level intro's end the player is told once that the
// clip can be watched (for five seconds at most); while the clip shows, how to skip it.
TEST_F(HUDTest, TheIntroClipTipsAskToWatchItOnceAndToSkipItWhileItShows)
{
    MakeHUD(GAME_MODE_TRAINING);
    MakeRound({});
    round.m_pHowToClip = new CEventRecorder(0, 0);
    CLevelIntro intro;
    // An intro of one second is within its last two seconds from the start, so the tip is due at
    // once.
    intro.m_fDuration = 1.0f;
    gGameTimers[kTimerLevelIntro].Start(0.0f, 1);
    scene->m_pLevelIntro = &intro;
    gGameTimers[kTimerHUDRound].Reset();
    Update(2);
    EXPECT_EQ(15, hud->m_nCurrentTip) << "the intro is in its last two seconds";
    EXPECT_EQ(0, m_Sounds.CountOf(209)) << "intro tips are silent";
    // Together with the two updates before, this makes 242, about 4.03 s, so the tip is still up.
    // Ninety more reach about 5.5 s, which covers the five-second limit and the fade.
    Update(4 * 60);
    EXPECT_EQ(15, hud->m_nCurrentTip);
    Update(90);
    EXPECT_EQ(0, hud->m_nCurrentTip) << "gone once its five seconds are over";
    Update(60);
    EXPECT_EQ(0, hud->m_nCurrentTip) << "said once per round";

    // The scene is put into the state of showing the how-to clip: playing, the clip's flag set and
    // the clip kind to match.
    scene->m_bPlaying = 1;
    scene->m_bHowToClip = 1;
    scene->m_nClipKind = kClipHowTo;
    Update(2);
    EXPECT_EQ(16, hud->m_nCurrentTip) << "the clip shows: how to skip it";
    Update(60);
    EXPECT_EQ(16, hud->m_nCurrentTip);
    scene->m_bPlaying = 0;
    scene->m_bHowToClip = 0;
    Update(60);
    EXPECT_EQ(0, hud->m_nCurrentTip) << "gone with the clip";
    EXPECT_EQ(0, m_Sounds.CountOf(210));
    // The intro is a local variable and the scene lives on until TearDown, so the scene's pointer
    // has to be dropped before the test returns.
    scene->m_pLevelIntro = nullptr;
}

} // namespace
