#pragma once

#include "powder/scenes/CollisionScene.h"

#include <cstdint>
#include <vector>

// Everything a ball carries from one substep to the next, and the pressure matrix, as raw bits.
struct TCrowdSnapshot
{
    std::vector<float> balls;
    std::vector<int> links;
    std::vector<float> pressure;
    std::vector<std::uint32_t> counts;
};

TCrowdSnapshot TakeCrowdSnapshot(CCollisionScene& world);
// One number for all of it (FNV-1a over the bits).
std::uint64_t HashCrowdSnapshot(const TCrowdSnapshot& snapshot);
// The same floats bit for bit (a NaN equals the same NaN, 0 differs from -0).
bool SameBits(const std::vector<float>& a, const std::vector<float>& b);

// A crowded scene of well over 120 balls: bomb bars and Drobble rings raining onto sticky platforms,
// slides and a ceiling, with coins among them, so that every shared result of the pass is exercised:
// pressure between and within groups, bindings, contact flags, pickups.
void BuildCrowd(CCollisionScene& world);
