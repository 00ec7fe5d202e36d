// A display switch on OpenGL, read back: the device reset behind it releases and reloads every
// texture, so the main menu drawn after a switch to another size and back must be the very picture it
// was before, with as many textures, videos and effects registered as before.
#include "coreengine/Graphics/Context.h"
#include "powder/App/DisplayState.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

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
    int nLit = 0;
    for (std::uint32_t argb : before)
        nLit += (argb & 0x00FFFFFFu) != 0 ? 1 : 0;
    ASSERT_GT(nLit, static_cast<int>(before.size() / 50)) << "the main menu is on the screen";
    CGraphicsDevice& device = Device();
    const int nHandles = device.GetTextureHandleCount();
    const int nVideos = device.GetActiveVideoCount();
    const int nEffects = device.GetEffectCount();

    ASSERT_TRUE(Manager().ChangeDisplayMode(1024, 576, 0, 0));
    ASSERT_EQ(1024u, CurrentDisplay().nWidth);
    Draw();
    ASSERT_TRUE(Manager().ChangeDisplayMode(1280, 720, 0, 0));
    ASSERT_EQ(1280u, CurrentDisplay().nWidth);
    // The first frame back at the larger size is still cut at the smaller size's height (a known
    // fault of the switch, not of the reloads): the second is compared.
    Draw();
    const std::vector<std::uint32_t> after = Picture();
    testkit::SaveScreenshot("display-switch-before", 1280, 720, before);
    testkit::SaveScreenshot("display-switch-after", 1280, 720, after);

    ASSERT_EQ(before.size(), after.size());
    int nDiffering = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        nDiffering += before[i] != after[i] ? 1 : 0;
    EXPECT_EQ(0, nDiffering) << "pixels that differ after the switch and back";
    EXPECT_EQ(nHandles, device.GetTextureHandleCount()) << "every texture handle back, none left over";
    EXPECT_EQ(0, device.GetLostTextureHandleCount());
    EXPECT_EQ(nVideos, device.GetActiveVideoCount());
    EXPECT_EQ(0, device.GetLostVideoCount());
    EXPECT_EQ(nEffects, device.GetEffectCount());
}

} // namespace
