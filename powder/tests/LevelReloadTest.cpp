// A level loaded after another takes the records the last scene leaves (the physics world's pools,
// the scene's group and powder pools, the particle records): they must come back as a fresh load makes
// them, drawing the same random numbers, or a level played again would not step as it did the first
// time.
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/scenes/BallStateHash.h"
#include "powder/tests/LevelLoadFixture.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace level_load_test
{
namespace
{

constexpr int kFrames = 90;
constexpr int kMostFreeDraws = 1000000;

// Draws of the free generator from one state to another; -1 when more than kMostFreeDraws.
int FreeDrawsBetween(RandomSeeds from, RandomSeeds to)
{
    CMultiplyWithCarry generator(from);
    for (int n = 0; n <= kMostFreeDraws; ++n)
    {
        if (generator.GetSeeds() == to)
            return n;
        generator.Next32();
    }
    return -1;
}

struct TPlayedLevel
{
    // What the load drew: from the free generator, and the C library's next value after it (the
    // library generator is seeded alike before each load), and each powder record's blink phase.
    int nFreeDraws = 0;
    int nNextLibraryDraw = 0;
    std::vector<float> phases;
    std::vector<std::uint64_t> hashes;
    int nGroups = 0;
    int nUsedBalls = 0;
    std::uint32_t nCountedDraws = 0;
};

class LevelReloadTest : public LevelLoadTest
{
protected:
    static constexpr unsigned kLibrarySeed = 52u;

    // Loads the level, drops three Drobbles onto it and steps it, noting the balls' states each frame.
    TPlayedLevel Play()
    {
        TPlayedLevel played;
        std::srand(kLibrarySeed);
        const RandomSeeds before = DCR_GetRandomSeeds();
        LoadScene();
        played.nFreeDraws = FreeDrawsBetween(before, DCR_GetRandomSeeds());
        played.nNextLibraryDraw = std::rand();
        const CBlockPool<CPowderBall>& powders = m_pScene->m_PowderPool;
        for (int i = 0; i < powders.GetCapacity(); ++i)
            played.phases.push_back(powders.GetData()[i].m_fPhase);
        DCR_GetCountedGenerator().Reset();
        EXPECT_TRUE(AddDrobble(0.3f, 0.7f));
        EXPECT_TRUE(AddDrobble(0.5f, 0.6f));
        EXPECT_TRUE(AddDrobble(0.52f, 0.8f));
        for (int frame = 0; frame < kFrames; ++frame)
        {
            PrepareFrame();
            played.hashes.push_back(HashBallStates(*m_pScene->m_pPhysics));
        }
        played.nGroups = m_pScene->m_GroupPool.GetUsedCount();
        played.nUsedBalls = m_pScene->m_pPhysics->m_BallPool.GetUsedCount();
        played.nCountedDraws = DCR_GetCountedGenerator().GetDrawCount();
        return played;
    }
};

TEST_F(LevelReloadTest, ALevelPlayedReleasedAndLoadedAgainStepsAsItsFirstLoadDid)
{
    const TPlayedLevel first = Play();
    ASSERT_EQ(3, first.nGroups);
    ASSERT_GT(first.nUsedBalls, 3);
    // The Drobbles moved: the states differ from frame to frame.
    ASSERT_NE(first.hashes.front(), first.hashes.back());
    ASSERT_GE(first.nFreeDraws, static_cast<int>(first.phases.size()));
    for (int load = 2; load <= 3; ++load)
    {
        const TPlayedLevel again = Play();
        EXPECT_EQ(first.nGroups, again.nGroups) << "load " << load;
        EXPECT_EQ(first.nUsedBalls, again.nUsedBalls) << "load " << load;
        EXPECT_EQ(first.nCountedDraws, again.nCountedDraws) << "load " << load;
        EXPECT_EQ(first.nFreeDraws, again.nFreeDraws) << "load " << load;
        EXPECT_EQ(first.nNextLibraryDraw, again.nNextLibraryDraw) << "load " << load;
        EXPECT_EQ(first.phases, again.phases) << "load " << load;
        EXPECT_EQ(first.hashes, again.hashes) << "load " << load;
    }
}

} // namespace
} // namespace level_load_test
