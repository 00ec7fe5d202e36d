// The sample Freestyle event played by the booted game (null device): its first round's two meshed
// Drobbles, 80 units across, land wearing the game's own 50-unit face, fitted and shown; the small ring
// Drobbles beside them are too small for one.

#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/tests/Wiring/BootedGameFixture.h"

#include <vector>

namespace wiring_test
{
namespace
{

// Long enough for the round to start and its Drobbles to fly in, land and have their faces fitted.
constexpr int kUpdates = 240;
// More balls than any shape builder's Drobble: the meshed ones.
constexpr std::uint32_t kMeshedBalls = 100;

class SampleFaces : public BootedGameTest
{
};

TEST_F(SampleFaces, TheMeshedDrobblesOfTheFirstRoundWearTheGamesFaceAndTheSmallOnesDoNot)
{
    CGameScene& scene = LoadEvent(1, 1, 1);
    RunUpdates(kUpdates);
    int nMeshed = 0;
    int nSmall = 0;
    for (const CPowderGroup* pGroup : scene.m_Groups)
    {
        if (!pGroup->IsDrobble())
            continue;
        const bool bMeshed = pGroup->m_dwNumBalls > kMeshedBalls;
        SCOPED_TRACE(testing::Message() << pGroup->m_dwNumBalls << " balls");
        const CJellyFace* pFace = pGroup->m_pFace;
        if (bMeshed)
        {
            ++nMeshed;
            ASSERT_NE(nullptr, pFace);
            EXPECT_EQ(1, pFace->m_bShown);
            EXPECT_FLOAT_EQ(50.0f, pFace->m_fSize);
        }
        else
        {
            ++nSmall;
            EXPECT_TRUE(!pFace || !pFace->m_bShown);
        }
    }
    EXPECT_EQ(2, nMeshed);
    EXPECT_GT(nSmall, 0);
}

} // namespace
} // namespace wiring_test
