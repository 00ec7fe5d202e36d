// The LED back screens: the settings file, building the screens from an event's meshes, tones, the
// back-to-front order, the content window's path, the flash, and a drawn LED grid read back.

#include "powder/Effects/BackScreens.h"
#include "../App/ContentFixture.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/Effects/LEDScreen.h"
#include "powder/Round/GameRound.h"
#include "testkit/Screenshot.h"

#include "SourceDir.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

namespace
{

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

constexpr char kEvent[] = "Worlds/W01_T/S01_A/E01_X/";

// A flat screen of 5 x 3 vertices, width x height, at depth z, its texture corners on vertices.
std::string ScreenMesh(float fWidth, float fHeight, float fZ)
{
    std::vector<TRenderVertex> vertices;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 5; ++c)
        {
            TRenderVertex v = kFreshRenderVertex;
            v.u0 = static_cast<float>(c) / 4.0f;
            v.v0 = static_cast<float>(r) / 2.0f;
            v.x = v.u0 * fWidth;
            v.y = -v.v0 * fHeight;
            v.z = fZ;
            vertices.push_back(v);
        }
    }
    std::vector<std::uint16_t> indices;
    for (std::uint16_t r = 0; r < 2; ++r)
        for (std::uint16_t c = 0; c < 4; ++c)
        {
            const auto i = static_cast<std::uint16_t>(r * 5 + c);
            for (std::uint16_t k : {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 5),
                                    static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 6),
                                    static_cast<std::uint16_t>(i + 5)})
                indices.push_back(k);
        }
    const std::vector<std::uint8_t> bytes = WriteRenderGeometryFile(vertices, indices);
    return std::string(bytes.begin(), bytes.end());
}

std::string SourceFile(const std::string& relative)
{
    std::ifstream file(std::string(RE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A DDS picture of size x size texels, each from the function of (x, y).
template <typename Texel> std::string Dds(unsigned nSize, Texel texel)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = nSize;
    shape.height = nSize;
    d3dxtex::TextureImage image;
    d3dxtex::CreateTextureImage(shape, image);
    for (unsigned y = 0; y < nSize; ++y)
        for (unsigned x = 0; x < nSize; ++x)
        {
            const std::uint32_t argb = texel(x, y);
            std::memcpy(image.levels[0].bytes.data() + 4 * (y * nSize + x), &argb, 4);
        }
    std::vector<std::uint8_t> file;
    d3dxtex::WriteDds(image, file);
    return std::string(file.begin(), file.end());
}

class BackScreensTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        SetD3D9Backend(Backend());
        device = std::make_unique<CGraphicsDevice>();
        device->SetContentFolders("Data/Shaders/", "Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = NoWindowProcedure;
        desc.nWidth = 320;
        desc.nHeight = 180;
        ASSERT_EQ(1, device->Initialize(&desc));
        manager->m_pDevice = device->GetDeviceWrapper();
        manager->m_strEventFolder = (std::string("Data/") + kEvent).c_str();
        manager->m_strTexturesFolder = "Data/Textures/";
        scene.reset(SceneWithDefaultColours());
        scene->m_pLevelData = &level;
        SetRounds(2);
    }
    void TearDown() override
    {
        screens.reset();
        scene->m_pLevelData = nullptr;
        scene->m_Rounds.Resize(0);
        scene.reset();
        SetEditorDataRoot(String());
        ContentTest::TearDown();
        device.reset();
        SetD3D9Backend(D3D9Backend::Null);
    }
    virtual D3D9Backend Backend() const { return D3D9Backend::Null; }
    void SetRounds(int n)
    {
        scene->m_Rounds.Resize(0);
        scene->m_Rounds.Resize(n);
    }
    // Screens "Panel01.CMF" .. up to n, and the settings file when given.
    void Build(int nMeshes, const std::string& settings = "")
    {
        for (int n = 1; n <= nMeshes; ++n)
            Write("CMF/Panel0" + std::to_string(n) + ".CMF", ScreenMesh(40.0f, 20.0f, -10.0f * n));
        Write("Textures/SingleLED.dds", "");
        if (!settings.empty())
            Write(std::string(kEvent) + "LED.XML", settings);
        level.m_strLEDScreenCMF = "Panel07.CMF";
        screens = std::make_unique<CBackScreens>();
        screens->Create();
    }
    CLEDScreen& Screen(int i) const { return *screens->Screens()[i]; }

    std::unique_ptr<CGraphicsDevice> device;
    std::unique_ptr<CGameScene> scene;
    CGameLevelData level;
    std::unique_ptr<CBackScreens> screens;
};

TEST_F(BackScreensTest, BuildsAScreenPerMeshFileUntilTheFirstMissingOne)
{
    Write("CMF/Panel04.CMF", ScreenMesh(40.0f, 20.0f, 0.0f));
    Build(2);
    ASSERT_EQ(2, screens->Screens().GetSize()) << "01 and 02; 04 is past the gap";
    EXPECT_FLOAT_EQ(40.0f, Screen(0).m_fWidth);
    EXPECT_FLOAT_EQ(20.0f, Screen(0).m_fHeight);
    EXPECT_EQ(10u, Screen(0).m_nColumns);
    EXPECT_EQ(5u, Screen(0).m_nRows);
    EXPECT_NEAR(20.0f, Screen(0).m_vCentre.x, 1e-4f);
    // The second texture coordinates are copies of the first.
    const TRenderVertex& v = Screen(1).m_pMesh->GetVertices()[7];
    EXPECT_FLOAT_EQ(v.u0, v.u1);
    EXPECT_FLOAT_EQ(v.v0, v.v1);
    // Back to front: the deeper screen (02, at z -20) comes first.
    EXPECT_FLOAT_EQ(-20.0f, Screen(0).m_vCentre.z);
}

TEST_F(BackScreensTest, NamesAndMeshesThatMakeNoScreens)
{
    const struct
    {
        const char* name;
        const char* mesh;
        std::string bytes;
        int nScreens;
    } cases[] = {
        {"ab.CMF", "CMF/ab.CMF01.CMF", ScreenMesh(10, 10, 0), 1}, // a '.' near the start: the whole name
        {"Flat", "CMF/Flat01.CMF", ScreenMesh(10, 0, 0), 0},      // no height
        {"Broken", "CMF/Broken01.CMF", "not a mesh", 0},          // refused, logged
        {"Missing", "CMF/Other01.CMF", ScreenMesh(10, 10, 0), 0}, // no 01 of the name
    };
    for (const auto& c : cases)
    {
        Write(c.mesh, c.bytes);
        level.m_strLEDScreenCMF = c.name;
        CBackScreens built;
        built.Create();
        EXPECT_EQ(c.nScreens, built.Screens().GetSize()) << c.name;
        if (c.nScreens == 0)
        {
            EXPECT_EQ(nullptr, built.ContentTexture()) << c.name;
            // Every per-frame call does nothing.
            built.Update();
            built.RenderGlow();
            built.Render();
        }
    }
}

TEST_F(BackScreensTest, TheSettingsFileAsTheTableSaysForEveryRoundAndScreen)
{
    Build(2, R"(<LEDScreenInfo>
  <General CenterX="5.5" CenterY="1e999" CenterZ="2" LEDSize="8" GlowOnly=""/>
  <Screen Index="1" ContentScale="0.5" R0_H2="10" R0_L2="0.25" R0_S2="0.75" R1_H0="300" R2_H0="111"/>
  <Screen ContentScale="9"/>
  <Screen Index="-1" ContentScale="9"/>
  <Screen Index="2" ContentScale="9"/>
</LEDScreenInfo>)");
    EXPECT_FLOAT_EQ(5.5f, screens->m_fCenterX);
    EXPECT_FLOAT_EQ(0.0f, screens->m_fCenterY) << "no finite number: kept";
    EXPECT_FLOAT_EQ(2.0f, screens->m_fCenterZ);
    EXPECT_EQ(0, screens->m_bGlowOnly) << "empty: 0";
    // LED size 8: the grids follow.
    EXPECT_EQ(5u, Screen(0).m_nColumns);
    // Screen order on file is the list's order after the sort (02 first).
    EXPECT_FLOAT_EQ(1.0f, Screen(0).m_fContentScale) << "indices missing, -1 and 2 are skipped";
    EXPECT_FLOAT_EQ(0.5f, Screen(1).m_fContentScale);
    ASSERT_EQ(2, Screen(1).m_RoundTones.GetSize());
    EXPECT_FLOAT_EQ(10.0f, Screen(1).m_RoundTones[0].afTones[SCREEN_TONE_HIGH][0]);
    EXPECT_FLOAT_EQ(0.75f, Screen(1).m_RoundTones[0].afTones[SCREEN_TONE_HIGH][2]);
    EXPECT_FLOAT_EQ(300.0f, Screen(1).m_RoundTones[1].afTones[SCREEN_TONE_LOW][0]);
    // A round the event does not have is not read; an attribute the file lacks keeps the tone shown.
    EXPECT_FLOAT_EQ(206.0f, Screen(1).m_RoundTones[1].afTones[SCREEN_TONE_MID][0]);
}

TEST_F(BackScreensTest, ADamagedSettingsFileKeepsTheValuesInUse)
{
    // Sound up to its last screen, which is cut off: nothing read before the fault is taken.
    Build(2, R"(<LEDScreenInfo>
  <General CenterY="7" LEDSize="8" GlowOnly="1"/>
  <Screen Index="1" ContentScale="0.5" R0_H2="10"/>
  <Screen Index="0" ContentScale=)");
    EXPECT_FLOAT_EQ(0.0f, screens->m_fCenterY);
    EXPECT_FLOAT_EQ(CBackScreens::kDefaultLEDSize, screens->m_fLEDSize);
    EXPECT_EQ(0, screens->m_bGlowOnly);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(1.0f, Screen(i).m_fContentScale);
        ASSERT_FALSE(Screen(i).m_RoundTones.IsEmpty()) << "every round still has its tones";
        EXPECT_FLOAT_EQ(Screen(i).m_afTones[SCREEN_TONE_HIGH][0],
                        Screen(i).m_RoundTones[0].afTones[SCREEN_TONE_HIGH][0]);
    }
    // Read again over edited values (the background editor's Ctrl+L): the edits stay.
    screens->m_fCenterY = 42.0f;
    const float afTone[3] = {77.0f, 0.5f, 0.5f};
    Screen(0).SetRoundTone(SCREEN_TONE_MID, afTone);
    screens->LoadSettings();
    EXPECT_FLOAT_EQ(42.0f, screens->m_fCenterY);
    EXPECT_FLOAT_EQ(77.0f, Screen(0).m_RoundTones[0].afTones[SCREEN_TONE_MID][0]);
}

TEST_F(BackScreensTest, SavedSettingsReadBackAndTheInstallWinsWithoutTheEditorsOverlay)
{
    testkit::TempDir player;
    SetEditorDataRoot(String((player.Path().generic_string() + "/").c_str()));
    Write(std::string(kEvent) + "Round1.XML", "<Round/>");
    Build(2, R"(<LEDScreenInfo><General CenterY="7"/></LEDScreenInfo>)");
    screens->m_fCenterY = 42.0f;
    screens->m_fBaseSpeed = 0.25f;
    screens->m_bGlowOnly = 1;
    const float afTone[3] = {77.0f, 0.5f, 0.5f};
    Screen(0).SetRoundTone(SCREEN_TONE_MID, afTone);
    ASSERT_EQ(1, screens->SaveSettings());
    // The install still holds its own; read without the overlay, it wins.
    screens->LoadSettings();
    EXPECT_FLOAT_EQ(7.0f, screens->m_fCenterY);
    // The overlay's copy read as the event's file gives every value back.
    const String saved = EditorDataPath(manager->m_strEventFolder + "LED.XML");
    ASSERT_TRUE(FileExists(saved.c_str()));
    std::string overlayFolder = saved.c_str();
    overlayFolder.resize(overlayFolder.size() - std::string("LED.XML").size());
    manager->m_strEventFolder = overlayFolder.c_str();
    screens->m_fCenterY = 0.0f;
    screens->LoadSettings();
    EXPECT_FLOAT_EQ(42.0f, screens->m_fCenterY);
    EXPECT_FLOAT_EQ(0.25f, screens->m_fBaseSpeed);
    EXPECT_EQ(1, screens->m_bGlowOnly);
    EXPECT_FLOAT_EQ(77.0f, Screen(0).m_RoundTones[0].afTones[SCREEN_TONE_MID][0]);
}

TEST_F(BackScreensTest, RoundTonesChangeOnlyForARoundTheListHolds)
{
    Build(1);
    CLEDScreen& screen = Screen(0);
    const float afHigh[3] = {120.0f, 0.6f, 0.25f};
    scene->m_nCurrentRound = 5;
    screen.SetRoundTone(SCREEN_TONE_HIGH, afHigh);
    EXPECT_FLOAT_EQ(179.0f, screen.m_afTones[SCREEN_TONE_HIGH][0]) << "not even the tone shown";
    scene->m_nCurrentRound = 1;
    screen.SetRoundTone(SCREEN_TONE_HIGH, afHigh);
    screen.DeriveTones();
    EXPECT_FLOAT_EQ(120.0f, screen.m_RoundTones[1].afTones[SCREEN_TONE_MID][0]);
    EXPECT_FLOAT_EQ(0.3f, screen.m_RoundTones[1].afTones[SCREEN_TONE_MID][1]);
    EXPECT_FLOAT_EQ(0.5f, screen.m_RoundTones[1].afTones[SCREEN_TONE_MID][2]);
    EXPECT_FLOAT_EQ(0.05f, screen.m_RoundTones[1].afTones[SCREEN_TONE_LOW][1]);
    EXPECT_FLOAT_EQ(0.7f * 0.25f, screen.m_RoundTones[1].afTones[SCREEN_TONE_LOW][2]);
    EXPECT_FLOAT_EQ(179.0f, screen.m_RoundTones[0].afTones[SCREEN_TONE_HIGH][0]) << "round 0 untouched";
}

TEST_F(BackScreensTest, ParallelScreensComeBackToFrontFromAnyOrder)
{
    for (int n = 1; n <= 3; ++n)
        Write("CMF/Stack0" + std::to_string(n) + ".CMF",
              ScreenMesh(10.0f, 10.0f, -10.0f * static_cast<float>(n % 3)));
    level.m_strLEDScreenCMF = "Stack";
    screens = std::make_unique<CBackScreens>();
    screens->Create();
    ASSERT_EQ(3, screens->Screens().GetSize());
    std::vector<CLEDScreen*> order(screens->Screens().begin(), screens->Screens().end());
    std::sort(order.begin(), order.end());
    do
    {
        auto& list = const_cast<DynArray<CLEDScreen*>&>(screens->Screens());
        for (int i = 0; i < 3; ++i)
            list[i] = order[static_cast<std::size_t>(i)];
        screens->SortScreens();
        EXPECT_FLOAT_EQ(-20.0f, Screen(0).m_vCentre.z);
        EXPECT_FLOAT_EQ(-10.0f, Screen(1).m_vCentre.z);
        EXPECT_FLOAT_EQ(0.0f, Screen(2).m_vCentre.z);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(BackScreensTest, TheFlashRisesToHalfItsStrengthHalfwayAndAZeroFlashAddsNothing)
{
    CBackScreens flash;
    manager->m_fTotalTime = 10.0f;
    flash.Flash(2.0f, 0.2f);
    const struct
    {
        float fNow;
        float fAmount;
    } cases[] = {{10.0f, 0.0f}, {11.0f, 0.1f}, {10.5f, 0.2f * 0.5f * 0.5f}, {12.0f, 0.0f}, {9.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.fAmount, flash.FlashAmount(c.fNow), 1e-6f) << c.fNow;
    flash.Flash(0.0f, 5.0f);
    EXPECT_EQ(0.0f, flash.FlashAmount(10.0f));
}

// The frame's draws on the null device: the LED picture's quads (once), each screen's tones, the screens
// into their target with blending off, the stretch to the glow target, the two blurs (two passes each), then
// the screens blended over the frame and the glow over them; with GlowOnly only the glow.
TEST_F(BackScreensTest, TheGlowAndTheScreensDrawInTheirOrder)
{
    for (const char* effect : {"BackgroundLayer.fx", "ablur.fx"})
        Write(std::string("Shaders/") + effect, SourceFile(std::string("content/Data/Shaders/") + effect));
    Write("Textures/White.dds", Dds(4, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    level.m_strLEDContent = "White.dds";
    Build(2);
    ASSERT_NE(nullptr, screens->ContentTexture());
    IDirect3DDevice9* pD3D = device->GetDeviceWrapper()->GetD3DDevice();
    const auto kinds = [&]
    {
        std::vector<std::pair<D3D9LogKind, DWORD>> draws;
        for (UINT i = 0; i < D3D9TestDrawLogSize(pD3D); ++i)
        {
            const D3D9DrawRecord& record = *D3D9TestDrawLogEntry(pD3D, i);
            draws.emplace_back(record.Kind, record.RenderStates[D3DRS_ALPHABLENDENABLE]);
        }
        return draws;
    };
    screens->Update();
    D3D9TestClearDrawLog(pD3D);
    screens->RenderGlow();
    screens->Render();
    const auto frame = kinds();
    std::vector<D3D9LogKind> order;
    for (const auto& [kind, blend] : frame)
        if (kind != D3D9LogKind::SetRenderTarget)
            order.push_back(kind);
    ASSERT_GE(order.size(), 13u);
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, order[0]) << "the LED picture's quads";
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, order[1]) << "the first screen's tones";
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, order[2]) << "the second screen's tones";
    EXPECT_EQ(D3D9LogKind::Clear, order[3]) << "the screens' target";
    EXPECT_EQ(D3D9LogKind::DrawIndexedPrimitive, order[4]);
    EXPECT_EQ(D3D9LogKind::DrawIndexedPrimitive, order[5]);
    EXPECT_EQ(D3D9LogKind::StretchRect, order[6]) << "down to the glow, no shader";
    EXPECT_EQ(D3D9LogKind::StretchRect, order[7]) << "halved again for the wide blur, no shader";
    // The screens over the frame, blended, then the glow.
    int nBlendedScreens = 0;
    for (const auto& [kind, blend] : frame)
        nBlendedScreens += kind == D3D9LogKind::DrawIndexedPrimitive && blend ? 1 : 0;
    EXPECT_EQ(2, nBlendedScreens);
    const std::size_t nAll = order.size();
    screens->m_bGlowOnly = 1;
    D3D9TestClearDrawLog(pD3D);
    screens->Render();
    int nDraws = 0;
    for (const auto& [kind, blend] : kinds())
        nDraws += kind != D3D9LogKind::SetRenderTarget && kind != D3D9LogKind::Clear ? 1 : 0;
    EXPECT_EQ(1, nDraws) << "GlowOnly: the glow alone";
    EXPECT_GT(nAll, 8u);
}

// A screen's tones are drawn again only when what they are made from changes (the texels under its LEDs,
// its tones), not for a window that moves within its texels: the draws of a frame past its blurs and
// glow (a picture of 4 x 4 texels, every window a quarter texel into a texel at first).
TEST_F(BackScreensTest, TonesAreDrawnAgainOnlyWhenTheirTexelsOrTonesChange)
{
    for (const char* effect : {"BackgroundLayer.fx", "ablur.fx"})
        Write(std::string("Shaders/") + effect, SourceFile(std::string("content/Data/Shaders/") + effect));
    Write("Textures/White.dds", Dds(4, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    level.m_strLEDContent = "White.dds";
    Build(2);
    ASSERT_EQ(2, screens->Screens().GetSize());
    IDirect3DDevice9* pD3D = device->GetDeviceWrapper()->GetD3DDevice();
    const auto quadDraws = [&]
    {
        D3D9TestClearDrawLog(pD3D);
        screens->RenderGlow();
        screens->Render();
        int nDraws = 0;
        for (UINT i = 0; i < D3D9TestDrawLogSize(pD3D); ++i)
            nDraws += D3D9TestDrawLogEntry(pD3D, i)->Kind == D3D9LogKind::DrawPrimitiveUP ? 1 : 0;
        return nDraws;
    };
    const auto move = [&](int nScreen, float fTexelsX, float fTexelsY)
    {
        D3DXVECTOR3& vAt = Screen(nScreen).m_Scroller.m_vCurrent;
        vAt += D3DXVECTOR3(fTexelsX / 4.0f, fTexelsY / 4.0f, 0.0f);
    };
    for (CLEDScreen* pScreen : screens->Screens())
        pScreen->m_Scroller.m_vCurrent = D3DXVECTOR3(0.25f / 4.0f, 0.25f / 4.0f, 0.0f);
    const int nFirst = quadDraws();
    const int nKept = quadDraws();
    EXPECT_EQ(3, nFirst - nKept) << "one tone pass a screen and the LED picture's quads, once";
    const struct
    {
        const char* pszChange;
        std::function<void()> change;
        int nToneDraws;
    } cases[] = {
        {"a tenth of a texel along x", [&] { move(0, 0.1f, 0.0f), move(1, 0.1f, 0.0f); }, 0},
        {"a third of a texel along y, into the next", [&] { move(0, 0.0f, 0.3f), move(1, 0.0f, 0.3f); }, 2},
        {"the first screen a whole texel along x", [&] { move(0, 1.0f, 0.0f); }, 1},
        {"the high tone", [&] { screens->SetToneAll(SCREEN_TONE_HIGH, 200.0f, 0.5f, 1.0f); }, 2},
        {"nothing", [] {}, 0},
    };
    for (const auto& c : cases)
    {
        c.change();
        EXPECT_EQ(c.nToneDraws, quadDraws() - nKept) << c.pszChange;
    }
}

// A scripted random source for the content window.
std::vector<float> gDraws;
std::size_t gDrawAt = 0;
float ScriptedDraw()
{
    return gDraws.empty() ? 0.5f : gDraws[gDrawAt++ % gDraws.size()];
}

TEST(ContentScroller, StepsEvenlyAlongItsPathAndRedrawsHeadingsTooCloseToTheLast)
{
    CContentScroller scroller;
    scroller.m_bInitialised = 1;
    scroller.m_fSpeedScale = 0.05f;
    scroller.Reset();
    std::vector<float> steps;
    D3DXVECTOR3 vLast = scroller.m_vCurrent;
    for (int i = 0; i < 600; ++i)
    {
        const float fProgress = scroller.m_fProgress;
        scroller.Advance();
        const D3DXVECTOR3 d = scroller.m_vCurrent - vLast;
        vLast = scroller.m_vCurrent;
        // Steps that end a segment jump to its end; the others keep an even pace along the path.
        if (i > 0 && scroller.m_fProgress > fProgress)
            steps.push_back(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    ASSERT_GT(steps.size(), 100u);
    std::sort(steps.begin(), steps.end());
    const float fMedian = steps[steps.size() / 2];
    EXPECT_NEAR(fMedian, steps[steps.size() / 10], 0.05f * fMedian * 3.0f);

    // Every heading drawn lies along the last one (angle 0): ten draws, the tenth kept.
    CContentScroller scripted;
    scripted.m_pfnRandom = ScriptedDraw;
    scripted.m_vEndTangent = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    gDraws = {0.0f};
    gDrawAt = 0;
    scripted.NextSegment();
    EXPECT_EQ(10u + 2u, gDrawAt) << "ten headings, the step and the end speed";
    // A heading at a right angle is taken at once.
    scripted.m_vEndTangent = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    gDraws = {0.25f};
    gDrawAt = 0;
    scripted.NextSegment();
    EXPECT_EQ(1u + 2u, gDrawAt);
    gDraws.clear();
}

class BackScreensPixelTest : public BackScreensTest
{
protected:
    D3D9Backend Backend() const override { return D3D9Backend::OpenGL; }

    static constexpr unsigned kShotWidth = 480;
    static constexpr unsigned kShotHeight = 260;

    // One screen of 40 x 20 units (LED size 4: 10 x 5 LEDs) on a white picture, each LED a lit disc in
    // a dark cell, placed at (100, 60) 7 times its size (280 x 140 pixels at one pixel a world unit),
    // its high tone white. An LED picture of 16 x 16 texels in place of the disc.
    void BuildGridScreen(const char* pszContent = "White.dds",
                         const std::function<std::uint32_t(unsigned, unsigned)>& ledTexel = nullptr)
    {
        for (const char* effect : {"BackgroundLayer.fx", "ablur.fx"})
            Write(std::string("Shaders/") + effect,
                  SourceFile(std::string("content/Data/Shaders/") + effect));
        Write("Textures/White.dds", Dds(4, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
        Write("CMF/Grid01.CMF", ScreenMesh(40.0f, 20.0f, 0.0f));
        Write(std::string(kEvent) + "LED.XML",
              R"(<LEDScreenInfo><General CenterX="100" CenterY="60"/></LEDScreenInfo>)");
        level.m_strLEDScreenCMF = "Grid";
        level.m_strLEDContent = pszContent;
        screens = std::make_unique<CBackScreens>();
        const auto disc = [](unsigned x, unsigned y)
        {
            const float dx = static_cast<float>(x) - 7.5f;
            const float dy = static_cast<float>(y) - 7.5f;
            return dx * dx + dy * dy < 25.0f ? 0xFFFFFFFFu : 0x00000000u;
        };
        Write("Textures/SingleLED.dds", ledTexel ? Dds(16, ledTexel) : Dds(16, disc));
        screens->Create();
        ASSERT_EQ(1, screens->Screens().GetSize());
        ASSERT_NE(nullptr, screens->ContentTexture());
        const float afWhite[3] = {0.0f, 1.0f, 0.0f};
        screens->SetToneAll(SCREEN_TONE_HIGH, afWhite[0], afWhite[1], afWhite[2]);
    }

    // The glow as both blurs make it on the quarter-size glow target, from the screens' target the
    // frame's RenderGlow filled, drawn over the screens: the picture the wide blur on an eighth of the
    // frame stands in for.
    void RenderWithQuarterSizeGlow()
    {
        CBaseEffect* pBlur = GetBlurEffect();
        CBaseRenderTarget scratch;
        scratch.Create(screens->m_pGlowTarget->GetWidth(), screens->m_pGlowTarget->GetHeight(),
                       D3DFMT_A8R8G8B8, 8, 1, 0, 0.0f);
        DownsampleTarget4x4(pBlur, screens->m_pGlowTarget, screens->m_pScreenTarget, 0);
        BlurTarget(pBlur, screens->m_pGlowTarget, &scratch, 1.0f, 0, 1.0f, 1.6f, 0);
        BlurTarget(pBlur, screens->m_pGlowTarget, &scratch, 2.0f, 0, 3.0f, 1.45f, 0);
        screens->RenderScreens(0);
        DrawTextureBlended(screens->m_pGlowTarget->GetColorTexture(), nullptr, 0xFFFFFFFFu, D3DBLEND_SRCALPHA,
                           D3DBLEND_INVSRCALPHA);
    }

    enum class EFrame
    {
        Whole,
        QuarterSizeGlow,
        ScreensAlone
    };

    // One frame of the screens over opaque black, read back: the bottom-left kShotWidth x kShotHeight
    // pixels, where the screen is, top row first. One pixel a unit over the whole back buffer (the
    // display may give more than was asked for). QuarterSizeGlow: the glow is the reference above;
    // ScreensAlone: no glow over them.
    std::vector<std::uint32_t> DrawFrame(EFrame eFrame = EFrame::Whole)
    {
        const auto nBackWidth = static_cast<int>(device->GetBackBufferDesc().Width);
        const auto nBackHeight = static_cast<int>(device->GetBackBufferDesc().Height);
        D3DXMATRIX projection;
        D3DXMATRIX view;
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(nBackWidth), 0.0f,
                                   static_cast<float>(nBackHeight), -100.0f, 100.0f);
        D3DXMatrixIdentity(&view);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);
        CWGraphicsDevice* pWrapper = device->GetDeviceWrapper();
        screens->Update();
        EXPECT_EQ(1, pWrapper->BeginScene());
        screens->RenderGlow();
        const D3DVIEWPORT9 whole{0,    0,   static_cast<DWORD>(nBackWidth), static_cast<DWORD>(nBackHeight),
                                 0.0f, 1.0f};
        device->SetViewport(&whole);
        pWrapper->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        if (eFrame == EFrame::QuarterSizeGlow)
            RenderWithQuarterSizeGlow();
        else if (eFrame == EFrame::ScreensAlone)
            screens->RenderScreens(0);
        else
            screens->Render();
        pWrapper->EndScene();
        unsigned nWidth = 0;
        unsigned nHeight = 0;
        std::vector<std::uint32_t> pixels;
        std::vector<std::uint32_t> picture;
        EXPECT_TRUE(ReadBackBufferPixels(*device, nWidth, nHeight, pixels));
        if (nHeight != static_cast<unsigned>(nBackHeight) || nWidth < kShotWidth || nHeight < kShotHeight)
        {
            ADD_FAILURE() << "read back " << nWidth << " x " << nHeight;
            return picture;
        }
        for (unsigned row = nHeight - kShotHeight; row < nHeight; ++row)
            picture.insert(picture.end(), pixels.begin() + row * nWidth,
                           pixels.begin() + row * nWidth + kShotWidth);
        return picture;
    }

    // The green of the picture's pixel at world (x, y), y up from the bottom.
    static int Green(const std::vector<std::uint32_t>& picture, int x, int y)
    {
        return static_cast<int>((picture[(kShotHeight - 1 - y) * kShotWidth + x] >> 8) & 0xFF);
    }
};

// The LEDs repeat every 28 pixels, lit in their middles, the outermost ones dimmed, and the glow spreads
// past the screen.
TEST_F(BackScreensPixelTest, DrawsAnLEDGridOfTheLEDSizeWithItsGlowAroundIt)
{
    BuildGridScreen();
    const std::vector<std::uint32_t> picture = DrawFrame();
    ASSERT_EQ(kShotWidth * kShotHeight, picture.size());
    testkit::SaveScreenshot("led-screens", kShotWidth, kShotHeight, picture);
    const auto green = [&](int x, int y) { return Green(picture, x, y); };
    // The screen spans x 100..380, y 60..200: LED middles at 114, 142, ... and 74, 102, ...
    int nLitInner = 0;
    int nDimmestInner = 255;
    int nBrightestOuter = 0;
    int nLitOuter = 0;
    int nDarkCorners = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j)
        {
            const int nMiddle = green(114 + 28 * i, 74 + 28 * j);
            if (i == 0 || i == 9 || j == 0 || j == 4)
            {
                nLitOuter += nMiddle > 60 ? 1 : 0;
                nBrightestOuter = std::max(nBrightestOuter, nMiddle);
            }
            else
            {
                nLitInner += nMiddle > 150 ? 1 : 0;
                nDimmestInner = std::min(nDimmestInner, nMiddle);
            }
            nDarkCorners += green(102 + 28 * i, 62 + 28 * j) < nMiddle / 4 ? 1 : 0;
        }
    EXPECT_EQ(24, nLitInner);
    EXPECT_EQ(26, nLitOuter);
    EXPECT_LT(nBrightestOuter, nDimmestInner) << "the outermost LEDs fade out";
    EXPECT_EQ(50, nDarkCorners);
    // The glow: light just past the screen's right edge, none far from it.
    EXPECT_GT(green(386, 130), 4);
    EXPECT_LT(green(470, 250), 3);
}

// Each LED lights in the tone its own texel of the content window gives: a picture of 16 x 16 texels,
// one a LED, the window held a quarter texel into its corner texel, lit texels where (x + 2 y) % 3 is 0
// in the high tone (red), dark ones in the low tone (black). Left to right and bottom to top the LEDs
// follow the picture's columns and rows.
TEST_F(BackScreensPixelTest, EachLEDShowsTheToneOfItsOwnContentTexel)
{
    const auto lit = [](unsigned x, unsigned y) { return (x + 2 * y) % 3 == 0; };
    Write("Textures/Pattern.dds",
          Dds(16, [&](unsigned x, unsigned y) { return lit(x, y) ? 0xFFFFFFFFu : 0xFF000000u; }));
    BuildGridScreen("Pattern.dds");
    screens->SetToneAll(SCREEN_TONE_HIGH, 0.0f, 0.5f, 1.0f);
    screens->m_fBaseSpeed = 0.0f;
    screens->Update();
    CContentScroller& scroller = screens->Screens()[0]->m_Scroller;
    scroller.m_vStart = scroller.m_vEnd = D3DXVECTOR3(0.25f / 16.0f, 0.25f / 16.0f, 0.0f);
    scroller.m_vStartTangent = scroller.m_vEndTangent = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    scroller.m_fSegmentLength = 1.0f;
    scroller.m_fProgress = 0.0f;
    const std::vector<std::uint32_t> picture = DrawFrame();
    ASSERT_EQ(kShotWidth * kShotHeight, picture.size());
    testkit::SaveScreenshot("led-screens-content", kShotWidth, kShotHeight, picture);
    const auto channel = [&](int x, int y, int shift)
    { return static_cast<int>((picture[(kShotHeight - 1 - y) * kShotWidth + x] >> shift) & 0xFF); };
    // The inner LEDs (the outermost ones fade out at the screen's rim).
    for (int i = 1; i < 9; ++i)
        for (int j = 1; j < 4; ++j)
        {
            const int x = 114 + 28 * i;
            const int y = 74 + 28 * j;
            if (lit(static_cast<unsigned>(i), static_cast<unsigned>(j)))
            {
                EXPECT_GT(channel(x, y, 16), 150) << i << ", " << j;
                EXPECT_LT(channel(x, y, 8), 40) << "red, not white: " << i << ", " << j;
            }
            else
            {
                EXPECT_LT(channel(x, y, 16), 100) << i << ", " << j;
            }
        }
}

// Over the frame each LED's picture is filtered between its texels (wrapping round at the LED's edges)
// as a filtered fetch of it would be: a picture lit c / 15 in its column c, across the inner LEDs of a
// row, against the light worked out here (white tones over black: the light times its alpha, the
// light but at least 0.35).
TEST_F(BackScreensPixelTest, EachLEDsPictureIsFilteredBetweenItsTexelsOverTheFrame)
{
    BuildGridScreen("White.dds", [](unsigned x, unsigned) { return (x * 17u) << 24 | 0x00FFFFFFu; });
    const std::vector<std::uint32_t> picture = DrawFrame(EFrame::ScreensAlone);
    ASSERT_EQ(kShotWidth * kShotHeight, picture.size());
    // The screen spans x 100..380 (10 LEDs of 28 pixels, pixel x's middle at x); row 130 crosses the
    // middle LEDs.
    int nWorst = 0;
    for (int x = 128; x < 352; ++x)
    {
        const float fTexels = (static_cast<float>(x) - 100.0f) / 28.0f * 16.0f - 0.5f;
        const float fBelow = std::floor(fTexels);
        const auto nBelow = static_cast<int>(fBelow) % 16;
        const float fLit = (static_cast<float>(nBelow) * (1.0f - (fTexels - fBelow)) +
                            static_cast<float>((nBelow + 1) % 16) * (fTexels - fBelow)) /
                           15.0f;
        const int nExpected = static_cast<int>(std::lround(255.0f * fLit * std::max(fLit, 0.35f)));
        nWorst = std::max(nWorst, std::abs(Green(picture, x, 130) - nExpected));
        EXPECT_NEAR(nExpected, Green(picture, x, 130), 3) << x;
    }
    EXPECT_LE(nWorst, 3);
}

// The glow target halved again stands in for the fine blur and the wide blur works on that eighth of
// the frame, one filtered fetch a pixel where the fine blur took seven: the frame stays within 4
// levels of the one both blurs give on the quarter-size glow target, on all but 1 % of its pixels, and
// the glow still reaches as far past the screen.
TEST_F(BackScreensPixelTest, TheWideBlurOnAnEighthOfTheFrameKeepsTheGlowOfTheQuarterSizeOne)
{
    BuildGridScreen();
    const std::vector<std::uint32_t> ours = DrawFrame();
    const std::vector<std::uint32_t> reference = DrawFrame(EFrame::QuarterSizeGlow);
    ASSERT_EQ(kShotWidth * kShotHeight, ours.size());
    ASSERT_EQ(ours.size(), reference.size());
    std::size_t nOff = 0;
    int nWorst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
    {
        int nLargest = 0;
        for (const int shift : {0, 8, 16})
            nLargest = std::max(nLargest, std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) -
                                                   static_cast<int>((reference[i] >> shift) & 0xFF)));
        nOff += nLargest > 4 ? 1 : 0;
        nWorst = std::max(nWorst, nLargest);
    }
    EXPECT_LE(nOff, ours.size() / 100) << "largest difference " << nWorst;
    for (const int x : {386, 394, 410})
        EXPECT_NEAR(Green(reference, x, 130), Green(ours, x, 130), 4) << x;
}

// A stunt's flash (2 s at strength 0.2) brightens the glow around the screen at its middle and leaves
// it as it was once over.
TEST_F(BackScreensPixelTest, AFlashBrightensTheGlowAtItsMiddleAndPassesOff)
{
    BuildGridScreen();
    manager->m_fTotalTime = 10.0f;
    const std::vector<std::uint32_t> before = DrawFrame();
    screens->Flash(kStuntFlashDuration, kStuntFlashStrength);
    manager->m_fTotalTime = 10.0f + 0.5f * kStuntFlashDuration;
    const std::vector<std::uint32_t> middle = DrawFrame();
    manager->m_fTotalTime = 10.0f + 1.5f * kStuntFlashDuration;
    const std::vector<std::uint32_t> after = DrawFrame();
    ASSERT_EQ(kShotWidth * kShotHeight, before.size());
    ASSERT_EQ(before.size(), middle.size());
    ASSERT_EQ(before.size(), after.size());
    // The glow just outside the screen's edges, where nothing else lights the frame (above the top edge
    // it fades to 4 levels by the sixth row, so the fifth is taken).
    const struct
    {
        int x;
        int y;
    } glow[] = {{386, 130}, {94, 130}, {240, 205}, {240, 54}};
    for (const auto& at : glow)
    {
        const int nBefore = Green(before, at.x, at.y);
        ASSERT_GT(nBefore, 4) << at.x << ", " << at.y;
        EXPECT_GE(Green(middle, at.x, at.y), nBefore + std::max(2, nBefore / 8)) << at.x << ", " << at.y;
    }
    EXPECT_EQ(before, after) << "the flash is over";
}

} // namespace
