// A level loaded after another takes the records the last scene leaves (the physics world's pools and
// the scene's group pool): they must come back as a fresh load makes them, or a level played again
// would not step as it did the first time.
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/scenes/BallStateHash.h"
#include "powder/tests/LevelLoadFixture.h"

#include <cstdint>
#include <vector>

namespace level_load_test
{
namespace
{

constexpr int kFrames = 90;

struct TPlayedLevel
{
    std::vector<std::uint64_t> hashes;
    int nGroups = 0;
    int nUsedBalls = 0;
    std::uint32_t nCountedDraws = 0;
};

class LevelReloadTest : public LevelLoadTest
{
protected:
    // Loads the level, drops three Drobbles onto it and steps it, noting the balls' states each frame.
    TPlayedLevel Play()
    {
        TPlayedLevel played;
        LoadScene();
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
    for (int load = 2; load <= 3; ++load)
    {
        const TPlayedLevel again = Play();
        EXPECT_EQ(first.nGroups, again.nGroups) << "load " << load;
        EXPECT_EQ(first.nUsedBalls, again.nUsedBalls) << "load " << load;
        EXPECT_EQ(first.nCountedDraws, again.nCountedDraws) << "load " << load;
        EXPECT_EQ(first.hashes, again.hashes) << "load " << load;
    }
}

} // namespace
} // namespace level_load_test
