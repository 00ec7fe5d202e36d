/*
 * Checks that a CGameScene claims the global scene and particle pointers when built and gives them
 * up when destroyed, and that a second scene is refused while one lives. Inner braces end a
 * scene's life in mid-test, so the state it leaves behind can be checked. The first test also pins
 * down values a new scene starts with.
 */
#include "powder/App/GameTimer.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace
{

TEST(SceneLifecycle, EmptySceneHasTheStartStateAndOwnsTheGlobals)
{
    // Any operation not built yet would throw here instead of stopping the run.
    testkit::AssertCatcher catcher;
    // A scene left over from an earlier test would make the constructor below assert, so the test
    // stops here.
    ASSERT_EQ(nullptr, gGlobalPointerToScene);
    {
        CGameScene scene;
        EXPECT_EQ(&scene, gGlobalPointerToScene);
        EXPECT_EQ(scene.m_pParticles, gGlobalParticleSystem);
        ASSERT_NE(nullptr, scene.m_pPhysics);
        EXPECT_EQ(&scene.m_PhysicsHost, scene.m_pPhysics->GetHost());
        EXPECT_EQ(GAME_MODE_FREESTYLE, scene.m_nGameMode);
        EXPECT_EQ(8, scene.m_nSubsteps);
        // The two lengths differ: 8 steps of 1/600 s cover 1/75 s, while the frame step is 1/60 s
        // split in 8, or 1/480 s.
        EXPECT_FLOAT_EQ(1.0f / 600.0f, scene.m_fStepTime);
        EXPECT_FLOAT_EQ((1.0f / 60.0f) / 8.0f, scene.m_fFrameStep);
        EXPECT_FLOAT_EQ(1.0f, scene.m_fLevelScale);
        EXPECT_EQ(-FLT_MAX, scene.m_fMenuSlowLevel);
        EXPECT_EQ(FLT_MAX, scene.m_fComboEndTime);
        EXPECT_EQ(FLT_MAX, scene.m_fSettleCountdown);
        EXPECT_FLOAT_EQ(-1.0f, scene.m_fTargetShowTime);
        EXPECT_FLOAT_EQ(0.75f, scene.m_fFlipDuration);
        EXPECT_EQ(1, scene.m_bClearTargets);
        EXPECT_FLOAT_EQ(1.0f, scene.m_matWorld._11);
        EXPECT_FLOAT_EQ(1.0f, scene.m_matWorld._44);
        EXPECT_FLOAT_EQ(0.0f, scene.m_matWorld._12);
        EXPECT_EQ(0xFFC81E00u, scene.m_Palette[0]);
        EXPECT_EQ(0xFFFFAA14u, scene.m_Palette[3]);
        EXPECT_EQ(0u, scene.m_Palette[4]);
        EXPECT_EQ(0u, scene.m_nControllers);
        // Construction leaves the pool uninitialised; Init must come before the first Allocate.
        EXPECT_FALSE(scene.m_PowderPool.IsInitialised());
        EXPECT_GE(scene.m_FreePowders.GetCapacity(), kScratchPowderReserve);
        EXPECT_EQ(0, scene.m_FreePowders.GetSize());
        EXPECT_EQ(static_cast<unsigned>(PARTICLE_TEXT), scene.m_TextEmitter.m_nType);
        EXPECT_EQ(static_cast<unsigned>(PARTICLE_CONFETTI), scene.m_PopEmitter.m_nType);
        EXPECT_FLOAT_EQ(100.0f, scene.m_PopEmitter.m_fPosSpread);
    }
    EXPECT_EQ(nullptr, gGlobalPointerToScene);
    EXPECT_EQ(nullptr, gGlobalParticleSystem);
}

TEST(SceneLifecycle, DestroyingTheSceneTakesTheBillboardManagerWithIt)
{
    {
        CGameScene scene;
        // Without this, the null check below would pass even if no manager had ever existed.
        ASSERT_NE(nullptr, GetBillboardManager());
    }
    EXPECT_EQ(nullptr, GetBillboardManagerIfExists());
    EXPECT_EQ(nullptr, GetActiveBillboardSprite());
}

TEST(SceneLifecycle, SecondSceneIsRefusedAndLeavesTheFirstInCharge)
{
    CGameScene first;
    EXPECT_RUNTIME_ASSERT(CGameScene second, "gGlobalPointerToScene == NULL");
    // The refused constructor must not have overwritten either global.
    EXPECT_EQ(&first, gGlobalPointerToScene);
    EXPECT_EQ(first.m_pParticles, gGlobalParticleSystem);
}

TEST(SceneLifecycle, NewSceneAfterTheLastOneIsAccepted)
{
    {
        CGameScene first;
    }
    // Accepted because the first scene's destructor cleared the global that the constructor
    // requires to be null.
    CGameScene second;
    EXPECT_EQ(&second, gGlobalPointerToScene);
}

} // namespace
