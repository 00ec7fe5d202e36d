#pragma once

// Places glyph rectangles on square pages in shelves, tallest first, keeping a border of free pixels
// around every glyph so that sampling just outside a glyph never reaches its neighbour. The order of
// the input decides ties, so the same input always gives the same pages.

#include <vector>

namespace fontbake
{

struct TPackItem
{
    int width = 0;
    int height = 0;
    // Results.
    int page = 0;
    int x = 0;
    int y = 0;
};

inline constexpr int kGlyphBorder = 2;

// Places every item on pages of pageSize x pageSize; empty items go to (0, 0) of page 0. Returns the
// number of pages, or 0 when an item is larger than a page.
int PackGlyphs(std::vector<TPackItem>& items, int pageSize);

} // namespace fontbake
