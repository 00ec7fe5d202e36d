#include "powder/Scene/GameScene.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/win32/AssertReport.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/DeleteAndClear.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scene/SceneRecordShelves.h"
#include "powder/Scoring/ScoreCombo.h"

CGameScene* gGlobalPointerToScene = nullptr;

namespace
{
// The text emitter draws the digit glyphs at their own scale.
void SetUpTextEmitter(CBaseEmitter& emitter)
{
    emitter = CBaseEmitter();
    emitter.m_fLife = 0.0f;
    emitter.m_nType = PARTICLE_TEXT;
    emitter.m_fSize = 1.0f;
}

// The pop emitter throws confetti from a 100-unit spot with a 100-unit velocity spread.
void SetUpPopEmitter(CBaseEmitter& emitter)
{
    emitter = CBaseEmitter();
    emitter.m_fLife = 1.5f;
    emitter.m_fLifeSpread = 1.0f;
    emitter.m_nType = PARTICLE_CONFETTI;
    emitter.m_fPosSpread = 100.0f;
    emitter.m_fVelSpread = 100.0f;
    emitter.m_fSize = 1.0f;
    emitter.m_fSizeSpread = 0.1f;
}
} // namespace

CGameScene::CGameScene()
{
    // Checked before anything is allocated, so a refused second scene leaves nothing behind.
    RUNTIME_ASSERT_AT(gGlobalPointerToScene == nullptr, "gGlobalPointerToScene == NULL", "Scene.cpp");
    D3DXMatrixIdentity(&m_matWorld);

    m_nGameMode = GAME_MODE_TRAINING;
    LoadColors();
    m_nGameMode = GAME_MODE_FREESTYLE;

    m_pParticles = new CParticleSystem();
    m_pParticles->InstallGameServices();
    gGlobalParticleSystem = m_pParticles;

    // A second scene (reported above) must not take the world away from the first one.
    if (!gGlobalPointerToScene)
    {
        gGlobalPointerToScene = this;
        gSceneFrameCounter = 0;
    }

    m_pPhysics = new CPowderPhysics();
    m_pPhysics->SetHost(&m_PhysicsHost);
    m_pPhysicsStep = new CPhysicsStep(*m_pPhysics, m_PhysicsHost, m_CollisionRules);
    m_nControllers = 0;

    SetUpTextEmitter(m_TextEmitter);
    SetUpPopEmitter(m_PopEmitter);

    m_FreePowders.Resize(kScratchPowderReserve);
    m_FreePowders.Resize(0);
}

CGameScene::~CGameScene()
{
    ReleaseLevel();
    DestroyBillboardManager();

    DeleteAndClear(m_pCutOutMesh);
    if (m_pParticles)
    {
        // The streamers go with their pieces.
        m_pParticles->ClearParticles(PARTICLE_CONFETTI);
        if (gGlobalParticleSystem == m_pParticles)
            gGlobalParticleSystem = nullptr;
        DeleteAndClear(m_pParticles);
    }
    m_pLevelCompleteSprite = nullptr;
    DeleteAndClear(m_pLiquidObject);
    DeleteAndClear(m_pClipOnObject);
    if (m_pBombGroups)
        ClearBombDetonationGroups(*m_pBombGroups);
    DeleteAndClear(m_pBombGroups);
    DeleteAndClear(m_pCamera);
    DeleteAndClear(m_pHeightTarget);
    DeleteAndClear(m_pShadowTarget);
    DeleteAndClear(m_pPaintTarget);
    ReleaseLevelTextures();

    m_pFrontLayer = nullptr;
    m_Layers.DeleteAll();
    m_LineObjects.DeleteAll();

    RemoveAllPowderGroups();

    for (CPlayerController*& pController : m_apControllers)
        DeleteAndClear(pController);
    m_nControllers = 0;
    DeleteAndClear(m_pPhysicsStep);
    DeleteAndClear(m_pPhysics);

    DeleteAndClear(m_pStuntTracker);
    DeleteAndClear(m_Checkpoint.pCombo);
    m_FinishedCombos.DeleteAll();

    // The records handed out are destroyed here; the particle system is gone, so their emitters are
    // only deleted. The pools' memory and the records never handed out wait for the next level.
    PowderRecordShelf().Keep(m_PowderPool);
    GroupRecordShelf().Keep(m_GroupPool);

    DeleteAndClear(m_pHUD);

    if (gGlobalPointerToScene == this)
        gGlobalPointerToScene = nullptr;
}

void CGameScene::SetEditMode(int bOn)
{
    m_bEditMode = bOn ? 1 : 0;
    if (!m_pEditorHook)
        return;
    if (m_bEditMode)
        m_pEditorHook->OnEnterEditMode();
    else
        m_pEditorHook->OnExitEditMode();
}

float CGameScene::GetStepTime() const
{
    if (m_bEditMode)
        return m_bSingleStep ? m_fStepTime : 0.0f;
    return static_cast<float>(m_nSubsteps) * m_fStepTime;
}

void CGameScene::ReleaseLevelTextures()
{
    CTextureHandle** const apHandles[] = {
        &m_pBombClipOnBank, &m_pDropHeightMap,    &m_pSemiHardBall,          &m_pBallTexture,
        &m_pStreaks,        &m_pJellySpriteAlpha, &m_pJellySpriteAlphaBombs, &m_pBWSpot,
        &m_pNormalMap,      &m_pSparkle,          &m_pShadowTexture};
    for (CTextureHandle** ppHandle : apHandles)
        ReleaseTextureHandle(ppHandle);
}
