#include "powder/Physics/scenes/NamedScenes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace
{

// Ball positions of the "Playground" scene after 10,000 steps, identical in every build: the physics
// uses no approximate instructions and no contraction, so debug, sanitizer and release builds agree.
constexpr std::uint64_t kPlaygroundGoldenHash = 0x3a525b611e559e8dull;
constexpr int kGoldenSteps = 10000;

std::uint64_t RunPlayground()
{
    auto pScene = NamedScenes::Build("Playground");
    pScene->Run(kGoldenSteps);
    return pScene->PositionHash();
}

TEST(Determinism, PlaygroundMatchesItsGoldenHash)
{
    const std::uint64_t hash = RunPlayground();
    std::printf("Playground hash after %d steps: 0x%016" PRIx64 "\n", kGoldenSteps, hash);
    EXPECT_EQ(hash, kPlaygroundGoldenHash);
}

TEST(Determinism, SameSceneTwiceGivesTheSameHash)
{
    EXPECT_EQ(RunPlayground(), RunPlayground());
}

TEST(NamedScenes, EveryNamedSceneBuildsAndStaysFinite)
{
    for (std::string_view name : NamedScenes::Names())
    {
        auto pScene = NamedScenes::Build(name);
        ASSERT_NE(pScene, nullptr) << name;
        pScene->Run(2000);
        for (const CBasicBall* pBall : pScene->Physics().m_Balls)
        {
            ASSERT_TRUE(std::isfinite(pBall->m_vPos.x) && std::isfinite(pBall->m_vPos.y)) << name;
            // The free ball has nothing to land on; every other ball stays in the level.
            if (name != "FreeBall")
            {
                EXPECT_GT(pBall->m_vPos.y, 0.0f) << name;
            }
        }
    }
    EXPECT_EQ(NamedScenes::Build("NoSuchScene"), nullptr);
}

TEST(NamedScenes, GravityPullsTowardNegativeY)
{
    auto pScene = NamedScenes::Build("FreeBall");
    const CBasicBall* pBall = pScene->Physics().m_Balls[0];
    float fHighest = pBall->m_vPos.y;
    for (int i = 0; i < 600; ++i)
    {
        pScene->Step();
        fHighest = std::fmax(fHighest, pBall->m_vPos.y);
    }
    // Thrown up at 300 units per second: it rises about 46 units, then falls below its start.
    EXPECT_NEAR(fHighest - 500.0f, 300.0f * 300.0f / (2.0f * 980.0f), 1.0f);
    EXPECT_LT(pBall->m_vPos.y, 500.0f - 150.0f);
    EXPECT_LT(pBall->m_vVel.y, 0.0f);
}

TEST(NamedScenes, BodiesRestOnLines)
{
    auto pScene = NamedScenes::Build("AreaRing");
    pScene->Run(3000);
    for (const CBasicBall* pBall : pScene->Physics().m_Balls)
        EXPECT_NEAR(pBall->m_vPos.y, 210.0f, 10.0f) << "the ring lies on the floor at y = 200";

    auto pRocking = NamedScenes::Build("BallOnRotatingLine");
    pRocking->Run(600);
    const CBasicBall* pBall = pRocking->Physics().m_Balls[0];
    const CLineObject& line = pRocking->Line(0);
    EXPECT_LT(line.DistanceToSegment(0, pBall->m_vPos), 6.0f) << "the ball rides the rocking line";
}

} // namespace
