/*
 * Converts float colours to and from hue, lightness and saturation, and packs or darkens 32-bit
 * colours. RgbToHsl works from the smallest and largest channel and leaves the hue to HueOf;
 * HSLToRGB recovers those two extremes as m1 and m2 and lets HslChannel place each channel between
 * them.
 */
#include "coreengine/math/ColourConversion.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kOneSixtieth = 0.016666668f;

// One channel of an HSL colour, from the hue angle measured for that channel.
float HslChannel(float m1, float m2, float h)
{
    // The channel climbs from m1 to m2 over the first 60 degrees, holds m2 until 180 and is back
    // at m1 by 240. With m1 0.2 and m2 0.8, an angle of 30 gives 0.5.
    if (h < 60.0f)
    {
        return m1 + (m2 - m1) * h * kOneSixtieth;
    }
    if (h < 180.0f)
    {
        return m2;
    }
    if (h < 240.0f)
    {
        return m1 + (m2 - m1) * (240.0f - h) * kOneSixtieth;
    }
    return m1;
}

// Whole turns are taken out only when needed, so every hue in [0, 360] keeps its exact value.
float WrapHue(float hue)
{
    if (hue >= 0.0f && hue <= 360.0f)
    {
        return hue;
    }
    const float wrapped = std::fmod(hue, 360.0f);
    // fmod keeps the sign of its argument, so -30 stays -30 and becomes 330 here.
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// Needs d above zero; RgbToHsl returns early for greys. For r 1, g 0, b 0.5 the red case gives
// -0.5, then -30, and finally 330 degrees.
float HueOf(const FloatColorARGB& c, float mx, float d)
{
    float h = 0.0f;
    if (c.r == mx)
    {
        h = (c.g - c.b) / d;
    }
    else if (c.g == mx)
    {
        h = 2.0f + (c.b - c.r) / d;
    }
    else
    {
        h = 4.0f + (c.r - c.g) / d;
    }
    h *= 60.0f;
    if (h < 0.0f)
    {
        h += 360.0f;
    }
    if (h > 360.0f)
    {
        h -= 360.0f;
    }
    return h;
}

std::uint32_t ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    // Negated so that NaN, which fails every comparison, also returns before the integer
    // conversion, where it would be undefined.
    if (!(scaled > 0.0f))
    {
        return 0; // negative, zero or NaN
    }
    return static_cast<std::uint32_t>(std::min(scaled, 255.0f));
}

} // namespace

void RgbToHsl(const FloatColorARGB& colour, float* hue, float* lightness, float* saturation)
{
    const float mn = std::min({colour.r, colour.g, colour.b});
    const float mx = std::max({colour.r, colour.g, colour.b});
    const float l = (mn + mx) * 0.5f;
    *lightness = l;
    // Also keeps black and white from dividing by zero in the saturation formulas below.
    if (mn == mx)
    {
        *saturation = 0.0f;
        *hue = 0.0f;
        return;
    }
    const float d = mx - mn;
    *saturation = l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    *hue = HueOf(colour, mx, d);
}

void HSLToRGB(FloatColorARGB* colour, float hue, float lightness, float saturation)
{
    const float m2 =
        lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    if (saturation == 0.0f)
    {
        colour->r = colour->g = colour->b = lightness;
        return;
    }
    const float m1 = 2.0f * lightness - m2;
    const float h = WrapHue(hue);

    // Shifting the angle by a third of a turn lets one curve serve all three channels. Hue 0 reads
    // red at 120 (m2), green at 0 (m1) and blue at 240 (m1).
    float hr = h + 120.0f;
    if (hr > 360.0f)
    {
        hr -= 360.0f;
    }
    float hb = h - 120.0f;
    if (hb < 0.0f)
    {
        hb += 360.0f;
    }
    colour->r = HslChannel(m1, m2, hr);
    colour->g = HslChannel(m1, m2, h);
    colour->b = HslChannel(m1, m2, hb);
}

D3DCOLOR ColorToD3DCOLOR(const FloatColorARGB& colour)
{
    return (ChannelByte(colour.a) << 24) | (ChannelByte(colour.r) << 16) | (ChannelByte(colour.g) << 8) |
           ChannelByte(colour.b);
}

void ScaleColorThreeQuarters(D3DCOLOR* colour)
{
    std::uint32_t result = *colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const std::uint32_t c = (*colour >> shift) & 0xFFu;
        // Each division truncates separately, so 3 becomes 1. The sum never exceeds 190 and cannot
        // carry into the next channel.
        result |= (c / 4 + c / 2) << shift;
    }
    *colour = result;
}
