/*
 * Places glyphs on square pages in shelves: tallest first, left to right, with a new shelf when
 * the width runs out and a new page when the height does. Positions are written into the items,
 * whose own order stays as it was, because callers match them by index. The result is the number
 * of pages, or 0 when a glyph fits on none, and then the positions are incomplete.
 */
#include "tools/fontbake/GlyphPacker.h"

#include <algorithm>
#include <numeric>

namespace fontbake
{

int PackGlyphs(std::vector<TPackItem>& items, int pageSize)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort of indices keeps glyphs of equal height in input order, so the same input
    // gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].height > items[b].height; });
    const int cell = 2 * kGlyphBorder;
    int page = 0;
    int x = kGlyphBorder;
    int y = kGlyphBorder;
    int shelfHeight = 0;
    for (std::size_t index : order)
    {
        TPackItem& item = items[index];
        if (item.width == 0 || item.height == 0)
        {
            item.page = 0;
            item.x = 0;
            item.y = 0;
            continue;
        }
        if (item.width + cell > pageSize || item.height + cell > pageSize)
            return 0;
        if (x + item.width + kGlyphBorder > pageSize)
        {
            x = kGlyphBorder;
            y += shelfHeight + cell;
            shelfHeight = 0;
        }
        if (y + item.height + kGlyphBorder > pageSize)
        {
            ++page;
            x = kGlyphBorder;
            y = kGlyphBorder;
            shelfHeight = 0;
        }
        item.page = page;
        item.x = x;
        item.y = y;
        x += item.width + cell;
        shelfHeight = std::max(shelfHeight, item.height);
    }
    return page + 1;
}

} // namespace fontbake
