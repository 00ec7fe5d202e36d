#pragma once

#include "powder/Physics/PowderPhysics.h"

#include <memory>

// A physics world with every pool full: 4000 balls in a 20-unit lattice over a 1600 x 1000 area,
// 40000 springs between near neighbours and 15000 area elements over neighbouring triples, registered
// in a fixed pseudo-random order (as bodies spawned over time leave them).
std::unique_ptr<CPowderPhysics> BuildFullBenchWorld();
