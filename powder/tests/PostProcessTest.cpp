// The image after the scene on the null device: how the focus and the menu blur ramp from frame to
// frame and which blend they end in, the circles the focus blur keeps sharp, the title screen's loading
// pulse, and world points projected to screen pixels.
#include "coreengine/Graphics/Effect_DX9.h"
#include "coreengine/Graphics/GraphicsEffectResource.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffect.h"
#include "powder/App/FocusCircles.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/tests/SceneFrameFixture.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/ScriptedVideo.h"

#include <algorithm>

namespace level_load_test
{
namespace
{

constexpr int kFollowMode = 2;

class PostProcessTest : public SceneFrameTest
{
protected:
    void TearDown() override
    {
        m_pManager->m_pScene = nullptr;
        SceneFrameTest::TearDown();
    }

    // The level with a Drobble the first player controls, the camera scripted, a menu manager that
    // can show its overlay.
    void Play()
    {
        CGameScene& scene = LoadWithADrobble();
        m_pManager->m_pScene = &scene;
        delete scene.m_pCamera;
        m_pCamera = new CRecordingCamera();
        scene.m_pCamera = m_pCamera;
        ASSERT_FALSE(scene.m_Groups.IsEmpty());
        scene.m_apControllers[0]->m_pGroup = scene.m_Groups[0];
        delete m_pManager->m_pGameMenu;
        m_pMenu = new CStillFrameMenu(nullptr);
        m_pManager->m_pGameMenu = m_pMenu;
    }

    void Frames(int n)
    {
        CWGraphicsDevice* device = m_pDevice->GetDeviceWrapper();
        for (int i = 0; i < n; ++i)
        {
            // The log keeps the last frame's.
            D3D9TestClearDrawLog(D3DDevice());
            ASSERT_TRUE(device->BeginScene());
            m_pManager->UpdateFocusBlur();
            device->EndScene();
        }
    }

    // The technique the blur effect drew its last full-screen blend with.
    bool BlendIs(const char* pszTechnique) const
    {
        auto* pBlur = static_cast<CEffect_DX9*>(GetBlurEffect());
        auto* pEffect = pBlur && pBlur->GetWrapper()
                            ? static_cast<ID3DXEffect*>(pBlur->GetWrapper()->GetD3DPtr())
                            : nullptr;
        return pEffect && pEffect->GetTechniqueByName(pszTechnique) &&
               pEffect->GetCurrentTechnique() == pEffect->GetTechniqueByName(pszTechnique);
    }

    CRecordingCamera* m_pCamera = nullptr;
    CStillFrameMenu* m_pMenu = nullptr;
};

struct TRampStep
{
    const char* pszName;
    int bOverlay;
    bool bFollow;
    int nFrames;
    float fBlur;
    float fFocus;
    const char* pszBlend;
};

// The menu blur ramps at 2 a second, the focus rises at 2 and falls at 0.9; the focus wins the blend.
constexpr TRampStep kRamp[] = {
    {"the pause menu comes up", 1, false, 15, 0.5f, 0.0f, "PerPixelBlur"},
    {"and stays", 1, false, 30, 1.0f, 0.0f, "PerPixelBlur"},
    {"it goes away", 0, false, 15, 0.5f, 0.0f, "PerPixelBlur"},
    {"the camera follows a Drobble", 0, true, 15, 0.0f, 0.5f, "PerPixelBlurAlpha"},
    {"it lets go", 0, false, 10, 0.0f, 0.35f, "PerPixelBlurAlpha"},
    {"long after", 0, false, 60, 0.0f, 0.0f, nullptr},
};

TEST_F(PostProcessTest, TheMenuBlurAndTheFocusRampFrameByFrame)
{
    Play();
    for (const TRampStep& step : kRamp)
    {
        SCOPED_TRACE(step.pszName);
        m_pMenu->m_bOverlay = step.bOverlay;
        m_pCamera->m_nMode = step.bFollow ? kFollowMode : 0;
        Frames(step.nFrames);
        EXPECT_NEAR(step.fBlur, m_pManager->m_fFocusBlurAmount, 1e-4f);
        EXPECT_NEAR(step.fFocus, m_pManager->m_fFocusAmount, 1e-4f);
        if (step.pszBlend)
            EXPECT_TRUE(BlendIs(step.pszBlend));
        else
            EXPECT_EQ(0u, D3D9TestDrawLogSize(D3DDevice())) << "nothing to blur: nothing drawn";
    }
}

TEST_F(PostProcessTest, TheFocusCircleSitsOnTheFollowedDrobble)
{
    Play();
    m_pCamera->m_nMode = kFollowMode;
    Frames(1);
    const D3DXVECTOR2 vCentre = m_pScene->m_Groups[0]->m_vCentre;
    float afScreen[2];
    WorldToScreen(afScreen, vCentre.x, vCentre.y);
    EXPECT_FLOAT_EQ(afScreen[0] / static_cast<float>(m_pManager->m_Viewport.Width),
                    m_pManager->m_afFocusCentre[0]);
    EXPECT_FLOAT_EQ(afScreen[1] / static_cast<float>(m_pManager->m_Viewport.Height),
                    m_pManager->m_afFocusCentre[1]);
}

// The action shot keeps its group sharp in a circle 1.7 times the size of the others, until the
// final shot releases it; an action shot without a group has no circle.
TEST_F(PostProcessTest, TheActionShotsCircleSitsOnItsGroupUntilTheFinalShot)
{
    const struct
    {
        const char* what;
        bool bTarget;
        bool bFinal;
        bool bFocus;
    } cases[] = {{"the action shot", true, false, true},
                 {"the final shot", true, true, false},
                 {"no group", false, false, false}};
    Play();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pManager->m_fFocusAmount = 0.5f;
        m_pManager->m_fFocusFactor = 1.0f;
        m_pCamera->ReleaseTarget();
        if (c.bTarget)
            m_pCamera->FollowGroup(m_pScene->m_Groups[0], 3.0f);
        m_pCamera->m_nMode = kCameraModeAction;
        m_pCamera->SetFinalShotFlag(c.bFinal);
        Frames(1);
        const float fStep = m_pManager->m_fFrameStep;
        EXPECT_NEAR(c.bFocus ? 0.5f + 2.0f * fStep : 0.5f - 0.9f * fStep, m_pManager->m_fFocusAmount, 1e-5f);
        if (!c.bFocus)
            continue;
        EXPECT_FLOAT_EQ(1.7f, m_pManager->m_fFocusFactor);
        const D3DXVECTOR2 vCentre = m_pScene->m_Groups[0]->m_vCentre;
        float afScreen[2];
        WorldToScreen(afScreen, vCentre.x, vCentre.y);
        EXPECT_FLOAT_EQ(afScreen[0] / static_cast<float>(m_pManager->m_Viewport.Width),
                        m_pManager->m_afFocusCentre[0]);
    }
}

// The popup keeps its sprite sharp in a circle of the plain size, the score board's focus sprites
// (kind 6) the board in one 1.15 times as big; the popup comes first.
TEST_F(PostProcessTest, ThePopupAndTheScoreBoardEachGetTheirCircle)
{
    Play();
    ASSERT_NE(nullptr, m_pScene->m_pSprites);
    ASSERT_NE(nullptr, m_pScene->m_pScoreBoard);
    const D3DXVECTOR2 vBoard = m_pScene->m_pScoreBoard->m_vPosition;
    auto* pFocus = new CTempSprite(static_cast<CTextureHandle*>(nullptr),
                                   D3DXVECTOR3(vBoard.x, vBoard.y, 1.0f), 0.7f, 0.0f, 0.0f, 0.0f);
    pFocus->SetKind(kSpriteKindScoreBoardFocus);
    CreateBillboardManager();
    ASSERT_EQ(1, GetBillboardManager()->ShowBillboard(12, D3DXVECTOR2(300.0f, 300.0f)));
    const D3DXVECTOR3 vPopup = GetActiveBillboardSprite()->m_vPosition;
    const struct
    {
        const char* what;
        bool bPopup;
        D3DXVECTOR2 vCentre;
        float fFactor;
    } cases[] = {{"the popup", true, D3DXVECTOR2(vPopup.x, vPopup.y), 1.0f},
                 {"the score board", false, vBoard, 1.15f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (!c.bPopup)
            GetBillboardManager()->CloseBillboard();
        m_pManager->m_fFocusAmount = 0.5f;
        Frames(1);
        EXPECT_NEAR(0.5f + 2.0f * m_pManager->m_fFrameStep, m_pManager->m_fFocusAmount, 1e-5f);
        EXPECT_FLOAT_EQ(c.fFactor, m_pManager->m_fFocusFactor);
        float afScreen[2];
        WorldToScreen(afScreen, c.vCentre.x, c.vCentre.y);
        EXPECT_NEAR(afScreen[0] / static_cast<float>(m_pManager->m_Viewport.Width),
                    m_pManager->m_afFocusCentre[0], 1e-5f);
        EXPECT_NEAR(afScreen[1] / static_cast<float>(m_pManager->m_Viewport.Height),
                    m_pManager->m_afFocusCentre[1], 1e-5f);
    }
    DestroyBillboardManager();
}

TEST_F(PostProcessTest, WithoutASceneThereIsNoMenuBlur)
{
    Play();
    m_pManager->m_pScene = nullptr;
    m_pMenu->m_bOverlay = 1;
    Frames(10);
    EXPECT_EQ(0.0f, m_pManager->m_fFocusBlurAmount);
    EXPECT_EQ(0u, D3D9TestDrawLogSize(D3DDevice()));
}

// The final image's draws with a target's picture bound (null target: none).
int FinalDrawsReading(const std::vector<D3D9DrawRecord>& log, CBaseRenderTarget* pTarget)
{
    auto* pTexture = pTarget ? D3DPtrOf<IDirect3DBaseTexture9>(pTarget->GetColorTexture()) : nullptr;
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [pTexture](const D3D9DrawRecord& record)
                                          { return IsDraw(record) && Binds(record, pTexture); }));
}

// In a level the final image adds the glow blurred at a quarter of the screen's size, as it was blurred
// (nothing stretches it); the front end's own blur, at half the size, once the level is gone.
TEST_F(PostProcessTest, TheFinalImageAddsTheGlowBlurredLastAtTheSizeItWasBlurredAt)
{
    Play();
    CBaseRenderTarget* pLevelGlow = m_pManager->GetRenderTarget(GAME_RT_GLOW_SMALL);
    CBaseRenderTarget* pMenuGlow = m_pManager->GetRenderTarget(GAME_RT_GLOW);
    ASSERT_TRUE(pLevelGlow && pMenuGlow);
    EXPECT_EQ(pMenuGlow->GetWidth() / 2, pLevelGlow->GetWidth());
    CWGraphicsDevice* device = m_pDevice->GetDeviceWrapper();
    const auto finalPass = [&]
    {
        D3D9TestClearDrawLog(D3DDevice());
        ASSERT_TRUE(device->BeginScene());
        m_pManager->RenderFinalPass();
        device->EndScene();
    };
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        PrepareFrame();
        RenderFrame();
        EXPECT_EQ(0, RecordsInto("blurred glow")) << "the level's blur is not stretched";
        finalPass();
        EXPECT_EQ(1, FinalDrawsReading(Log(), pLevelGlow));
        EXPECT_EQ(0, FinalDrawsReading(Log(), pMenuGlow));
    }
    // The front end's whole frame: its background blurred into its glow, then the final image.
    m_pManager->m_pScene = nullptr;
    D3D9TestClearDrawLog(D3DDevice());
    ASSERT_TRUE(device->BeginScene());
    m_pManager->Render();
    device->EndScene();
    EXPECT_GT(RecordsInto("blurred glow"), 0);
    EXPECT_GT(FinalDrawsReading(Log(), pMenuGlow), 0);
}

// The final image reads the VCR tape only while the switch shows it: without the tape it is drawn by the
// twin of its technique that leaves the tape out.
TEST_F(PostProcessTest, TheFinalImageReadsTheTapeOnlyWhileTheSwitchShowsIt)
{
    Play();
    // A target's picture stands in for the tape, which the level's load does not bring here.
    CBaseRenderTarget* pTape = m_pManager->GetRenderTarget(GAME_RT_SNAPSHOT);
    ASSERT_NE(nullptr, pTape);
    CTextureHandle* pShipped = m_pManager->m_pVCRTexture;
    m_pManager->m_pVCRTexture = pTape->GetTexture();
    CWGraphicsDevice* device = m_pDevice->GetDeviceWrapper();
    // Off first: a stage the twin does not sample keeps whatever an earlier draw left on it.
    for (const float fTape : {0.0f, 1.0f})
    {
        m_pManager->m_fVCRAmount = fTape;
        D3D9TestClearDrawLog(D3DDevice());
        EXPECT_TRUE(device->BeginScene());
        m_pManager->RenderFinalPass();
        device->EndScene();
        EXPECT_EQ(fTape > 0.0f ? 1 : 0, FinalDrawsReading(Log(), pTape)) << "tape amount " << fTape;
    }
    m_pManager->m_pVCRTexture = pShipped;
}

struct TPulseCase
{
    float fVideoTime;
    bool bAssetsReady;
    bool bPulse;
};

// The loading pulse shows once the title video has run for more than 3 s, until the assets are ready.
constexpr TPulseCase kPulse[] = {
    {0.0f, false, false}, {2.9f, false, false}, {3.0f, false, false},
    {3.1f, false, true},  {12.0f, false, true}, {12.0f, true, false},
};

TEST_F(PostProcessTest, TheLoadingPulseShowsOnlyAfterThreeSecondsAndUntilTheAssetsAreReady)
{
    Write("Data/Textures/Loading.dds", SolidDds(96, 24, 0xFFFFFFFFu));
    ASSERT_EQ(1, m_pManager->LoadTexture("Loading.dds", &m_pManager->m_pLoadingTexture, 0));
    IDirect3DBaseTexture9* pLoading = TextureOf(m_pManager->m_pLoadingTexture);
    auto* pVideo = new CScriptedVideo("TitleScreen.zvd", 30.0f);
    m_pManager->m_pFrontEndVideo = pVideo;
    m_pManager->m_bTitlePhase = 1;
    m_pManager->m_bTitleShown = 0;
    for (const TPulseCase& c : kPulse)
    {
        SCOPED_TRACE(testing::Message() << c.fVideoTime << " s, assets ready " << c.bAssetsReady);
        pVideo->SetTime(c.fVideoTime);
        if (c.bAssetsReady)
            m_pManager->SetAssetsReady();
        D3D9TestClearDrawLog(D3DDevice());
        ASSERT_TRUE(m_pDevice->GetDeviceWrapper()->BeginScene());
        m_pManager->RenderTitleScreen(0.0f);
        m_pDevice->GetDeviceWrapper()->EndScene();
        bool bDrawn = false;
        for (const D3D9DrawRecord& record : Log())
            bDrawn = bDrawn || (IsDraw(record) && Binds(record, pLoading));
        EXPECT_EQ(c.bPulse, bDrawn);
    }
}

struct TProjectionCase
{
    D3DVIEWPORT9 viewport;
    float x;
    float y;
    float fScreenX;
    float fScreenY;
};

// The scene's matrix leaves 2 in the third component: the projection divides by it, and the
// viewport's offsets are not added.
constexpr TProjectionCase kProjections[] = {
    {{0, 0, 640, 360, 0.0f, 1.0f}, 0.0f, 0.0f, 320.0f, 180.0f},
    {{0, 0, 640, 360, 0.0f, 1.0f}, 2.0f, 2.0f, 640.0f, 0.0f},
    {{0, 0, 1280, 720, 0.0f, 1.0f}, -1.0f, 1.0f, 320.0f, 180.0f},
    {{0, 152, 1280, 720, 0.0f, 1.0f}, -2.0f, -2.0f, 0.0f, 720.0f},
    {{0, 52, 1680, 945, 0.0f, 1.0f}, 1.0f, 0.0f, 1260.0f, 472.5f},
};

TEST_F(PostProcessTest, WorldPointsProjectIntoTheViewportsPixels)
{
    CGameScene& scene = LoadScene();
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._33 = 0.0f;
    m._43 = 2.0f;
    scene.m_matViewProj = m;
    for (const TProjectionCase& c : kProjections)
    {
        SCOPED_TRACE(testing::Message()
                     << c.viewport.Width << "x" << c.viewport.Height << " at (" << c.x << ", " << c.y << ")");
        m_pManager->m_Viewport = c.viewport;
        float afOut[2] = {-1.0f, -1.0f};
        EXPECT_EQ(afOut, WorldToScreen(afOut, c.x, c.y));
        EXPECT_FLOAT_EQ(c.fScreenX, afOut[0]);
        EXPECT_FLOAT_EQ(c.fScreenY, afOut[1]);
    }
    UnloadScene();
    float afOut[2] = {-1.0f, -1.0f};
    WorldToScreen(afOut, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, afOut[0]) << "without a scene";
    EXPECT_EQ(0.0f, afOut[1]);
}

// The focus blur's circles: radii in pixels of the reference screen's diagonal, times this scale.
constexpr float kPixel = 0.0006809184f;

struct TFocusCirclesCase
{
    const char* pszName;
    TFocusCircleInputs inputs;
    int nCount;
    // Each expected circle: x, y, radius.
    float afCircles[4][3];
};

const TFocusCirclesCase kFocusCircles[] = {
    {"no focus, no circle (a training Drobble neither)",
     {0.0f, {0.5f, 0.5f}, 1.0f, true, {0.2f, 0.2f}, true, true, {0.7f, 0.7f}},
     0,
     {}},
    {"the focus alone, shrinking as it grows",
     {0.5f, {0.25f, 0.75f}, 1.0f, false, {}, false, false, {}},
     1,
     {{0.25f, 0.75f, 600.0f * kPixel}}},
    {"a popup's object: the first circle widens, the object is circled",
     {1.0f, {0.5f, 0.5f}, 1.0f, true, {0.1f, 0.2f}, false, false, {}},
     2,
     {{0.5f, 0.5f, 700.0f * kPixel}, {0.1f, 0.2f, 150.0f * kPixel}}},
    {"a running tutorial talks from the lower left corner",
     {0.5f, {0.5f, 0.5f}, 1.0f, true, {0.1f, 0.2f}, true, false, {}},
     3,
     {{0.5f, 0.5f, 700.0f * kPixel}, {0.1f, 0.2f, 75.0f * kPixel}, {0.0f, 1.0f, 200.0f * kPixel}}},
    {"a training's Drobble beside the focus",
     {1.0f, {0.5f, 0.5f}, 1.0f, false, {}, false, true, {0.7f, 0.3f}},
     2,
     {{0.5f, 0.5f, 500.0f * kPixel}, {0.7f, 0.3f, 0.25f}}},
    {"the training circle only while fewer than three are drawn",
     {1.0f, {0.5f, 0.5f}, 1.0f, true, {0.1f, 0.2f}, true, true, {0.7f, 0.3f}},
     3,
     {{0.5f, 0.5f, 700.0f * kPixel}, {0.1f, 0.2f, 150.0f * kPixel}, {0.0f, 1.0f, 400.0f * kPixel}}},
    {"the factor scales the first circle only",
     {1.0f, {0.5f, 0.5f}, 1.7f, true, {0.1f, 0.2f}, false, false, {}},
     2,
     {{0.5f, 0.5f, (500.0f * 1.7f + 200.0f) * kPixel}, {0.1f, 0.2f, 150.0f * kPixel}}},
};

TEST(FocusCircles, EachSubjectGetsItsCircleInOrder)
{
    for (const TFocusCirclesCase& c : kFocusCircles)
    {
        SCOPED_TRACE(c.pszName);
        const TAlphaCircles circles = BuildFocusCircles(c.inputs);
        ASSERT_EQ(c.nCount, circles.nCount);
        for (int i = 0; i < c.nCount; ++i)
        {
            EXPECT_FLOAT_EQ(c.afCircles[i][0], circles.circles[i].x) << "circle " << i;
            EXPECT_FLOAT_EQ(c.afCircles[i][1], circles.circles[i].y) << "circle " << i;
            EXPECT_NEAR(c.afCircles[i][2], circles.circles[i].z, 1e-6f) << "circle " << i;
            EXPECT_EQ(1.0f, circles.circles[i].w) << "circle " << i;
        }
    }
}

} // namespace
} // namespace level_load_test
