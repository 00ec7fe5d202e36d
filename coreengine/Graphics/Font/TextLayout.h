#pragma once

// How a text lies in a rectangle: its lines and the whole pixels of the box they take.
struct TTextLayout
{
    int lines;
    float width;
    float height;
};
