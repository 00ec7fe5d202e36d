// A display switch on OpenGL, read back: the device reset behind it releases and reloads every
// texture, so the main menu drawn after a switch to another size and back must be the very picture it
// was before, with as many textures, videos and effects registered as before. The first frame at each
// new size is the one checked: nothing may keep the old size for a frame.
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "powder/App/DisplayState.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using gui_test::GUITest;

class DisplaySwitchPixelTest : public GUITest
{
protected:
    void SetUp() override
    {
        m_Options.eBackend = D3D9Backend::OpenGL;
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
    }
    // The main menu as it stands: drawn without an update, so no clip or fade moves between pictures.
    void Draw()
    {
        Device().GetContext()->PumpMessages();
        BeginFrame();
        Menu().Render();
        EndFrame();
    }
    std::vector<std::uint32_t> Picture()
    {
        Draw();
        return ReadBackBuffer();
    }
    // A frame at whatever size the display has, read back.
    std::vector<std::uint32_t> PictureAtAnySize(unsigned& width, unsigned& height)
    {
        Draw();
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(ReadBackBufferPixels(Device(), width, height, pixels));
        return pixels;
    }
    static int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        if (a.size() != b.size())
            return static_cast<int>(std::max(a.size(), b.size()));
        int nDiffering = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            nDiffering += a[i] != b[i] ? 1 : 0;
        return nDiffering;
    }
    // Pixels from row `top` down that are not black.
    static int LitFromRow(const std::vector<std::uint32_t>& pixels, unsigned width, unsigned top)
    {
        int nLit = 0;
        for (std::size_t i = std::min<std::size_t>(pixels.size(), std::size_t{width} * top);
             i < pixels.size(); ++i)
            nLit += (pixels[i] & 0x00FFFFFFu) != 0 ? 1 : 0;
        return nLit;
    }

    testkit::ScopedEnvironment m_Modes{"RE_DISPLAY_MODES", "1280x720,1024x576"};
};

TEST_F(DisplaySwitchPixelTest, TheMainMenuAfterASwitchAndBackIsThePictureBefore)
{
    if (m_World.BackWidth() != 1280 || m_World.BackHeight() != 720)
        GTEST_SKIP() << "the display offers no 1280 x 720 back buffer";
    Menu().LoadAssets();
    Menu().m_bShowMenus = 1;
    Menu().SetState(GMS_MAIN, 0);
    // The menu opens and every button appears.
    for (int i = 0; i < 300; ++i)
        MenuFrame();
    ASSERT_EQ(GMS_MAIN, Menu().m_eState);
    const std::vector<std::uint32_t> before = Picture();
    ASSERT_GT(LitFromRow(before, 1280, 0), static_cast<int>(before.size() / 50))
        << "the main menu is on the screen";
    CGraphicsDevice& device = Device();
    const int nHandles = device.GetTextureHandleCount();
    const int nVideos = device.GetActiveVideoCount();
    const int nEffects = device.GetEffectCount();

    // The picture reaches below the smaller size's height.
    const int nLitBelow = LitFromRow(before, 1280, 576);
    ASSERT_GT(nLitBelow, 1280 * 4) << "the main menu reaches below row 576";

    // Smaller: the first frame is the one the next frame repeats, the whole of it at the new size.
    ASSERT_TRUE(Manager().ChangeDisplayMode(1024, 576, 0, 0));
    ASSERT_EQ(1024u, CurrentDisplay().nWidth);
    unsigned width = 0;
    unsigned height = 0;
    const std::vector<std::uint32_t> firstSmall = PictureAtAnySize(width, height);
    ASSERT_EQ(1024u, width);
    ASSERT_EQ(576u, height);
    const std::vector<std::uint32_t> secondSmall = PictureAtAnySize(width, height);
    testkit::SaveScreenshot("display-switch-first-small", 1024, 576, firstSmall);
    EXPECT_EQ(0, DifferingPixels(secondSmall, firstSmall)) << "pixels of the first smaller frame off";

    // Larger again: the very first frame is the picture before, down to its bottom rows.
    ASSERT_TRUE(Manager().ChangeDisplayMode(1280, 720, 0, 0));
    ASSERT_EQ(1280u, CurrentDisplay().nWidth);
    const std::vector<std::uint32_t> after = Picture();
    testkit::SaveScreenshot("display-switch-before", 1280, 720, before);
    testkit::SaveScreenshot("display-switch-after", 1280, 720, after);

    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(nLitBelow, LitFromRow(after, 1280, 576)) << "the first frame back is cut at the smaller height";
    EXPECT_EQ(0, DifferingPixels(before, after)) << "pixels that differ after the switch and back";
    EXPECT_EQ(nHandles, device.GetTextureHandleCount()) << "every texture handle back, none left over";
    EXPECT_EQ(0, device.GetLostTextureHandleCount());
    EXPECT_EQ(nVideos, device.GetActiveVideoCount());
    EXPECT_EQ(0, device.GetLostVideoCount());
    EXPECT_EQ(nEffects, device.GetEffectCount());
}

} // namespace
