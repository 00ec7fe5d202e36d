#pragma once

// Colour conversions between float colours, HSL and packed 32-bit colours.

#include "platform/d3d9/D3D9Color.h"

#include <cstdint>

// A float colour in the engine's channel order A, R, G, B; each channel nominally 0..1.
struct FloatColorARGB
{
    float a;
    float r;
    float g;
    float b;
};

// Hue in degrees [0, 360], lightness and saturation 0..1, from the colour's R, G and B.
void RgbToHsl(const FloatColorARGB& colour, float* hue, float* lightness, float* saturation);

// Sets R, G and B from hue in degrees, lightness and saturation; A is left as it was. Hues outside
// [0, 360] are brought into that range by whole turns first.
void HSLToRGB(FloatColorARGB* colour, float hue, float lightness, float saturation);

// Packs to 0xAARRGGBB: each channel x 255, clamped to [0, 255] and truncated; NaN counts as 0.
D3DCOLOR ColorToD3DCOLOR(const FloatColorARGB& colour);

// Scales the R, G and B bytes of a packed colour in place to c / 4 + c / 2 (255 becomes 190);
// alpha is unchanged.
void ScaleColorThreeQuarters(D3DCOLOR* colour);
