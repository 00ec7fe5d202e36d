#pragma once

#include <cstdint>

class CPowderPhysics;

// FNV-1a (64 bit) over the bit patterns of every registered ball's position and velocity, in
// registration order: the state a replay must reproduce exactly, update by update.
std::uint64_t HashBallStates(const CPowderPhysics& physics);
