#include "powder/App/GameLevelData.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int kShapeRing7 = 0;

// The body of a group without its per-step game rules (launches, actions, talents), so the step's
// own forces and integration can be watched alone.
class RulelessGroup : public CPowderGroup
{
public:
    void UpdateMeasures() override {}
    void UpdateRules() override {}
    void AnalyseContacts() override {}
};

// Puts a built group's balls into a rule-less group for the scene's steps, and gives the built group
// back its place before the scene tears the level down.
class RulelessStand
{
public:
    RulelessStand(CGameScene& scene, int nIndex, CPowderBall& powder)
        : m_Scene(scene), m_nIndex(nIndex), m_Powder(powder), m_pBuilt(scene.m_Groups[nIndex])
    {
        for (int i = 0; i < m_pBuilt->m_Balls.GetSize(); ++i)
            m_Body.m_Balls.Add(m_pBuilt->m_Balls[i]);
        m_Scene.m_Groups[m_nIndex] = &m_Body;
        m_Powder.m_pGroup = &m_Body;
    }
    ~RulelessStand()
    {
        m_Scene.m_Groups[m_nIndex] = m_pBuilt;
        m_Powder.m_pGroup = m_pBuilt;
        m_Body.m_Balls.Resize(0);
    }
    RulelessStand(const RulelessStand&) = delete;
    RulelessStand& operator=(const RulelessStand&) = delete;

private:
    CGameScene& m_Scene;
    int m_nIndex;
    CPowderBall& m_Powder;
    CPowderGroup* m_pBuilt;
    RulelessGroup m_Body;
};

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A Drobble released in an empty level (no lines, so no contacts) at level speed 1: after one second
// of scene time every ball has fallen 1/2 g t^2 toward -y and the body has kept its shape.
TEST(SceneFreeFall, ADrobbleFallsHalfGTSquaredAndKeepsItsShape)
{
    CGameScene scene;
    CGameLevelData level;
    scene.m_pLevelData = &level;
    scene.m_bContactPasses = 0;
    ASSERT_EQ(1, scene.m_PowderPool.Init(4, 1));
    ASSERT_EQ(1, scene.m_GroupPool.Init(4, 1));
    CPowderBall* pDrobble = scene.m_PowderPool.Allocate(1);
    pDrobble->Reset();
    ASSERT_EQ(
        1, pDrobble->BuildShape(D3DXVECTOR2(960.0f, 800.0f), D3DXVECTOR2(), JELLY_DROBBLE, kShapeRing7, 0));
    ASSERT_EQ(1, scene.m_Groups.GetSize());
    const RulelessStand stand(scene, 0, *pDrobble);

    const CPowderPhysics& physics = *scene.m_pPhysics;
    ASSERT_GT(physics.m_Balls.GetSize(), 1);
    ASSERT_GT(physics.m_Springs.GetSize(), 1);
    std::vector<D3DXVECTOR2> start;
    for (const CBasicBall* pBall : physics.m_Balls)
        start.push_back(pBall->m_vPos);

    // 75 updates of 8 steps of 1/600 s.
    // Physics frames only: the game frame's loss bookkeeping would take the rule-less body away.
    while (scene.m_fSceneTime < 1.0f - 1e-4f)
    {
        scene.BeginPhysicsFrame();
        for (int i = 0; i < scene.m_nSubsteps; ++i)
            scene.StepPhysics(nullptr);
    }
    EXPECT_NEAR(1.0f, scene.m_fSceneTime, 1e-4f);
    EXPECT_EQ(600u, scene.m_dwStepCounter);

    const float fExpectedDrop = 0.5f * 980.0f * 1.0f * 1.0f;
    for (int i = 0; i < physics.m_Balls.GetSize(); ++i)
    {
        const D3DXVECTOR2 vMoved = physics.m_Balls[i]->m_vPos - start[static_cast<std::size_t>(i)];
        EXPECT_NEAR(-fExpectedDrop, vMoved.y, 0.01f * fExpectedDrop) << i;
        EXPECT_NEAR(0.0f, vMoved.x, 0.01f * fExpectedDrop) << i;
    }
    for (const CBallSpring* pSpring : physics.m_Springs)
    {
        const float fLength = Length(pSpring->m_pBall0->m_vPos - pSpring->m_pBall1->m_vPos);
        EXPECT_NEAR(pSpring->m_fRestLength, fLength, 0.01f * pSpring->m_fRestLength);
    }
    scene.m_pLevelData = nullptr;
}

} // namespace
