// The rank bar drawn on OpenGL over the stage menus and read back: the orange fill reaches along the
// bar in proportion to the points gained within the rank, and the top rank draws no bar at all.
// RE_TEST_SCREENSHOTS keeps the pictures.
#include "powder/App/UserInfo.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/RankBar.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using gui_test::GUITest;

// The bar of the stage menus' layout lies on this row of the 1280 x 720 screen, within these columns
// (the points still missing stand right of them).
constexpr int kBarRow = 459;
constexpr int kBarLeft = 300;
constexpr int kBarRight = 570;
// Where "Top Rank: Star" ends on the bar's row.
constexpr int kTopRankTextEnd = 470;

bool IsOrange(std::uint32_t argb)
{
    const int r = static_cast<int>((argb >> 16) & 0xFFu);
    const int g = static_cast<int>((argb >> 8) & 0xFFu);
    const int b = static_cast<int>(argb & 0xFFu);
    return r > 180 && g > 70 && g < 200 && b < 90;
}

class RankBarPixelTest : public GUITest
{
protected:
    void SetUp() override
    {
        m_Options.eBackend = D3D9Backend::OpenGL;
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        m_pSavedProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        m_bProfileLent = true;
        // The event view wants the bar and no transition runs.
        Menu().m_bTransition = 0;
        Menu().m_fGUIAlpha = 1.0f;
        Menu().m_eState = Menu().m_eNextState = GMS_EVENTS;
    }
    void TearDown() override
    {
        // Without a display the world never started: there is no manager to give the profile back to.
        if (m_bProfileLent)
            Manager().m_pUserInformation = m_pSavedProfile;
        GUITest::TearDown();
    }
    // The bar for the points after its fade-in and the indicator's travel, drawn alone; the pixels.
    std::vector<std::uint32_t> Draw(int nPoints, const std::string& shot)
    {
        m_Profile.ProgressPoints = static_cast<std::uint32_t>(nPoints);
        CRankBar bar(kRanks.data(), kRanks.size());
        bar.Initialize();
        bar.Refresh();
        for (int i = 0; i < 120; ++i)
        {
            Step();
            bar.Update();
        }
        EXPECT_FLOAT_EQ(1.0f, bar.GetAlpha());
        // The star riding on the fill's end would hide where the fill ends.
        bar.GetIndicatorLayer()->Hide();
        BeginFrame();
        bar.Render();
        EndFrame();
        std::vector<std::uint32_t> pixels = ReadBackBuffer();
        testkit::SaveScreenshot(shot, m_World.BackWidth(), m_World.BackHeight(), pixels);
        return pixels;
    }
    // The rightmost orange column of the bar's row, -1 when there is none.
    int OrangeEnd(const std::vector<std::uint32_t>& pixels) const
    {
        int end = -1;
        for (int x = kBarLeft; x < kBarRight; ++x)
            if (IsOrange(PixelAt(pixels, x, kBarRow)))
                end = x;
        return end;
    }

    const std::string kRanks =
        "<Ranks><Rank Value=\"0\" Name=\"Rookie\"/><Rank Value=\"50\" Name=\"Hero\"/>"
        "<Rank Value=\"150\" Name=\"Favourite\"/><Rank Value=\"400\" Name=\"Star\"/></Ranks>";
    CUserInformation m_Profile;
    IUserInformation* m_pSavedProfile = nullptr;
    bool m_bProfileLent = false;
};

TEST_F(RankBarPixelTest, TheFillReachesAlongTheBarInProportionToThePointsGainedInTheRank)
{
    // 50 begins the rank "Hero" (0 of 100), 100 is half way, 140 nine tenths.
    const int start = OrangeEnd(Draw(50, "rank-bar-start"));
    const int half = OrangeEnd(Draw(100, "rank-bar-half"));
    const int most = OrangeEnd(Draw(140, "rank-bar-most"));
    ASSERT_GT(start, kBarLeft) << "the fill's rounded start shows even at no progress";
    ASSERT_GT(half, start + 20);
    ASSERT_GT(most, half + 20);
    EXPECT_NEAR(static_cast<double>(half - start) / (most - start), 0.5 / 0.9, 0.05)
        << "ends at " << start << ", " << half << ", " << most;
}

TEST_F(RankBarPixelTest, TheTopRankDrawsNoBar)
{
    const std::vector<std::uint32_t> pixels = Draw(450, "rank-bar-top");
    // "Top Rank:" and the rank's orange name stand on the bar's row, up to its middle; a fill would
    // reach on past them.
    const int end = OrangeEnd(pixels);
    EXPECT_GT(end, kBarLeft) << "the rank's name shows";
    EXPECT_LT(end, kTopRankTextEnd) << "no fill past the name";
}

} // namespace
