/*
 * Turns palette indices into colours: the table holds RGB without alpha, and GetGUIColor combines
 * an entry with an opacity; an index outside the table gives black.
 */
#include "powder/GUI/GUIPalette.h"

namespace
{
constexpr D3DCOLOR kPalette[kGUIPaletteSize] = {
    0xCDC3AF, 0xF57227, 0x2D23EB, 0xACF76C, 0xCD232D, 0xFF8200, 0x000000, 0x39A9FD, 0x696969, 0xD7D7D7,
    0xA19FA0, 0xE6D2C8, 0xB0C6FF, 0xFFFFFF, 0xEBC837, 0x000000, 0xB2897F, 0xD1AAA4, 0xFF8A34, 0x4D6ED6,
};
constexpr D3DCOLOR kRGBMask = 0x00FFFFFFu;
} // namespace

D3DCOLOR GetGUIPaletteRGB(int index)
{
    return index >= 0 && index < kGUIPaletteSize ? kPalette[index] : 0u;
}

D3DCOLOR WithAlphaFactor(D3DCOLOR rgb, float factor)
{
    D3DCOLOR alpha = 255;
    // Written negated so that NaN ends up transparent, like a negative factor. In between the
    // result truncates: 0.5 gives 127.
    if (!(factor >= 0.0f))
        alpha = 0;
    else if (factor < 1.0f)
        alpha = static_cast<D3DCOLOR>(factor * 255.0f);
    return (rgb & kRGBMask) | (alpha << 24);
}

D3DCOLOR* GetGUIColor(D3DCOLOR* pOut, int index, float alpha)
{
    *pOut = WithAlphaFactor(GetGUIPaletteRGB(index), alpha);
    return pOut;
}
