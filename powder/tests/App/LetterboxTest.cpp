/*
 * Checks how a picture of a given aspect is fitted into a screen. One table of screens runs
 * through both ways of computing the letterbox, from a plain size and from the manager's viewport,
 * which must agree, and through the share of the height that a bar covers. Separate tests cover a
 * picture without height and the choice of aspect for a screen size.
 */
#include "powder/App/GameManager.h"
#include "powder/tests/App/AppFixture.h"

#include <gtest/gtest.h>

namespace
{

constexpr float kAspect16x9 = 1.7777778f;
constexpr float kAspect16x10 = 1.6f;

// For 1280x1024 at 16:9 the picture is 1280 / 1.7777778 = 720 rows high and starts at (1024 - 720)
// / 2 = 152. Half rows are cut: 1050 - 945 = 105 gives 52. Where there are bars, each is one row
// more than the offset, here 153, and so overlaps the picture's edge.
struct TLetterboxCase
{
    const char* pszName;
    DWORD width;
    DWORD height;
    float fAspect;
    DWORD expectedY;
    DWORD expectedHeight;
    // The bar's share of the height, in pixels of that height (0: no bars).
    DWORD expectedBar;
};

// Screens narrower than the aspect get bars above and below; 16:9 screens (within 0.01) and wider
// ones keep the whole picture, without bars at the sides.
constexpr TLetterboxCase kCases[] = {
    {"1920x1080 at 16:9", 1920, 1080, kAspect16x9, 0, 1080, 0},
    {"1280x1024 at 16:9", 1280, 1024, kAspect16x9, 152, 720, 153},
    {"1680x1050 at 16:9", 1680, 1050, kAspect16x9, 52, 945, 53},
    {"1680x1050 at 16:10", 1680, 1050, kAspect16x10, 0, 1050, 0},
    // Close enough to 16:9 for the viewport is close enough for the bars: none over the picture.
    {"1776x1000 is close enough to 16:9", 1776, 1000, kAspect16x9, 0, 1000, 0},
    {"1024x768 at 16:9", 1024, 768, kAspect16x9, 96, 576, 97},
    {"2560x1080 (21:9) at 16:9", 2560, 1080, kAspect16x9, 0, 1080, 0},
};

class LetterboxTest : public AppFixture, public ::testing::WithParamInterface<TLetterboxCase>
{
};

TEST_P(LetterboxTest, NarrowScreensGetBarsAboveAndBelow)
{
    const TLetterboxCase& c = GetParam();
    D3DVIEWPORT9 out{};
    ComputeLetterboxOfSize(&out, c.width, c.height, c.fAspect);
    EXPECT_EQ(0u, out.X);
    EXPECT_EQ(c.width, out.Width);
    EXPECT_EQ(c.expectedY, out.Y);
    EXPECT_EQ(c.expectedHeight, out.Height);
    EXPECT_FLOAT_EQ(0.0f, out.MinZ);
    EXPECT_FLOAT_EQ(1.0f, out.MaxZ);

    manager->m_Viewport = D3DVIEWPORT9{0, 0, c.width, c.height, 0.0f, 1.0f};
    D3DVIEWPORT9 fromViewport{};
    manager->ComputeLetterbox(&fromViewport, c.fAspect);
    EXPECT_EQ(out.Y, fromViewport.Y);
    EXPECT_EQ(out.Height, fromViewport.Height);
    EXPECT_FLOAT_EQ(static_cast<float>(c.expectedBar) / static_cast<float>(c.height),
                    manager->GetLetterboxBarFraction(c.fAspect));
}

INSTANTIATE_TEST_SUITE_P(Screens, LetterboxTest, ::testing::ValuesIn(kCases));

TEST_F(LetterboxTest, AnEmptyPictureStaysEmpty)
{
    // Filled with other values first, so the zeros below show that the function wrote them.
    D3DVIEWPORT9 out{1, 2, 3, 4, 0.5f, 0.5f};
    ComputeLetterboxOfSize(&out, 640, 0, kAspect16x9);
    EXPECT_EQ(0u, out.Y);
    EXPECT_EQ(0u, out.Height);
    manager->m_Viewport = D3DVIEWPORT9{0, 0, 640, 0, 0.0f, 1.0f};
    // Without height there is nothing to take a share of, and the answer is 0 rather than a
    // division by zero.
    EXPECT_FLOAT_EQ(0.0f, manager->GetLetterboxBarFraction(kAspect16x9));
}

TEST(PictureAspect, SixteenTenScreensShowTheirWholeShapeAndEveryOtherShapeTheSixteenNineFrame)
{
    // 1280x768 is about 1.67, too far from 1.6 to count as 16:10, so it gets the 16:9 frame, as
    // does a size without height.
    const struct
    {
        DWORD width;
        DWORD height;
        float fAspect;
    } cases[] = {
        {1920, 1080, kAspect16x9}, {1776, 1000, kAspect16x9}, {1680, 1050, kAspect16x10},
        {1280, 800, kAspect16x10}, {1280, 768, kAspect16x9},  {1024, 768, kAspect16x9},
        {1280, 1024, kAspect16x9}, {2560, 1080, kAspect16x9}, {640, 0, kAspect16x9},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.fAspect, PictureAspectOfSize(c.width, c.height)) << c.width << " x " << c.height;
}

} // namespace
