#pragma once

#include <cstdint>

// The colour the current scene's palette gives a colour index: an index from outside the palette
// (round files default to -1) takes the first colour instead of reading beside the table; 0 without
// a scene.
std::uint32_t PaletteColorOf(int nIndex);
