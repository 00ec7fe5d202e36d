#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace
{

// Every ball state, binding, contact flag and the pressure matrix of the crowd after 2,000 substeps,
// identical in every build (no approximate instructions, no contraction). Work on the speed of the
// step keeps this number; a change of behaviour changes it on purpose and says why.
constexpr std::uint64_t kCrowdGoldenHash = 0x00907349c53730e9ull;
constexpr int kGoldenSteps = 2000;

std::uint64_t RunCrowd()
{
    CCollisionScene world;
    BuildCrowd(world);
    world.Run(kGoldenSteps);
    return HashCrowdSnapshot(TakeCrowdSnapshot(world));
}

TEST(CollisionGolden, CrowdMatchesItsGoldenHash)
{
    const std::uint64_t hash = RunCrowd();
    std::printf("Crowd hash after %d substeps: 0x%016" PRIx64 "\n", kGoldenSteps, hash);
    EXPECT_EQ(hash, kCrowdGoldenHash);
}

} // namespace
