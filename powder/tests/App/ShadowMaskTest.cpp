/*
 * Runs the blur that turns a picture's alpha into a grey shadow mask on small square pictures and
 * checks the bytes it leaves. The blur works in place, so each test fills a buffer, blurs it and
 * reads the same buffer again. Uniform pictures pin the exact grey, a square and a frame show how
 * the shadow spreads and treats the borders, and the last tests cover the thread pool and input
 * with nothing to do.
 */
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/App/AlphaShadowBlur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr int kSize = 24;
constexpr float kRadius = 4.0f;

// Pixels are four bytes each in the order blue, green, red, alpha, with no padding between rows.
std::vector<std::uint8_t> Filled(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = a;
    }
    return pixels;
}

// A picture with an opaque dark square in its middle: edges, falloff and the whole kernel matter.
std::vector<std::uint8_t> Square()
{
    std::vector<std::uint8_t> pixels = Filled(0, 0, 0, 0);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
        {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kSize + x) * 4];
            p[0] = 40;
            p[1] = 80;
            p[2] = 120;
            p[3] = 255;
        }
    return pixels;
}

// The fourth argument is the length of a row in bytes, hence four times the width.
void Blur(std::vector<std::uint8_t>& pixels)
{
    BlurAlphaIntoGreyMask(pixels.data(), kSize, kSize, kSize * 4, kRadius);
}

// The one colour value is used for blue, green and red alike.
struct TMaskCase
{
    const char* pszName;
    std::uint8_t colour;
    std::uint8_t alpha;
    std::uint8_t expected;
};

// Shadow is alpha less a quarter of the brightness: transparent casts none, opaque white three quarters.
constexpr TMaskCase kUniform[] = {
    {"transparent", 255, 0, 0},
    {"opaque white", 255, 255, 191},
    {"opaque black", 0, 255, 255},
};

TEST(ShadowMask, UniformPicturesGiveUniformGrey)
{
    for (const TMaskCase& c : kUniform)
    {
        std::vector<std::uint8_t> pixels = Filled(c.colour, c.colour, c.colour, c.alpha);
        Blur(pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(c.expected, pixels[i]) << c.pszName << " byte " << i;
    }
}

TEST(ShadowMask, TheShadowSpreadsBeyondTheShapeAndFades)
{
    std::vector<std::uint8_t> pixels = Square();
    Blur(pixels);
    // Reads the alpha byte. The last check of this test shows that the other three channels hold
    // the same value.
    auto at = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * kSize + x) * 4 + 3]; };
    EXPECT_GT(at(12, 12), at(8, 12)) << "the middle is darker than the edge";
    // The square covers columns 8 to 15, so column 7 is the first one outside it. Pixel (1, 1) is
    // seven away in both directions, out of reach of a radius of 4.
    EXPECT_GT(at(7, 12), 0) << "the shadow reaches past the shape";
    EXPECT_EQ(0, at(1, 1)) << "far corners stay clear";
    const std::uint8_t* p = &pixels[(12 * kSize + 12) * 4];
    EXPECT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "every channel holds the grey";
}

// The last column and the last row are read like every other: a shape that touches only them still
// casts its shadow there, and the corner pixel is as dark as its mirror image at the first corner.
TEST(ShadowMask, TheLastRowAndColumnCastShadowsToo)
{
    std::vector<std::uint8_t> pixels = Filled(0, 0, 0, 0);
    for (int i = 0; i < kSize; ++i)
    {
        // The four writes draw an opaque frame along the last row, last column, first row and
        // first column. The picture is then symmetric, so opposite borders must blur to equal
        // values.
        pixels[(static_cast<std::size_t>(kSize - 1) * kSize + i) * 4 + 3] = 255;
        pixels[(static_cast<std::size_t>(i) * kSize + kSize - 1) * 4 + 3] = 255;
        pixels[static_cast<std::size_t>(i) * 4 + 3] = 255;
        pixels[static_cast<std::size_t>(i) * kSize * 4 + 3] = 255;
    }
    Blur(pixels);
    auto at = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * kSize + x) * 4 + 3]; };
    EXPECT_GT(at(kSize - 1, kSize / 2), 0);
    EXPECT_GT(at(kSize / 2, kSize - 1), 0);
    EXPECT_EQ(at(0, 0), at(kSize - 1, kSize - 1));
    EXPECT_EQ(at(0, kSize / 2), at(kSize - 1, kSize / 2));
}

TEST(ShadowMask, ThePoolGivesTheSameBytesAsOneThread)
{
    std::vector<std::uint8_t> serial = Square();
    Blur(serial);
    // The first blur has to run before the pool exists, as it is the single-threaded reference.
    // The pool is shut down before the comparison so that later tests start without it.
    GetThreadWorkManager().Initialize(16);
    std::vector<std::uint8_t> pooled = Square();
    Blur(pooled);
    GetThreadWorkManager().Shutdown();
    EXPECT_EQ(serial, pooled);
}

TEST(ShadowMask, NoPixelsOrNoRadiusLeaveThePictureAlone)
{
    std::vector<std::uint8_t> pixels = Square();
    const std::vector<std::uint8_t> before = pixels;
    // Zero radius, null pixels and zero width in turn: each call has to return without writing to
    // the picture.
    BlurAlphaIntoGreyMask(pixels.data(), kSize, kSize, kSize * 4, 0.0f);
    BlurAlphaIntoGreyMask(nullptr, kSize, kSize, kSize * 4, kRadius);
    BlurAlphaIntoGreyMask(pixels.data(), 0, kSize, kSize * 4, kRadius);
    EXPECT_EQ(before, pixels);
}

} // namespace
