#pragma once

#include "powder/Physics/SolverViews.h"

#include <vector>

class CPowderPhysics;

// Copies of the world's records, in the order given, for the passes to stream (SolverViews.h). False
// when a record or one of its balls lies outside the world's pools (or beyond what a 32-bit offset
// reaches): the copies are then of no use, and the records themselves must be read.
bool StreamRecords(const CPowderPhysics& world, const std::vector<CBallSpring*>& records,
                   std::vector<TStreamedSpring>& stream);
bool StreamRecords(const CPowderPhysics& world, const std::vector<CBallAreaElement*>& records,
                   std::vector<TStreamedElement>& stream);
