#pragma once

#include <string>
#include <vector>

namespace shapegen
{

// A point of a drawing of 1024 x 1024 pixels, y down.
struct TPixel
{
    float x;
    float y;
};

// One closed outline (the reader closes it: the first point is not repeated at the end).
using TOutline = std::vector<TPixel>;

// A confetti shape: its name (the base of its file names) and its outlines, one file each.
struct TShape
{
    std::string name;
    std::vector<TOutline> outlines;
};

// The game's 22 shapes in table order, drawn procedurally on 1024 x 1024; "YinYang" and "Rects" come
// in two outlines.
std::vector<TShape> MakeConfettiShapes();

} // namespace shapegen
