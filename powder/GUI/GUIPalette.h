#pragma once

#include "platform/d3d9/D3D9Color.h"

// The front end's 20 colours: every text and frame of the menus takes one of them by number, with
// an alpha the caller supplies. Numbers outside the palette (and 6, which has no entry) are black.
inline constexpr int kGUIPaletteSize = 20;

// Palette numbers the front end uses by name.
inline constexpr int kGUIColorCaption = 0;
inline constexpr int kGUIColorHighlight = 1; // orange: highlighted texts and active frames
inline constexpr int kGUIColorWarning = 4;
inline constexpr int kGUIColorSelectedLine = 5;
inline constexpr int kGUIColorUnselectedLine = 8;
inline constexpr int kGUIColorText = 11; // light beige: normal texts
inline constexpr int kGUIColorOwnRow = 12;
inline constexpr int kGUIColorWhite = 13;
inline constexpr int kGUIColorCounter = 18;

// The palette's red, green and blue of a number (alpha 0).
D3DCOLOR GetGUIPaletteRGB(int index);
// The colour of a number with alpha trunc(alpha x 255) below 1, else 255; written to *pOut, which is
// returned.
D3DCOLOR* GetGUIColor(D3DCOLOR* pOut, int index, float alpha);
// The colour's alpha byte for a factor in 0..1: trunc(factor x 255), 0 below 0 and 255 from 1 on.
D3DCOLOR WithAlphaFactor(D3DCOLOR rgb, float factor);
