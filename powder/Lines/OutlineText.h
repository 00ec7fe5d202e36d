#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>
#include <string>
#include <string_view>

// The texts of an outline file's "count", "color" and "data" elements. Every reader takes the whole
// text or nothing: on failure it leaves its output alone and says why in `problem`.

// A polygon needs three corners.
inline constexpr int kMinOutlinePoints = 3;
// Pixels this far off the 1920 x 1080 picture mean a damaged file, not a drawing: beyond it the level
// geometry (lengths, squared distances) would leave the float range.
inline constexpr float kMaxOutlinePixel = 100000.0f;

// A decimal count of points, at least nMinPoints; white space around it is allowed.
bool ReadOutlineCount(std::string_view text, int& nCount, std::string& problem,
                      int nMinPoints = kMinOutlinePoints);
// A hexadecimal colour with or without "0x"; empty text is colour 0.
bool ReadOutlineColor(std::string_view text, std::uint32_t& dwColor, std::string& problem);
// Exactly nCount x y pairs of decimal numbers separated by spaces, tabs or line breaks. The numbers
// present bound the work: a count the data does not hold is refused before anything is allocated.
// The points come back closed: the first one repeated at the end (nCount + 1 points).
bool ReadOutlinePoints(std::string_view text, int nCount, DynArray<D3DXVECTOR2>& points, std::string& problem,
                       int nMinPoints = kMinOutlinePoints);
