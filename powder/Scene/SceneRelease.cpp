#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/DeleteAndClear.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyList.h"

#include <cfloat>

namespace
{
// Gives every handed-out run back; the records themselves are left as they are.
template <typename T> void FreeAllRecords(CBlockPool<T>& pool)
{
    while (const auto* pRun = pool.GetUsedRuns())
        pool.Free(pool.GetData() + pool.RunStart(pRun), pRun->nLength);
}

// Visits every record a pool has handed out, in pool order.
template <typename T, typename F> void ForEachUsedRecord(CBlockPool<T>& pool, F visit)
{
    for (const auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
    {
        T* pFirst = pool.GetData() + pool.RunStart(pRun);
        for (int i = 0; i < pRun->nLength; ++i)
            visit(pFirst[i]);
    }
}

// Particle slices emptied when a level goes, in this order (the confetti slice waits for its job).
constexpr int kSlicesClearedOnRelease[] = {PARTICLE_LIQUID, PARTICLE_JELLY,    PARTICLE_BOMB,
                                           PARTICLE_SCORE,  PARTICLE_CONFETTI, PARTICLE_TEXT,
                                           PARTICLE_GLOW,   PARTICLE_SPARKLE};
} // namespace

void CGameScene::ReleaseLevel()
{
    DeleteAndClear(m_pLevelIntro);
    m_fEventEndTime = FLT_MAX;
    m_fRoundFailTime = FLT_MAX;
    m_bRoundEndAcknowledged = 0;
    m_bEditorPlaying = 0;
    m_dwStepCounter = 0;
    m_dwClipBase = 0;
    m_nLeftoverCount = 0;
    m_vComboDisplayPos = D3DXVECTOR2(0.0f, 0.0f);
    m_nPops = 0;
    m_nStuntsPerformed = 0;
    for (int& nTier : m_anChainTiers)
        nTier = 0;
    m_nPops2 = 0;
    m_nScore = 0;
    for (int& nCounter : m_anAttemptCounters)
        nCounter = 0;
    m_bFirstCombo = 0;
    m_nBonusDrobbles = 0;
    m_nCollectedPickups = 0;
    m_nCollectedPickups2 = 0;
    m_fSlowValue = -FLT_MAX;

    m_pCurrentRound = nullptr;
    m_Rounds.DeleteAll();

    if (gGlobalGameManager && gGlobalGameManager->m_pTrophyList)
        gGlobalGameManager->m_pTrophyList->DeleteAll();

    DeleteAndClear(m_pBackScreens);
    DeleteAndClear(m_pScoreBoard);
    DeleteAndClear(m_pDepthObject);

    m_pFrontLayer = nullptr;
    // The mesh is cut from this level's picture: the next level makes its own or draws its plain layer.
    DeleteAndClear(m_pCutOutMesh);
    m_Layers.DeleteAll();
    m_LineObjects.DeleteAll();

    RemoveAllPowderGroups();

    DeleteAndClear(m_pStuntTracker);
    m_FinishedCombos.DeleteAll();

    if (m_pBombGroups)
        ClearBombDetonationGroups(*m_pBombGroups);
    DeleteAndClear(m_pBombGroups);
    DeleteAndClear(m_pCamera);

    for (CPlayerController*& pController : m_apControllers)
        DeleteAndClear(pController);
    m_nControllers = 0;

    if (m_pPhysics)
        m_pPhysics->SetGrid(nullptr);
    DeleteAndClear(m_pGrid);

    DeleteAndClear(m_pLiquidObject);
    DeleteAndClear(m_pClipOnObject);
    DeleteAndClear(m_pHeightTarget);
    DeleteAndClear(m_pShadowTarget);
    DeleteAndClear(m_pPaintTarget);
    m_pLevelCompleteSprite = nullptr;
    ReleaseLevelTextures();

    DeleteAndClear(m_pScoreBoard);
    DeleteAndClear(m_pSprites);
    DeleteAndClear(m_pRecorder);

    m_nSubsteps = kDefaultSubsteps;
    m_fStepTime = m_pLevelData ? m_pLevelData->m_fSpeed * kBaseStepTime : kStepTimeWithoutLevel;
    m_fFrameStep = kGameFrameTime / static_cast<float>(m_nSubsteps);

    // The teardown routines of the records reach the scene through the global.
    gGlobalPointerToScene = this;
    ReturnAllRecords();

    if (m_pParticles)
    {
        for (int nType : kSlicesClearedOnRelease)
            m_pParticles->ClearParticles(nType);
    }

    m_bRecording = 0;
    m_bPlaying = 0;
    m_bSharedClip = 0;
    m_bRoundClipPending = 0;
    FlushRemovedGroups();
    // The level's pictures and targets leave the device now, before the next level loads its own
    // (one a frame, they would stay for as many frames as there are of them).
    ReleaseEveryGraphicsOrphan();
}

void CGameScene::ReturnAllRecords()
{
    // A body still in use here was never released: its trail emitter and LED go now rather than
    // being forgotten by the next Reset of the record.
    ForEachUsedRecord(m_PowderPool, [](CPowderBall& powder) { powder.ReleaseEffects(); });
    FreeAllRecords(m_PowderPool);
    FreeAllRecords(m_GroupPool);
    m_Powders.Resize(0);
    m_FreePowders.Resize(0);
    m_Groups.Resize(0);
    m_ControllableGroups.Resize(0);
    m_RemovedGroups.Resize(0);
    m_GroupPressure.Clear();
    for (DynArray<CPowderBall*>& workList : m_PowderWorkLists)
        workList.Resize(0);
    m_Balls.Resize(0);

    if (!m_pPhysics)
        return;
    CPowderPhysics& physics = *m_pPhysics;
    for (TListNode<CBasicBall*>* pNode = physics.m_BallList.GetHead(); pNode; pNode = pNode->pNext)
        pNode->value->m_pListNode = nullptr;
    physics.m_BallList.RemoveAll();
    physics.m_Balls.Resize(0);
    physics.m_Balls2.Resize(0);
    physics.ClearSolverLists();
    FreeAllRecords(physics.m_BallPool);
    FreeAllRecords(physics.m_SpringPool);
    FreeAllRecords(physics.m_ElementPool);
}
