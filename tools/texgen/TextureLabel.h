#pragma once

// The label pattern: lines of text painted over a background in the font the sample clips' titles use,
// for pictures that show words (the controls picture lists the game's key and pad bindings).

#include <cstdint>
#include <string>
#include <vector>

namespace texgen
{

// A label's text: not empty, no control characters, and no line of it empty ('|' separates lines).
bool IsLabelText(const std::string& text);
// The font labels are drawn with, and whether it can be read.
const char* LabelFontPath();
bool IsLabelFontReadable();

// The lines, as large as they fit with a margin, each centred, the block centred; 0xAARRGGBB texels,
// top row first.
std::vector<std::uint32_t> PaintLabel(std::uint32_t background, std::uint32_t ink, const std::string& text,
                                      unsigned width, unsigned height);

} // namespace texgen
