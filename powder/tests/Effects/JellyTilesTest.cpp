// The squares of a box that rectangles reach, as few rectangles: each row's marked squares merged,
// the last row and column cut at the box's edge, nothing outside the box.
#include "powder/Effects/JellyTiles.h"
#include "powder/tests/Effects/SameRects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct TTilesCase
{
    const char* pszName;
    std::vector<D3DRECT> marks;
    std::vector<D3DRECT> expected;
};

// A box of 3 x 2 squares of 10 pixels, the last column 5 pixels wide, from (100, 50).
const D3DRECT kBox{100, 50, 125, 70};

std::string Describe(const std::vector<D3DRECT>& rects)
{
    std::string text;
    for (const D3DRECT& r : rects)
        text += "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
                std::to_string(r.y2) + ") ";
    return text;
}

TEST(JellyTiles, MarkedSquaresComeBackAsRowRuns)
{
    const TTilesCase cases[] = {
        {"nothing marked", {}, {}},
        {"one pixel marks its square", {{103, 52, 104, 53}}, {{100, 50, 110, 60}}},
        {"a square's right edge is not the next square", {{100, 50, 110, 60}}, {{100, 50, 110, 60}}},
        {"neighbours in a row merge", {{105, 55, 115, 56}}, {{100, 50, 120, 60}}},
        {"the last column is cut at the box", {{118, 61, 200, 62}}, {{110, 60, 125, 70}}},
        {"rows stay apart", {{101, 51, 102, 69}}, {{100, 50, 110, 60}, {100, 60, 110, 70}}},
        {"a gap splits a row",
         {{101, 51, 102, 52}, {121, 51, 122, 52}},
         {{100, 50, 110, 60}, {120, 50, 125, 60}}},
        {"outside the box marks nothing", {{0, 0, 99, 49}, {126, 71, 300, 300}, {101, 71, 102, 90}}, {}},
        {"an empty rectangle marks nothing", {{105, 55, 105, 60}}, {}},
    };
    for (const TTilesCase& c : cases)
    {
        CJellyTiles tiles(10, kBox);
        for (const D3DRECT& mark : c.marks)
            tiles.Mark(mark);
        const std::vector<D3DRECT> rects = tiles.Rects();
        EXPECT_TRUE(SameRects(c.expected, rects)) << c.pszName << ": " << Describe(rects);
    }
}

TEST(JellyTiles, MarkAllGivesTheWholeBoxRowByRow)
{
    CJellyTiles tiles(10, kBox);
    tiles.MarkAll();
    EXPECT_TRUE(SameRects({{100, 50, 125, 60}, {100, 60, 125, 70}}, tiles.Rects()));
    CJellyTiles empty(10, D3DRECT{5, 5, 5, 9});
    empty.MarkAll();
    EXPECT_TRUE(empty.Rects().empty());
}

} // namespace
