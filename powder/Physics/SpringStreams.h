#pragma once

#include "powder/Physics/SpringViews.h"

#include <vector>

class CPowderPhysics;

// Copies of the world's springs, in the order given, for the spring pass to stream (SpringViews.h).
// False when a ball lies outside the world's pool (or beyond what a 32-bit offset reaches): the copies
// are then of no use, and the records themselves must be read.
//
// The area elements are read from their records: the pass writes each element's area back to its
// record, so a copy would save no traffic.
bool StreamSprings(const CPowderPhysics& world, const std::vector<CBallSpring*>& records,
                   std::vector<TStreamedSpring>& stream);
