#pragma once

// An inclusive rectangle of grid cells. x0 = -1 means the object is registered in no cell.
struct TCellRange
{
    int x0 = -1;
    int y0 = -1;
    int x1 = -1;
    int y1 = -1;

    bool IsRegistered() const { return x0 != -1; }
    void Clear() { x0 = y0 = x1 = y1 = -1; }
    bool operator==(const TCellRange&) const = default;
};
