// Turning a fresh scene into a playable event: modes, pools, textures and targets, the physics setup,
// players and camera, the level's layers and render objects, the play area and grid, lines, rounds,
// clocks, the level record and the overlays.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Bodies/PowderRecordRenewal.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/NotDrawnYet.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/ScenePriming.h"
#include "powder/Scene/SceneRecordShelves.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyList.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"

#include <cfloat>

namespace
{
constexpr int kLevelPoolRecords = 5000;
constexpr int kTimersResetAtLoad[] = {68, 4, 46, 67};
constexpr int kTimerLevelRunning = 31;
constexpr float kGridMargin = 50.0f;
constexpr int kGridCellsAcross = 200;
constexpr int kGridCellsDown = 120;
constexpr float kPlayerPick = 0.5f;

// The hint flag each level of the first theme gives again, and those every level does.
struct TLevelHint
{
    int nLevel;
    int nFlag;
};
constexpr TLevelHint kLevelHints[] = {{0, 12}, {1, 17},  {2, 15},  {3, 19}, {5, 18},
                                      {7, 14}, {10, 20}, {12, 16}, {14, 23}};
constexpr int kHintsOfEveryLevel[] = {19, 14, 23};

// One sprite that lives as long as the level, at the origin: the list is never empty while a level
// plays. It shows nothing (fully transparent, no glow).
void MakePermanentSprite()
{
    CTextureHandle* pTexture =
        gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kSharedBlackTexture] : nullptr;
    auto* pSprite = new CTempSprite(pTexture, D3DXVECTOR3(0.0f, 0.0f, 0.0f), FLT_MAX, 1.0f, 0.0f, 0.0f);
    pSprite->m_Colour = TColorARGB(0x00FFFFFFu);
}
} // namespace

int CGameScene::LoadLevel()
{
    CGameManager* pManager = gGlobalGameManager;
    m_pLevelData = pManager ? pManager->GetCurrentLevelData() : nullptr;

    // Combo, modes and trophies.
    m_bControllerHold = 0;
    m_nLeftoverCount = 0;
    CreateBillboardManager();
    for (int nTimer : kTimersResetAtLoad)
        gGameTimers[nTimer].Reset();
    m_fFirstControlTime = FLT_MAX;
    m_fAirStrikeResult = FLT_MAX;
    m_nGameMode = GameModeOf(m_pLevelData ? m_pLevelData->m_nTargetType : 0);
    m_nCounterA = 0;
    if (pManager && pManager->m_pTrophyList)
        pManager->m_pTrophyList->CreateLevelTrophies();
    delete m_pStuntTracker;
    m_pStuntTracker = new CScoreCombo();
    if (!m_pBombGroups)
        m_pBombGroups = new BombDetonationList();
    m_bEditorPlaying = 0;
    m_fEventEndTime = FLT_MAX;
    m_bRoundEndAcknowledged = 0;
    for (int& bCue : m_abCountdownCues)
        bCue = 0;
    m_fRoundFailTime = FLT_MAX;

    // Pools.
    m_fLevelScale = m_pLevelData ? m_pLevelData->m_fScale : 1.0f;
    if (!m_PowderPool.IsInitialised())
        PowderRecordShelf().InitPool(m_PowderPool, kLevelPoolRecords, RenewPowderRecordsNeverHandedOut);
    if (!m_GroupPool.IsInitialised())
        GroupRecordShelf().InitPool(m_GroupPool, kLevelPoolRecords);
    m_MapName = m_pLevelData ? m_pLevelData->m_strMapName : String();
    // Loading the same map again takes the textures the last load made; another map's go first.
    CKeptFileTextures* pKept = GetGraphicsDevice() ? &GetGraphicsDevice()->KeptFileTextures() : nullptr;
    if (pKept)
        pKept->BeginLevel(m_MapName);

    // Textures, targets, the physics setup, players and camera.
    LoadSharedLevelTextures();
    CreateLevelRenderTargets();
    LoadGameSetup();
    CreatePlayerControllers();
    if (!m_pCamera)
        m_pCamera = new CFloatingCamera();
    if (pManager)
    {
        pManager->m_fPulse = 0.0f;
        // The camera raises the blur in its shots and lets it fall back; a new level starts sharp.
        pManager->m_fBlurAmount = 0.0f;
    }

    // Layers and render objects.
    CGraphicsLayer* pMain = CreateMainLayer();
    CGraphicsLayer* pBack = CreateBackLayer();
    m_Layers.Add(pBack);
    if (pMain)
        m_Layers.Add(pMain);
    // Without a front texture the level has no main layer; layer [1] may then be a line's visual.
    m_bNoMainLayer = pMain ? 0 : 1;
    CreateDepthObject();
    CreateLiquidObject();
    CreateClipOnObject();

    // Boards, sprites, the play area and the grid.
    if (!m_pScoreBoard)
        m_pScoreBoard = new CScoreBoard();
    if (!m_pSprites)
        m_pSprites = new CTempSpriteList();
    MakePermanentSprite();
    SetPlayAreaFromMainLayer();
    delete m_pGrid;
    m_pGrid = new GridHolder(m_fLeft - kGridMargin, m_fBottom - kGridMargin, m_fRight + kGridMargin,
                             m_fTop + kGridMargin, kGridCellsAcross, kGridCellsDown);
    m_pPhysics->SetGrid(m_pGrid);

    // Lines, rounds and targets.
    LoadSceneFromXML();
    JoinTouchingLines();

    // Clocks.
    ResetLevelClocks();

    WriteLevelRecord();

    // Finishing.
    m_bEditorPlaying = 0;
    UpdateCamera();
    CountRoundCreatures();
    m_bTrainingHintPending = 0;
    if (m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && m_pLevelData)
        m_fAirStrikeTimeLimit = static_cast<float>(static_cast<unsigned>(m_pLevelData->m_nASTimeLimit));
    LoadColors();
    // No stage makes LED screens in play; tools and the background editor fill the slot afterwards.
    delete m_pBackScreens;
    m_pBackScreens = nullptr;
    StartFirstAttemptClip();
    if (pManager && !IsSharedClipPlayback())
        pManager->NextAttemptSerial();
    ClearLevelHintFlags();
    if (!m_pHUD)
        m_pHUD = new CGameHUD();
    CConfettiCannonManager::GetInstance().ResetAll();
    if (!m_pLevelIntro)
        m_pLevelIntro = new CLevelIntro();
    m_pLevelIntro->Start();
    m_nPops = 0;
    m_nPops2 = 0;
    m_nStuntsPerformed = 0;
    m_nScore = 0;
    for (int& nTier : m_anChainTiers)
        nTier = 0;
    m_Checkpoint = TSceneCheckpoint{};
    gGameTimers[kTimerLevelRunning].Start(0.0f, 1);
    m_bClearTargets = 1;
    PrimeShaderVariants(*this);
    if (pKept)
        pKept->EndLevel();
    return 1;
}

// The attempt a load begins is recorded, unless the front end cued a whole-level clip to watch (the
// request is served here: the first round's start then goes on playing it) or the first round offers
// its how-to clip to a player who has not completed the event yet.
void CGameScene::StartFirstAttemptClip()
{
    m_bClipsAllowed = IsCurrentEventCompleted() ? 0 : 1;
    if (m_bPlaybackRequest)
    {
        m_bPlaybackRequest = 0;
        StartFullPlayback();
    }
    else if (FirstRoundHasHowToClip() && m_bClipsAllowed)
        OfferHowToClip();
    else
        StartFullRecording();
}

// The hints a first visit to a level of the first theme gives again: each level's own, and three that
// every level gives again.
void CGameScene::ClearLevelHintFlags()
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager || pManager->m_nCurrentTheme != 0 || IsCurrentEventCompleted())
        return;
    for (const TLevelHint& hint : kLevelHints)
    {
        if (hint.nLevel == pManager->m_nCurrentEvent)
            pManager->m_abHintFlags[hint.nFlag] = 0;
    }
    for (int nFlag : kHintsOfEveryLevel)
        pManager->m_abHintFlags[nFlag] = 0;
}

void CGameScene::CreatePlayerControllers()
{
    int nPlayers = m_pLevelData ? m_pLevelData->m_nNumPlayers : 1;
    // The scene has room for four; fewer than one is one.
    nPlayers = nPlayers < 1 ? 1 : (nPlayers > kMaxPlayerControllers ? kMaxPlayerControllers : nPlayers);
    for (CPlayerController*& pController : m_apControllers)
    {
        delete pController;
        pController = nullptr;
    }
    m_nControllers = static_cast<std::uint32_t>(nPlayers);
    for (int i = 0; i < nPlayers; ++i)
        m_apControllers[i] = new CPlayerController(i, -1);
    // A controller starts active; with two players the draw decides which one begins. Whose turn it is
    // steers the round, so the draw is a counted one.
    if (nPlayers > 1)
    {
        const bool bSecondBegins = DCR_GetCountedRandomUnit() < kPlayerPick;
        m_apControllers[0]->SetActive(bSecondBegins ? 0 : 1);
        m_apControllers[1]->SetActive(bSecondBegins ? 1 : 0);
    }
}

void CGameScene::SetPlayAreaFromMainLayer()
{
    // Without a main layer the play area stays the setup's; the level is still playable headless.
    const CGraphicsLayer* pMain = GetMainLayer();
    if (!pMain)
        return;
    const D3DXVECTOR3& c = pMain->GetCenter();
    const D3DXVECTOR3& h = pMain->GetHalfSize();
    m_fLeft = c.x - h.x;
    m_fRight = c.x + h.x;
    // Level units are y-up: the bottom edge is the one with the smaller y.
    m_fBottom = c.y - h.y;
    m_fTop = c.y + h.y;
}

void CGameScene::LoadSceneFromXML()
{
    LoadLines();
    LoadLevelTargets();
}

void CGameScene::ResetLevelClocks()
{
    m_fCountdown = 0.0f;
    gSceneFrameCounter = 0;
    m_fSceneTime = 0.0f;
    m_fRealTime = 0.0f;
    m_fFrameTime = 0.0f;
    m_nFrameCount = 0;
    m_fStepTime = m_pLevelData ? m_pLevelData->m_fSpeed * kBaseStepTime : kStepTimeWithoutLevel;
    m_fFrameStep = kGameFrameTime / static_cast<float>(m_nSubsteps);
}
