// Two sessions of the same event, one after the other in one process, play the same frames: nothing a
// session leaves behind (generators, kept records, the game manager's globals) moves the next one's
// bodies.
#include "powder/Physics/scenes/PositionHash.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

std::vector<std::uint64_t> PositionsOfASession()
{
    TSessionFolders folders;
    TLevelShotOptions options;
    options.mapName = "Sample.XML";
    options.nDrobbles = 6;
    options.bNullDevice = true;
    options.bFaces = false;
    CLevelShotSession session(options);
    std::vector<std::uint64_t> hashes;
    if (!session.IsReady())
        return hashes;
    for (int i = 0; i < 60; ++i)
    {
        session.RunUpdate();
        hashes.push_back(HashBallPositions(*session.Scene()->m_pPhysics));
    }
    return hashes;
}

TEST(SessionRepeat, ASecondSessionInOneProcessPlaysAsTheFirst)
{
    const std::vector<std::uint64_t> first = PositionsOfASession();
    ASSERT_EQ(60u, first.size());
    const std::vector<std::uint64_t> second = PositionsOfASession();
    ASSERT_EQ(60u, second.size());
    int nFirstDifference = -1;
    for (int i = 0; i < 60 && nFirstDifference < 0; ++i)
        if (first[i] != second[i])
            nFirstDifference = i;
    EXPECT_EQ(-1, nFirstDifference);
}

} // namespace
