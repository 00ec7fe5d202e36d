/*
 * Checks that ReleaseLevel takes a played scene back to an empty one that can hold the next level.
 * The fixture fills pools, lists, owned pointers, counters and particle slices by hand, and the
 * tests release the scene and look at what is left. Level content must go, while the scene object,
 * its pools, the physics world and the particle system stay. The last test fills a released scene
 * again and destroys it while full.
 */
#include "SceneFixture.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "powder/App/GameLevelData.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{

// Fills every list, pool and owned slot of the scene the way a played level leaves them.
class SceneReleaseTest : public SceneTest
{
protected:
    // Assigns the owned pointers without deleting what they held, so a second call on the same
    // scene is right only after ReleaseLevel.
    void FillWithAPlayedLevel()
    {
        scene->m_pGrid = new GridHolder(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120);
        // The scene and the physics now point at the same grid; after the release both pointers
        // have to be null, or one would refer to a deleted grid.
        scene->m_pPhysics->SetGrid(scene->m_pGrid);
        CPowderPhysics& physics = *scene->m_pPhysics;

        CPowderBall* pPowder = NewPowder();
        for (int i = 0; i < 3; ++i)
        {
            CBasicBall* pBall =
                physics.CreateBall(D3DXVECTOR2(100.0f + 10.0f * static_cast<float>(i), 100.0f), 2.5f, 1.0f);
            pBall->m_pPowder = pPowder;
            scene->AddBasicBall(pBall);
            pPowder->m_Balls.Add(pBall);
        }
        // The balls went straight into m_Balls, so the separate count has to be set to match.
        pPowder->m_dwNumBalls = 3;
        CBallSpring* pSpring =
            physics.CreateSpring(pPowder->m_Balls[0], pPowder->m_Balls[1], 10.0f, 1000.0f, 10.0f);
        // Creating takes a slot from the pool and adding puts the spring on the physics list.
        // These are two steps, and the release has to undo both; the area element below works the
        // same way.
        physics.AddSpring(pSpring);
        CBallAreaElement* pElement = physics.CreateAreaElement(pPowder->m_Balls[0], pPowder->m_Balls[1],
                                                               pPowder->m_Balls[2], 1000.0f, 0.0f);
        physics.AddAreaElement(pElement);
        scene->AddPowderBall(pPowder);
        // A loose body that never went through its group's release still owns its trail emitter.
        pPowder->m_pEmitter = new CBaseEmitter();
        // Both the powder ball and the particle system now point at this emitter, so the release
        // must not delete it through each of them.
        scene->m_pParticles->AddEmitter(pPowder->m_pEmitter);

        NewGroup(JELLY_DROBBLE);
        NewGroup(JELLY_COIN);
        scene->RebuildControllableGroups();
        // Taken out again at once, so that the release also meets a group that has already left
        // the scene.
        CPowderGroup* pRemoved = NewGroup(JELLY_BOMB);
        scene->RemovePowderGroup(pRemoved);
        // A second reference to a ball that came from the physics pool: the release has to empty
        // this list without deleting what it points at.
        scene->m_Balls.Add(pPowder->m_Balls[0]);

        auto* pLine = new CLineObject();
        const D3DXVECTOR2 points[] = {D3DXVECTOR2(0, 0), D3DXVECTOR2(500, 0)};
        pLine->SetPoints(points, 2, 1.0f);
        scene->AddLineObject(pLine);
        scene->m_Layers.Add(new CGraphicsLayer());
        scene->m_Layers.Add(new CGraphicsLayer());
        // Points at a layer that m_Layers already holds, as m_pCurrentRound does with m_Rounds
        // below. The release must clear such pointers but free the object only once.
        scene->m_pFrontLayer = scene->m_Layers[1];
        scene->m_Rounds.Add(new CGameRound());
        scene->m_pCurrentRound = scene->m_Rounds[0];
        scene->m_pStuntTracker = new CScoreCombo();
        scene->m_FinishedCombos.Add(new CScoreCombo());
        scene->m_pRecorder = new CEventRecorder(0, 0);
        scene->m_pBombGroups = new BombDetonationList();
        scene->m_pBombGroups->Add(new CBombDetonationGroup());
        scene->m_pPaintTarget = new CBaseRenderTarget();
        scene->m_pNormalMap = new CTextureHandle(String(), nullptr, CTextureHandle::kLoadNever);
        scene->m_apControllers[0] = new CPlayerController(0, -1);
        scene->m_nControllers = 1;

        // These values differ from those expected after the release, so a field that is not reset
        // shows up as a failure.
        scene->m_nScore = 12345;
        scene->m_nStuntsPerformed = 7;
        scene->m_anChainTiers[2] = 3;
        scene->m_dwStepCounter = 900;
        scene->m_bRecording = 1;
        scene->m_bSharedClip = 1;
        scene->m_fEventEndTime = 4.0f;
        scene->m_nSubsteps = 3;
        scene->m_fStepTime = 0.5f;

        // Moves the end of the live range without emitting anything, which is enough for a slice
        // to report five live particles.
        for (int nType = 0; nType < PARTICLE_TYPE_COUNT; ++nType)
            scene->m_pParticles->GetSlice(nType).m_nLiveEnd += 5;
    }
};

TEST_F(SceneReleaseTest, ReleaseLeavesThePoolsAndListsEmpty)
{
    FillWithAPlayedLevel();
    // Made after the filling, so it is in place for the release and not for the set-up.
    testkit::AssertCatcher catcher;
    scene->ReleaseLevel();

    EXPECT_EQ(0, scene->m_PowderPool.GetUsedCount());
    EXPECT_EQ(0, scene->m_GroupPool.GetUsedCount());
    EXPECT_TRUE(scene->m_PowderPool.IsInitialised()) << "the pools are kept for the next level";
    EXPECT_TRUE(scene->m_Powders.IsEmpty());
    EXPECT_TRUE(scene->m_Groups.IsEmpty());
    EXPECT_TRUE(scene->m_ControllableGroups.IsEmpty());
    EXPECT_TRUE(scene->m_RemovedGroups.IsEmpty());
    EXPECT_TRUE(scene->m_Balls.IsEmpty());
    EXPECT_TRUE(scene->m_LineObjects.IsEmpty());
    EXPECT_TRUE(scene->m_Layers.IsEmpty());
    EXPECT_TRUE(scene->m_Rounds.IsEmpty());
    EXPECT_TRUE(scene->m_FinishedCombos.IsEmpty());

    const CPowderPhysics& physics = *scene->m_pPhysics;
    EXPECT_EQ(0, physics.m_BallPool.GetUsedCount());
    EXPECT_EQ(0, physics.m_SpringPool.GetUsedCount());
    EXPECT_EQ(0, physics.m_ElementPool.GetUsedCount());
    // Balls are tracked in several containers besides their pool, and each must be emptied: a
    // pointer left in one would refer to a slot already given back.
    EXPECT_TRUE(physics.m_Balls.IsEmpty());
    EXPECT_TRUE(physics.m_Balls2.IsEmpty());
    EXPECT_EQ(0, physics.m_BallList.GetCount());
    EXPECT_TRUE(physics.m_Springs.IsEmpty());
    EXPECT_TRUE(physics.m_Elements.IsEmpty());
    EXPECT_EQ(nullptr, physics.GetGrid());

    EXPECT_TRUE(scene->m_pParticles->m_Emitters.IsEmpty());
    EXPECT_EQ(nullptr, scene->m_pCurrentRound);
    EXPECT_EQ(nullptr, scene->m_pFrontLayer);
    EXPECT_EQ(nullptr, scene->m_pGrid);
    EXPECT_EQ(nullptr, scene->m_pStuntTracker);
    EXPECT_EQ(nullptr, scene->m_pRecorder);
    EXPECT_EQ(nullptr, scene->m_pBombGroups);
    EXPECT_EQ(nullptr, scene->m_pPaintTarget);
    EXPECT_EQ(nullptr, scene->m_pNormalMap);
    EXPECT_EQ(nullptr, scene->m_apControllers[0]);
    EXPECT_EQ(0u, scene->m_nControllers);
    // The world itself and the particle system stay for the next level.
    EXPECT_NE(nullptr, scene->m_pPhysics);
    EXPECT_NE(nullptr, scene->m_pParticles);
}

TEST_F(SceneReleaseTest, ReleaseDeletesTheCameraAndTheSpriteList)
{
    // The camera and the sprite list hear of every group that leaves; they are tested without groups.
    scene->m_pSprites = new CTempSpriteList();
    scene->m_pCamera = new CFloatingCamera();
    scene->ReleaseLevel();
    EXPECT_EQ(nullptr, scene->m_pSprites);
    EXPECT_EQ(nullptr, scene->m_pCamera);
}

TEST_F(SceneReleaseTest, ReleaseResetsCountersClipFlagsAndClocks)
{
    FillWithAPlayedLevel();
    scene->ReleaseLevel();
    EXPECT_EQ(0, scene->m_nScore);
    EXPECT_EQ(0, scene->m_nStuntsPerformed);
    EXPECT_EQ(0, scene->m_anChainTiers[2]);
    EXPECT_EQ(0u, scene->m_dwStepCounter);
    EXPECT_EQ(0, scene->m_bRecording);
    EXPECT_EQ(0, scene->m_bSharedClip);
    // The largest float stands for no end time, as a finite scene time never passes it.
    EXPECT_EQ(FLT_MAX, scene->m_fEventEndTime);
    EXPECT_EQ(-FLT_MAX, scene->m_fSlowValue);
    EXPECT_EQ(8, scene->m_nSubsteps);
    // The step used when no level data is set; the next test covers a step that follows the
    // level's speed.
    EXPECT_FLOAT_EQ(0.0015f, scene->m_fStepTime);
    // One frame at 60 per second split into the 8 substeps, about 0.00208 seconds.
    EXPECT_FLOAT_EQ((1.0f / 60.0f) / 8.0f, scene->m_fFrameStep);
    // Releasing a level keeps the scene registered; the pointer is cleared when the scene is
    // destroyed, as the last test checks.
    EXPECT_EQ(scene.get(), gGlobalPointerToScene);
}

TEST_F(SceneReleaseTest, ReleaseTakesTheStepFromTheLevelSpeed)
{
    CGameLevelData level;
    level.m_fSpeed = 2.0f;
    scene->m_pLevelData = &level;
    scene->ReleaseLevel();
    EXPECT_FLOAT_EQ(2.0f / 600.0f, scene->m_fStepTime);
    // The level data is a local and the scene outlives it, so the pointer must be cleared before
    // the test returns.
    scene->m_pLevelData = nullptr;
}

TEST_F(SceneReleaseTest, ReleaseEmptiesTheParticleSlicesExceptAnOpenConfettiWindow)
{
    FillWithAPlayedLevel();
    CParticleSystem& particles = *scene->m_pParticles;
    // An open window protects the slice: its five particles survive, while the slices in the loop
    // below drop from five to zero.
    particles.GetSlice(PARTICLE_CONFETTI).m_bWindowOpen = 1;
    scene->ReleaseLevel();
    for (int nType : {PARTICLE_LIQUID, PARTICLE_JELLY, PARTICLE_SCORE, PARTICLE_TEXT, PARTICLE_GLOW,
                      PARTICLE_BOMB, PARTICLE_SPARKLE})
        EXPECT_EQ(0u, particles.GetSlice(nType).LiveCount()) << "slice " << nType;
    EXPECT_EQ(5u, particles.GetSlice(PARTICLE_CONFETTI).LiveCount());
    // The clip-on slices are rebuilt by their bombs every step and are not touched here.
    EXPECT_EQ(5u, particles.GetSlice(PARTICLE_BOMB_LED).LiveCount());
}

TEST_F(SceneReleaseTest, ReleasedSceneTakesANewLevelAndIsDestroyedCleanly)
{
    FillWithAPlayedLevel();
    scene->ReleaseLevel();
    FillWithAPlayedLevel();
    testkit::AssertCatcher catcher;
    // Destroyed while full, without a ReleaseLevel first, so the destructor has to give up the
    // level's content by itself.
    scene.reset();
    EXPECT_EQ(nullptr, gGlobalPointerToScene);
}

} // namespace
