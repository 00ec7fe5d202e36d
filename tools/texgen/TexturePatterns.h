#pragma once

// The patterns a recipe row paints (colours AARRGGBB in hexadecimal):
//   solid    COLOUR                      every texel
//   checker  COLOUR COLOUR CELL          squares of CELL texels, the first colour at the top left
//   radial   CENTRE EDGE                 a disc filling the texture, blending from the centre's colour
//                                        to the edge's; outside the disc the edge colour
//   gradient FIRST LAST vertical|horizontal   from the top (or left) to the bottom (or right)
//   grid     BACKGROUND LINE SPACING     one-texel lines every SPACING texels, from the top left
//   stripes  FIRST SECOND THIRD vertical|horizontal   three equal bands, side by side (vertical) or
//                                        from the top down (horizontal), as a flag's
//   frame    BORDER HOLE WIDTH           a border WIDTH texels wide around a rectangular hole (a matte
//                                        whose hole lets through what it masks)
//   label    BACKGROUND INK "TEXT"       lines of text ('|' between lines, UTF-8) in the ink over the
//                                        background, in the sample art's font, as large as they fit

#include <cstdint>
#include <string>
#include <vector>

namespace texgen
{

// Whether the pattern exists and its arguments fit it; otherwise the reason.
bool CheckPatternArguments(const std::string& pattern, const std::vector<std::string>& arguments,
                           std::string* pReason);

// The texels (0xAARRGGBB, top row first) of a checked pattern.
std::vector<std::uint32_t> PaintPattern(const std::string& pattern, const std::vector<std::string>& arguments,
                                        unsigned width, unsigned height);

} // namespace texgen
