/*
 * Checks the conversions between RGB and hue, lightness and saturation, the packing of a float
 * colour into 32 bits, and the scaling of a packed colour. Small wrappers turn the
 * output-parameter calls into return values, which the tests compare with known colours, with a
 * round trip over a grid and at the edges of the hue circle. Hue is in degrees; the other
 * components run from 0 to 1.
 */
#include "coreengine/math/ColourConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Lightness comes before saturation, as in the arguments of both conversions, so the braces in the
// tables below must keep that order.
struct Hsl
{
    float hue;
    float lightness;
    float saturation;
};

Hsl ToHsl(float r, float g, float b)
{
    // No expected result is -1, so a component that the conversion leaves unwritten fails the
    // comparison.
    Hsl hsl{-1.0f, -1.0f, -1.0f};
    RgbToHsl(FloatColorARGB{1.0f, r, g, b}, &hsl.hue, &hsl.lightness, &hsl.saturation);
    return hsl;
}

FloatColorARGB ToRgb(float hue, float lightness, float saturation)
{
    // Alpha starts at 0.25 so that the tests can tell whether HSLToRGB left it alone.
    FloatColorARGB colour{0.25f, -1.0f, -1.0f, -1.0f};
    HSLToRGB(&colour, hue, lightness, saturation);
    return colour;
}

void ExpectRgbNear(const FloatColorARGB& expected, const FloatColorARGB& actual, float tolerance)
{
    EXPECT_NEAR(expected.r, actual.r, tolerance);
    EXPECT_NEAR(expected.g, actual.g, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
}

TEST(RgbToHsl, KnownColours)
{
    struct Case
    {
        float r, g, b;
        Hsl expected;
    };
    // For 0.75, 0.5, 0.25 the lightness is (0.75 + 0.25) / 2 = 0.5 and the saturation 0.5 / 1.0 =
    // 0.5. For 0.9, 0.8, 0.7 the lightness is 0.8, and the saturation divides by 2 minus the sum:
    // 0.2 / (2 - 1.6) = 0.5. For 1, 0, 0.5 the hue is 60 * (0 - 0.5) = -30, which becomes 330.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, {0.0f, 0.5f, 1.0f}},    // red
        {0.0f, 1.0f, 0.0f, {120.0f, 0.5f, 1.0f}},  // green
        {0.0f, 0.0f, 1.0f, {240.0f, 0.5f, 1.0f}},  // blue
        {1.0f, 0.0f, 1.0f, {300.0f, 0.5f, 1.0f}},  // magenta: red wins the tie for the maximum
        {0.4f, 0.4f, 0.4f, {0.0f, 0.4f, 0.0f}},    // grey
        {1.0f, 1.0f, 1.0f, {0.0f, 1.0f, 0.0f}},    // white
        {0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},    // black
        {1.0f, 0.0f, 0.5f, {330.0f, 0.5f, 1.0f}},  // negative hue brought up by 360
        {0.75f, 0.5f, 0.25f, {30.0f, 0.5f, 0.5f}}, // lightness exactly 0.5
        {0.9f, 0.8f, 0.7f, {30.0f, 0.8f, 0.5f}},   // light: the second saturation formula
    };
    for (const Case& c : cases)
    {
        const Hsl hsl = ToHsl(c.r, c.g, c.b);
        EXPECT_NEAR(c.expected.hue, hsl.hue, 1e-4f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(c.expected.lightness, hsl.lightness, 1e-6f) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(c.expected.saturation, hsl.saturation, 1e-6f) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(HslToRgb, RoundTripsOverAGrid)
{
    // Both ends are included, so each channel takes 13 values and the grid has 2197 colours, among
    // them greys and ties for the maximum.
    constexpr int kSteps = 12;
    for (int ri = 0; ri <= kSteps; ++ri)
    {
        for (int gi = 0; gi <= kSteps; ++gi)
        {
            for (int bi = 0; bi <= kSteps; ++bi)
            {
                const FloatColorARGB original{0.25f, static_cast<float>(ri) / kSteps,
                                              static_cast<float>(gi) / kSteps,
                                              static_cast<float>(bi) / kSteps};
                const Hsl hsl = ToHsl(original.r, original.g, original.b);
                ASSERT_GE(hsl.hue, 0.0f);
                ASSERT_LE(hsl.hue, 360.0f);
                const FloatColorARGB back = ToRgb(hsl.hue, hsl.lightness, hsl.saturation);
                ExpectRgbNear(original, back, 2e-6f);
                ASSERT_EQ(0.25f, back.a) << "alpha is left alone";
            }
        }
    }
}

TEST(HslToRgb, GreyAndHueEdges)
{
    // With saturation 0 the lightness reaches the three channels unchanged and the hue has no
    // effect, hence the exact comparisons.
    const FloatColorARGB grey = ToRgb(123.0f, 0.3f, 0.0f);
    EXPECT_EQ(0.3f, grey.r);
    EXPECT_EQ(0.3f, grey.g);
    EXPECT_EQ(0.3f, grey.b);
    EXPECT_EQ(0.25f, grey.a);

    for (float lightness : {0.2f, 0.5f, 0.8f})
    {
        // A tolerance of 0 demands identical channels at both ends of the hue circle.
        ExpectRgbNear(ToRgb(0.0f, lightness, 0.7f), ToRgb(360.0f, lightness, 0.7f), 0.0f);
    }
    ExpectRgbNear(FloatColorARGB{0.0f, 1.0f, 0.0f, 0.0f}, ToRgb(0.0f, 0.5f, 1.0f), 0.0f);
    ExpectRgbNear(FloatColorARGB{0.0f, 0.0f, 0.0f, 1.0f}, ToRgb(240.0f, 0.5f, 1.0f), 1e-6f);
}

// Hues outside [0, 360] once reached the channel ramps with negative angles and gave channels below 0.
TEST(HslToRgb, HuesOutsideOneTurnWrap)
{
    // Each pair holds a hue and its equal within one turn: -400 + 720 = 320 and 450 - 360 = 90.
    const float wrapped[][2] = {{-90.0f, 270.0f}, {-400.0f, 320.0f}, {720.0f, 0.0f}, {450.0f, 90.0f}};
    for (const auto& pair : wrapped)
    {
        const FloatColorARGB colour = ToRgb(pair[0], 0.5f, 1.0f);
        ExpectRgbNear(ToRgb(pair[1], 0.5f, 1.0f), colour, 1e-5f);
        EXPECT_GE(colour.r, 0.0f);
        EXPECT_GE(colour.g, 0.0f);
        EXPECT_GE(colour.b, 0.0f);
    }
}

TEST(ColorToD3DCOLOR, ClampsAndTruncatesEachChannel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        FloatColorARGB colour;
        std::uint32_t expected;
    };
    // Channels are clamped to 0..1, multiplied by 255 and truncated, with alpha in the top byte:
    // 0.5 gives 127.5 and so 0x7F, 0.999 gives 254.7 and so 0xFE. NaN comes out as 0.
    const Case cases[] = {
        {{1.0f, 2.0f, -1.0f, 0.5f}, 0xFFFF007Fu},
        {{0.0f, 1.0f, 0.999f, 0.0f}, 0x00FFFE00u},
        {{0.5f, 0.25f, 0.75f, 1.0f}, 0x7F3FBFFFu},
        // NaN once reached an undefined float-to-integer conversion.
        {{nan, nan, inf, -inf}, 0x0000FF00u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ColorToD3DCOLOR(c.colour)) << std::hex << c.expected;
    }
}

TEST(ScaleColorThreeQuarters, ScalesColourBytesOnly)
{
    // The results match half plus a quarter of each colour byte, both rounded down: 255 gives 127
    // + 63 = 190 (0xBE), not 191, and 3 gives 1 + 0 = 1. The top byte is kept.
    const std::uint32_t cases[][2] = {{0xFFFFFFFFu, 0xFFBEBEBEu},
                                      {0x12000000u, 0x12000000u},
                                      {0x80010203u, 0x80000101u},
                                      {0x00645A04u, 0x004B4303u}};
    for (const auto& c : cases)
    {
        std::uint32_t colour = c[0];
        ScaleColorThreeQuarters(&colour);
        EXPECT_EQ(c[1], colour) << std::hex << c[0];
    }
}

} // namespace
