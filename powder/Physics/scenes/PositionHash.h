#pragma once

#include <cstdint>

class CPowderPhysics;

// FNV-1a (64 bit) over the bit patterns of every registered ball's x and y, in registration order:
// equal hashes mean bit-identical positions. Tests and benchmarks print the same value.
std::uint64_t HashBallPositions(const CPowderPhysics& physics);
