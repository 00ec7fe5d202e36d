// The final pass on OpenGL, read back: the scene target's picture reaches the screen in the same
// frame and at the same size, so a square stays square on every shape of screen; screens that are
// neither 16:9 nor 16:10 show the 16:9 frame between black bars. RE_TEST_SCREENSHOTS keeps the pictures.
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/tests/GUI/GUIFixture.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using gui_test::GUITest;

struct TScreen
{
    UINT width;
    UINT height;
    // The picture's frame on it.
    UINT frameY;
    UINT frameHeight;
};

class FinalPassPixelTest : public GUITest, public ::testing::WithParamInterface<TScreen>
{
protected:
    void SetUp() override
    {
        m_Options.eBackend = D3D9Backend::OpenGL;
        m_Options.nWidth = GetParam().width;
        m_Options.nHeight = GetParam().height;
        m_Options.bMenu = false;
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
    }
    CWGraphicsDevice& D3DDevice() const { return *Device().GetDeviceWrapper(); }
    // Whether the display gave the back buffer the size under test.
    bool HasScreenUnderTest() const
    {
        return m_World.BackWidth() == GetParam().width && m_World.BackHeight() == GetParam().height;
    }
    // Begins a frame whose shown glow adds nothing to the final pass.
    void BeginFrameWithoutGlow()
    {
        BeginFrame();
        if (CBaseRenderTarget* pGlow = Manager().GetShownGlow())
        {
            pGlow->Begin(0);
            D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            pGlow->End();
        }
    }

    // A virtual display offers only its own size: the sizes under test stand in for its modes.
    testkit::ScopedEnvironment m_Modes{"RE_DISPLAY_MODES", std::to_string(GetParam().width) + "x" +
                                                               std::to_string(GetParam().height)};
};

bool IsLit(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFF) > 128 && ((argb >> 8) & 0xFF) > 128 && (argb & 0xFF) > 128;
}

bool IsDark(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFF) < 32 && ((argb >> 8) & 0xFF) < 32 && (argb & 0xFF) < 32;
}

TEST_P(FinalPassPixelTest, TheSceneTargetIsCopiedIntoThePictureFrameWithoutScaling)
{
    const TScreen& screen = GetParam();
    if (!HasScreenUnderTest())
        GTEST_SKIP() << "the display offers no " << screen.width << " x " << screen.height << " back buffer";
    CBaseRenderTarget* pScene = Manager().GetRenderTarget(GAME_RT_MAIN_SCENE);
    ASSERT_NE(nullptr, pScene);
    BeginFrameWithoutGlow();
    // A white square in the middle of the frame the scene draws into, grey around it.
    pScene->Begin(0);
    Manager().ResetViewport(0);
    D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040u, 1.0f, 0);
    Manager().ApplyLetterbox16x10();
    const D3DVIEWPORT9 frame = Manager().m_Viewport;
    EXPECT_EQ(screen.frameY, frame.Y);
    EXPECT_EQ(screen.frameHeight, frame.Height);
    const LONG side = static_cast<LONG>(frame.Height / 2);
    const LONG cx = static_cast<LONG>(frame.X + frame.Width / 2);
    const LONG cy = static_cast<LONG>(frame.Y + frame.Height / 2);
    const D3DRECT square{cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    Manager().ResetViewport(0);
    D3DDevice().Clear(1, &square, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    pScene->End();
    Manager().ResetViewport(0);
    D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Manager().RenderFinalPass();
    EndFrame();

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    testkit::SaveScreenshot("final-pass-" + std::to_string(screen.width) + "x" +
                                std::to_string(screen.height),
                            m_World.BackWidth(), m_World.BackHeight(), pixels);
    int left = static_cast<int>(screen.width);
    int right = -1;
    int top = static_cast<int>(screen.height);
    int bottom = -1;
    for (int y = 0; y < static_cast<int>(screen.height); ++y)
        for (int x = 0; x < static_cast<int>(screen.width); ++x)
            if (IsLit(PixelAt(pixels, x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the square reaches the screen";
    EXPECT_NEAR(square.x2 - square.x1, right - left + 1, 2) << "its width is kept";
    EXPECT_NEAR(square.y2 - square.y1, bottom - top + 1, 2) << "and its height";
    EXPECT_NEAR(square.y1, top, 2) << "in the same place";
    if (screen.frameY > 2)
    {
        const int x = static_cast<int>(screen.width / 2);
        EXPECT_EQ(0xFF000000u, PixelAt(pixels, x, static_cast<int>(screen.frameY) - 2) | 0xFF000000u)
            << "black above the frame";
        EXPECT_NE(0xFF000000u, PixelAt(pixels, x, static_cast<int>(screen.frameY) + 2) | 0xFF000000u)
            << "the picture inside it";
    }
}

// The final pass reads the scene target texel for texel: stripes one pixel wide in the middle of the
// frame, across and down, reach the screen as they were drawn, not blurred and not moved by a pixel.
TEST_P(FinalPassPixelTest, OnePixelStripesReachTheScreenUnblurredInTheirPlace)
{
    const TScreen& screen = GetParam();
    if (!HasScreenUnderTest())
        GTEST_SKIP() << "the display offers no " << screen.width << " x " << screen.height << " back buffer";
    constexpr LONG kSide = 32;
    CBaseRenderTarget* pScene = Manager().GetRenderTarget(GAME_RT_MAIN_SCENE);
    ASSERT_NE(nullptr, pScene);
    BeginFrameWithoutGlow();
    // White squares left and right of the frame's middle; black columns over odd x in the left one,
    // black rows over odd y in the right one.
    const LONG cx = static_cast<LONG>(screen.width / 2);
    const LONG cy = static_cast<LONG>(screen.frameY + screen.frameHeight / 2);
    const D3DRECT left{cx - kSide, cy - kSide / 2, cx, cy + kSide / 2};
    const D3DRECT right{cx, cy - kSide / 2, cx + kSide, cy + kSide / 2};
    std::vector<D3DRECT> dark;
    for (LONG k = 1; k < kSide; k += 2)
    {
        dark.push_back(D3DRECT{left.x1 + k, left.y1, left.x1 + k + 1, left.y2});
        dark.push_back(D3DRECT{right.x1, right.y1 + k, right.x2, right.y1 + k + 1});
    }
    pScene->Begin(0);
    Manager().ResetViewport(0);
    D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040u, 1.0f, 0);
    const D3DRECT both[2] = {left, right};
    D3DDevice().Clear(2, both, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    D3DDevice().Clear(static_cast<DWORD>(dark.size()), dark.data(), D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    pScene->End();
    Manager().ResetViewport(0);
    Manager().RenderFinalPass();
    EndFrame();

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int wrong = 0;
    for (LONG y = left.y1; y < left.y2; ++y)
        for (LONG x = left.x1; x < right.x2; ++x)
        {
            const bool bDark = x < cx ? (x - left.x1) % 2 == 1 : (y - right.y1) % 2 == 1;
            const std::uint32_t argb = PixelAt(pixels, static_cast<int>(x), static_cast<int>(y));
            wrong += (bDark ? IsDark(argb) : IsLit(argb)) ? 0 : 1;
        }
    EXPECT_EQ(0, wrong) << "pixels of the stripes that are not as drawn";
}

// The frame's first clear leaves the colour to the final pass where that pass fills the whole screen:
// whatever the back buffer held before, nothing of it shows after the clear and the pass.
TEST_P(FinalPassPixelTest, NothingTheBackBufferHeldBeforeTheFrameShowsAfterIt)
{
    const TScreen& screen = GetParam();
    if (!HasScreenUnderTest())
        GTEST_SKIP() << "the display offers no " << screen.width << " x " << screen.height << " back buffer";
    constexpr D3DCOLOR kStale = 0xFFFF00FFu;
    CBaseRenderTarget* pScene = Manager().GetRenderTarget(GAME_RT_MAIN_SCENE);
    ASSERT_NE(nullptr, pScene);
    BeginFrame();
    pScene->Begin(0);
    Manager().ResetViewport(0);
    D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040u, 1.0f, 0);
    pScene->End();
    // Twice: the first pass makes its effect, the second frame may rely on it.
    for (int frame = 0; frame < 2; ++frame)
    {
        Manager().ResetViewport(0);
        D3DDevice().Clear(0, nullptr, D3DCLEAR_TARGET, kStale, 1.0f, 0);
        Manager().ClearBackBuffer();
        Manager().RenderFinalPass();
    }
    EndFrame();

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    int stale = 0;
    for (const std::uint32_t argb : pixels)
        stale += (argb | 0xFF000000u) == kStale ? 1 : 0;
    EXPECT_EQ(0, stale) << "pixels still holding the colour from before the frame";
    EXPECT_EQ(screen.frameY == 0, Manager().FinalPassCoversBackBuffer());
}

INSTANTIATE_TEST_SUITE_P(Screens, FinalPassPixelTest,
                         ::testing::Values(TScreen{1024, 768, 96, 576}, TScreen{1280, 800, 0, 800},
                                           TScreen{1280, 720, 0, 720}, TScreen{1280, 768, 24, 720},
                                           TScreen{2560, 1080, 0, 1080}),
                         [](const ::testing::TestParamInfo<TScreen>& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

} // namespace
