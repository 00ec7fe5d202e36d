// The main menu and the settings screens in the booted game on OpenGL (llvmpipe under Xvfb), at the
// sizes a player may choose: each screen is shot, every item the pointer can reach has its hit
// rectangle inside the window, and the pixels read back there change when the item is left out of a
// frame, so the item is drawn where the pointer finds it. RE_TEST_SCREENSHOTS keeps the pictures.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace wiring_test
{
namespace
{

struct TScreen
{
    unsigned width;
    unsigned height;
};

std::string SizeName(const TScreen& screen)
{
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

// A rectangle of back-buffer pixels, right and bottom excluded.
struct TBox
{
    int left;
    int top;
    int right;
    int bottom;
};

class MenuShotTest : public BootedGameTest, public ::testing::WithParamInterface<TScreen>
{
protected:
    void SetUp() override
    {
        m_nWindowWidth = GetParam().width;
        m_nWindowHeight = GetParam().height;
        BootedGameTest::SetUp();
    }

    GameMenu& Menu() const { return *GetGameMenu(); }
    CGraphicsDevice& Device() const { return *m_pEngine->GetGraphicsDevice(); }

    // The game's own frames: an update, then a frame drawn and read back (not yet presented).
    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i)
        {
            RunUpdates(1);
            RenderFrame();
        }
    }
    // Frames until the menu manager is in the state with its travel and fade over.
    bool FramesUntil(int nState, int nMostFrames)
    {
        for (int i = 0; i < nMostFrames; ++i)
        {
            const GameMenu& menu = Menu();
            const bool frontMoving = menu.m_pFrontRoot && menu.m_pFrontRoot->m_bPlaying;
            if (menu.GetState() == nState && !menu.m_bTransition && !frontMoving && menu.m_fGUIAlpha >= 1.0f)
                return true;
            Frames(1);
        }
        return false;
    }
    // The game's start as a player skips through it: Enter on the logo and the title (never once the
    // front end runs, where it would choose a button), then the front monitors' travel to the main menu.
    bool ReachMainMenu()
    {
        for (int i = 0; i < kMostFrames && Manager().m_nGameState != GAME_STATE_FRONT_END; ++i)
        {
            if (Manager().m_nGameState == GAME_STATE_INTRO)
                PressKey(VK_RETURN);
            RenderFrame();
            Frames(kSkipPace);
        }
        return FramesUntil(GMS_MAIN, kMostFrames);
    }
    std::vector<std::uint32_t> Pixels()
    {
        unsigned width = 0;
        unsigned height = 0;
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(ReadBackBufferPixels(Device(), width, height, pixels));
        EXPECT_EQ(GetParam().width, width);
        EXPECT_EQ(GetParam().height, height);
        return pixels;
    }
    std::vector<std::uint32_t> Shoot(const std::string& name)
    {
        std::vector<std::uint32_t> pixels = Pixels();
        testkit::SaveScreenshot(name + "-" + SizeName(GetParam()), GetParam().width, GetParam().height,
                                pixels);
        return pixels;
    }
    // The same frame drawn again without the menu: its layers left out, its texts not drawn.
    std::vector<std::uint32_t> PixelsWithoutTheMenu()
    {
        CBaseMenu* pMenu = Menu().m_pMenu;
        // Items are also owned: each layer once, so its own flag comes back.
        std::vector<std::pair<CGUILayer*, int>> layers;
        const auto add = [&layers](CGUILayer* pLayer)
        {
            const bool listed = std::any_of(layers.begin(), layers.end(),
                                            [pLayer](const auto& layer) { return layer.first == pLayer; });
            if (pLayer && !listed)
                layers.emplace_back(pLayer, 0);
        };
        for (CGUILayer* pLayer : pMenu->m_OwnedLayers)
            add(pLayer);
        for (CGUILayer* pLayer : pMenu->m_ItemLayers)
            add(pLayer);
        add(pMenu->m_pBackButton);
        for (auto& [pLayer, disabled] : layers)
            if (pLayer)
            {
                disabled = pLayer->m_bDisabled;
                pLayer->m_bDisabled = 1;
            }
        Menu().m_pMenu = nullptr;
        RenderFrame();
        std::vector<std::uint32_t> pixels = Pixels();
        Menu().m_pMenu = pMenu;
        for (auto& [pLayer, disabled] : layers)
            if (pLayer)
                pLayer->m_bDisabled = disabled;
        RenderFrame();
        return pixels;
    }
    static TBox BoxOf(const CGUILayer& layer)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        layer.GetScreenRect(afMin, afMax);
        return TBox{static_cast<int>(afMin[0]), static_cast<int>(afMin[1]), static_cast<int>(afMax[0]),
                    static_cast<int>(afMax[1])};
    }
    // The rectangle the layer's own picture covers.
    static TBox QuadBoxOf(const CGUILayer& layer)
    {
        const CTextObject* pQuad = layer.GetRenderObject();
        const TRenderVertex* pVertices = pQuad ? pQuad->GetVertices() : nullptr;
        if (!pVertices || pQuad->GetVertexCount() == 0)
            return TBox{0, 0, 0, 0};
        float minX = pVertices[0].x, maxX = minX, minY = pVertices[0].y, maxY = minY;
        for (unsigned i = 1; i < pQuad->GetVertexCount(); ++i)
        {
            minX = std::min(minX, pVertices[i].x);
            maxX = std::max(maxX, pVertices[i].x);
            minY = std::min(minY, pVertices[i].y);
            maxY = std::max(maxY, pVertices[i].y);
        }
        const D3DVIEWPORT9 frame = GetGUIBackBufferLetterbox();
        const auto toX = [&](float x)
        {
            return static_cast<int>(static_cast<float>(frame.X) +
                                    (x + 1.0f) / 2.0f * static_cast<float>(frame.Width));
        };
        const auto toY = [&](float y)
        {
            return static_cast<int>(static_cast<float>(frame.Y) +
                                    (1.0f - y) / 2.0f * static_cast<float>(frame.Height));
        };
        return TBox{toX(minX), toY(maxY), toX(maxX), toY(minY)};
    }
    void ExpectInsideWindow(const TBox& box, const std::string& what) const
    {
        EXPECT_LT(box.left, box.right) << what;
        EXPECT_LT(box.top, box.bottom) << what;
        EXPECT_GE(box.left, 0) << what;
        EXPECT_GE(box.top, 0) << what;
        EXPECT_LE(box.right, static_cast<int>(GetParam().width)) << what;
        EXPECT_LE(box.bottom, static_cast<int>(GetParam().height)) << what;
    }
    // The share of the box's pixels (clipped to the window) that differ between the two pictures.
    double ChangedShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                        const TBox& box) const
    {
        const int width = static_cast<int>(GetParam().width);
        const int height = static_cast<int>(GetParam().height);
        int changed = 0;
        int total = 0;
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, height); ++y)
            for (int x = std::max(box.left, 0); x < std::min(box.right, width); ++x)
            {
                const std::size_t i =
                    static_cast<std::size_t>(y) * GetParam().width + static_cast<std::size_t>(x);
                ++total;
                if ((a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu))
                    ++changed;
            }
        return total > 0 ? static_cast<double>(changed) / total : 0.0;
    }
    static std::string Where(const TBox& box)
    {
        return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") - (" +
               std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
    }
    // Every item the pointer can reach, and the Back button, lies inside the window, and the menu draws
    // there (the item itself, or its label).
    void ExpectItemsDrawnInsideTheWindow(const std::vector<std::uint32_t>& shot,
                                         const std::vector<std::uint32_t>& without, const std::string& screen)
    {
        CBaseMenu& menu = *Menu().m_pMenu;
        std::vector<std::pair<const CGUILayer*, std::string>> items;
        for (int i = 0; i < menu.m_ItemLayers.GetSize(); ++i)
            items.emplace_back(menu.m_ItemLayers[i], screen + " item " + std::to_string(i));
        items.emplace_back(menu.m_pBackButton, screen + " Back button");
        int checked = 0;
        for (const auto& [pLayer, what] : items)
        {
            if (!pLayer || pLayer->m_bSkip || pLayer->m_bDisabled || !pLayer->m_bVisible)
                continue;
            ++checked;
            const TBox box = BoxOf(*pLayer);
            ExpectInsideWindow(box, what + " at " + Where(box));
            // A button whose label is drawn over its icon may have its hit rectangle between the two:
            // its own picture counts too.
            const TBox quad = QuadBoxOf(*pLayer);
            ExpectInsideWindow(quad, what + " drawn at " + Where(quad));
            EXPECT_TRUE(ChangedShare(shot, without, box) > kDrawnShare ||
                        ChangedShare(shot, without, quad) > kDrawnShare)
                << what << ": nothing drawn in its hit rectangle " << Where(box) << " nor its picture "
                << Where(quad);
        }
        EXPECT_GT(checked, 0) << screen;
    }
    // The menu's text lines, where the pointer finds them, lie inside the window and hold their text.
    void ExpectLinesDrawnInsideTheWindow(const std::vector<std::uint32_t>& shot,
                                         const std::vector<std::uint32_t>& without, const std::string& screen)
    {
        const CBaseMenu& menu = *Menu().m_pMenu;
        // The lines are measured in the picture's frame, as their highlight is placed.
        const D3DVIEWPORT9 viewport = GetGUIBackBufferLetterbox();
        ASSERT_EQ(menu.m_Lines.GetSize(), menu.m_LineRects.GetSize()) << screen;
        for (int i = 0; i < menu.m_LineRects.GetSize(); ++i)
        {
            const RECT& rect = menu.m_LineRects[i];
            const auto x = static_cast<int>(viewport.X);
            const auto y = static_cast<int>(viewport.Y);
            const TBox box{static_cast<int>(rect.left) + x, static_cast<int>(rect.top) + y,
                           static_cast<int>(rect.right) + x, static_cast<int>(rect.bottom) + y};
            const std::string what = screen + " line " + std::to_string(i);
            ExpectInsideWindow(box, what + " at " + Where(box));
            EXPECT_GT(ChangedShare(shot, without, box), kTextShare) << what << ": no text in " << Where(box);
        }
    }
    // Shoots the screen and checks its lines and items.
    void ExpectScreenDrawnInsideTheWindow(const std::string& name, const std::string& screen)
    {
        const std::vector<std::uint32_t> shot = Shoot(name);
        const std::vector<std::uint32_t> without = PixelsWithoutTheMenu();
        ExpectLinesDrawnInsideTheWindow(shot, without, screen);
        ExpectItemsDrawnInsideTheWindow(shot, without, screen);
    }

    // A drawn item changes at least this share of its hit rectangle; text at least this share of its box.
    static constexpr double kDrawnShare = 0.1;
    static constexpr double kTextShare = 0.05;
    static constexpr int kMostFrames = 1800;
    static constexpr int kSkipPace = 5;
    static constexpr int kRestFrames = 150;
    static constexpr int kSettleFrames = 20;

    // The game opens the window in a mode the display offers: the size under test stands in for them.
    testkit::ScopedEnvironment m_Modes{"RE_DISPLAY_MODES", SizeName(GetParam())};
    testkit::ScopedEnvironment m_OpenGL{"RE_D3D9_BACKEND", "opengl"};
};

// The screens are shot in one run of the game per size: the boot is the slow part.
class MainMenuAndSettingsShotTest : public MenuShotTest
{
};

TEST_P(MainMenuAndSettingsShotTest, EveryItemIsDrawnInsideTheWindowWhereThePointerFindsIt)
{
    ASSERT_TRUE(ReachMainMenu()) << "state " << Menu().GetState();
    // The buttons have appeared and rest (their entrance ends within a second, the loops start at 2 s).
    Frames(kRestFrames);
    ExpectScreenDrawnInsideTheWindow("main-menu", "main menu");

    Menu().SetState(GMS_SETTINGS, 1);
    ASSERT_TRUE(FramesUntil(GMS_SETTINGS, kMostFrames));
    Frames(kSettleFrames);
    ExpectScreenDrawnInsideTheWindow("settings", "settings");

    Menu().SetState(GMS_VIDEO_SETTINGS, 1);
    ASSERT_TRUE(FramesUntil(GMS_VIDEO_SETTINGS, kMostFrames));
    Frames(kSettleFrames);
    ExpectScreenDrawnInsideTheWindow("video-settings", "video settings");
}

const TScreen kScreens[] = {{1024, 768}, {1280, 800}, {1280, 720}, {2560, 1080}};

std::string ScreenName(const ::testing::TestParamInfo<TScreen>& param)
{
    return SizeName(param.param);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainMenuAndSettingsShotTest, ::testing::ValuesIn(kScreens), ScreenName);

} // namespace
} // namespace wiring_test
