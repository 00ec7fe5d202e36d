// The game's physics step with contacts, on bodies the shape builders make: landing, resting, groups
// pressing each other, and the same piles through the scene's own update and through the path the
// collision benchmark measures.
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"
#include "powder/tests/CollisionCrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

constexpr float kFloorY = 200.0f;
constexpr int kFramesPerSecond = 60;

float LowestBallY(const CPowderGroup& group)
{
    float fLowest = 1e9f;
    for (const CBasicBall* pBall : group.m_Balls)
        fLowest = std::fmin(fLowest, pBall->m_vPos.y);
    return fLowest;
}

void RunFrames(CCollisionScene& world, int nFrames)
{
    for (int i = 0; i < nFrames; ++i)
        world.RunFrame();
}

TEST(SceneStepContacts, ADroppedDrobbleLandsOnALineAndRests)
{
    CCollisionScene world;
    world.AddFloor(700.0f, 1200.0f, kFloorY);
    CPowderGroup* pDrobble = world.AddDrobble(D3DXVECTOR2(950.0f, kFloorY + 80.0f));
    ASSERT_NE(pDrobble, nullptr);
    RunFrames(world, 3 * kFramesPerSecond);
    EXPECT_TRUE(pDrobble->m_bLineContact);
    EXPECT_LT(world.MaxBallSpeed(), 1.0f);
    // Its lowest balls rest on the line: line radius plus ball radius above it, less the small
    // penetration that carries the weight.
    const float fGap = LowestBallY(*pDrobble) - kFloorY;
    EXPECT_GT(fGap, 2.5f);
    EXPECT_LT(fGap, 3.5f);
    EXPECT_NEAR(950.0f, pDrobble->m_vCentre.x, 1.0f);
}

TEST(SceneStepContacts, TwoGroupsOfDifferentColoursPressEachOtherIntoThePressureMatrix)
{
    // A slippery V: both slide down to its bottom and stay pressed against each other there.
    CCollisionScene world;
    world.AddLine({D3DXVECTOR2(1100.0f, kFloorY + 100.0f), D3DXVECTOR2(950.0f, kFloorY),
                   D3DXVECTOR2(800.0f, kFloorY + 100.0f)},
                  CCollisionScene::kSlide);
    CPowderGroup* pLeft = world.AddDrobble(D3DXVECTOR2(900.0f, kFloorY + 60.0f));
    CPowderGroup* pRight = world.AddDrobble(D3DXVECTOR2(1000.0f, kFloorY + 60.0f));
    ASSERT_TRUE(pLeft && pRight);
    pLeft->SetColorIndex(0);
    pRight->SetColorIndex(1);
    RunFrames(world, 2 * kFramesPerSecond);

    const CGroupPressure& pressure = world.Scene().m_GroupPressure;
    ASSERT_EQ(2, pressure.GetGroupCount());
    const int a = pLeft->m_nSceneIndex;
    const int b = pRight->m_nSceneIndex;
    EXPECT_GT(pressure.Get(a, b), 0.0f);
    EXPECT_GT(pressure.Get(b, a), 0.0f);
    EXPECT_TRUE(pLeft->m_bGroupContact);
    EXPECT_TRUE(pRight->m_bGroupContact);
    // They push each other apart and neither passes through the other.
    EXPECT_LT(pLeft->m_vCentre.x, pRight->m_vCentre.x);
}

// The hash of the piles after kFrames game updates, stepped by the scene's update or by the
// benchmark's steps. (One scene exists at a time.)
constexpr int kPileBalls = 240;
constexpr int kPileFrames = 40;

std::uint64_t PileHash(bool bDrobbles, bool bSceneUpdate)
{
    CCollisionScene world;
    BuildPiles(world, kPileBalls, bDrobbles);
    if (bSceneUpdate)
        RunFrames(world, kPileFrames);
    else
        world.Run(kPileFrames * world.Scene().m_nSubsteps);
    return HashCrowdSnapshot(TakeCrowdSnapshot(world));
}

class SceneStepPiles : public ::testing::TestWithParam<bool>
{
};

TEST_P(SceneStepPiles, TheSceneAndTheBenchmarkPathGiveTheSameBits)
{
    EXPECT_EQ(PileHash(GetParam(), true), PileHash(GetParam(), false));
}

INSTANTIATE_TEST_SUITE_P(BarsAndDrobbles, SceneStepPiles, ::testing::Bool());

} // namespace
