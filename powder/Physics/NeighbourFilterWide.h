#pragma once

#include "powder/Physics/BallSnapshot.h"

#include <cstdint>

class GridCell;
struct TOverlapProbe;

// Marks the overlapping balls of a cell whose balls all lie inline and all have snapshots, bit k for
// ball k, and keeps the cell's columns. False when a ball of the cell has no snapshot: the columns are
// dropped and the caller tests the cell itself. The cell holds at most GridCell::kInlineBalls balls.
using TInlineCellMarker = bool (*)(const GridCell& cell, const TOverlapProbe& probe,
                                   const TBallSnapshots& snapshots, TCellColumns& columns,
                                   std::uint64_t& qwHits);

// The neighbour test in lanes wider than the x86-64 baseline, chosen once for the processor the game
// runs on. Every lane computes what the four-lane and the one-ball tests compute, so the width never
// changes a result.
class CWideNeighbourMarker
{
public:
    // The marker in use; null when the baseline test runs.
    static TInlineCellMarker Get() { return s_pfnMarker; }
    // The widest marker this processor runs (null where it has none).
    static TInlineCellMarker Supported();
    // Tests run both paths on one machine; null selects the baseline. No pass may run meanwhile.
    static void Set(TInlineCellMarker pfnMarker) { s_pfnMarker = pfnMarker; }

private:
    static TInlineCellMarker s_pfnMarker;
};
