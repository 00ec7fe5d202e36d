/*
 * Checks how ElementPointAt turns two weights into a point, a velocity and a mean radius over a
 * three-ball element. Each row of kWeightCases becomes one named test that builds the same balls,
 * passes its weights and compares the result.
 */
#include "powder/Bodies/BurstParticleMath.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"

#include <gtest/gtest.h>

namespace
{

struct TWeightCase
{
    // Used as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* pszName;
    float w1;
    float w2;
    D3DXVECTOR2 vPos;
    D3DXVECTOR2 vVel;
};

// Balls at (0, 0), (4, 0) and (0, 8), moving at (1, 0), (3, 0) and (1, 4).
const TWeightCase kWeightCases[] = {
    {"Ball0", 0.0f, 0.0f, {0.0f, 0.0f}, {1.0f, 0.0f}},
    {"Ball1", 1.0f, 0.0f, {4.0f, 0.0f}, {3.0f, 0.0f}},
    {"Ball2", 0.0f, 1.0f, {0.0f, 8.0f}, {1.0f, 4.0f}},
    {"FarEdgeMiddle", 0.5f, 0.5f, {2.0f, 4.0f}, {2.0f, 2.0f}},
    {"BeyondBall0", -0.5f, -0.5f, {-2.0f, -4.0f}, {0.0f, -2.0f}},
};

class ElementPointAtTest : public ::testing::TestWithParam<TWeightCase>
{
};

TEST_P(ElementPointAtTest, WeightsPlaceThePointAndItsVelocityAlike)
{
    CBasicBall a;
    CBasicBall b;
    CBasicBall c;
    a.m_vPos = {0.0f, 0.0f};
    b.m_vPos = {4.0f, 0.0f};
    c.m_vPos = {0.0f, 8.0f};
    a.m_vVel = {1.0f, 0.0f};
    b.m_vVel = {3.0f, 0.0f};
    c.m_vVel = {1.0f, 4.0f};
    // The mean is (2 + 4 + 9) / 3 = 5 whatever the weights are; a weighted radius would give 9 for
    // Ball2.
    a.m_fRadius = 2.0f;
    b.m_fRadius = 4.0f;
    c.m_fRadius = 9.0f;
    CBallAreaElement element;
    element.m_pBall0 = &a;
    element.m_pBall1 = &b;
    element.m_pBall2 = &c;

    // Ball 0 takes the remaining weight, 1 - w1 - w2. For BeyondBall0 that is 2, so the velocity
    // is 2 * (1, 0) - 0.5 * (3, 0) - 0.5 * (1, 4) = (0, -2).
    const TWeightCase& weights = GetParam();
    const TElementPoint point = ElementPointAt(element, weights.w1, weights.w2);

    EXPECT_FLOAT_EQ(weights.vPos.x, point.vPos.x);
    EXPECT_FLOAT_EQ(weights.vPos.y, point.vPos.y);
    EXPECT_FLOAT_EQ(weights.vVel.x, point.vVel.x);
    EXPECT_FLOAT_EQ(weights.vVel.y, point.vVel.y);
    EXPECT_FLOAT_EQ(5.0f, point.fMeanRadius);
}

INSTANTIATE_TEST_SUITE_P(Weights, ElementPointAtTest, ::testing::ValuesIn(kWeightCases),
                         [](const ::testing::TestParamInfo<TWeightCase>& weightCase)
                         { return weightCase.param.pszName; });

} // namespace
