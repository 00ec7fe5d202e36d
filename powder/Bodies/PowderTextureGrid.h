#pragma once

#include "coreengine/Templates/DynArray.h"
#include "powder/Bodies/PointOnFace.h"

// An n x m grid of texture points laid over a body's bounding box and tied to its area elements, so
// that a picture stretched over the grid deforms with the body.
class CPowderTextureGrid
{
public:
    // Point (k, j) (k across, j up; stored row by row) at left + width x k / (n - 1), bottom + height x
    // j / (m - 1) of the box of the balls' discs, tied to the element whose clamped weights put it
    // nearest (the first of equals). Elements without area are passed over; a point that finds no
    // element stays where it was placed. Nothing for an empty body or a grid without points.
    void Build(const CPowderBall& body, int nColumns, int nRows);
    // Every tied point follows its element.
    void Update();

    int m_nColumns = 0;
    int m_nRows = 0;
    DynArray<TPointOnFace> m_Points;
};
