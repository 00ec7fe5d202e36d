// The event's end and the checkpoint that a passed round leaves for the next one.
#include "coreengine/math/Random.h"
#include "powder/App/CrowdSoundManager.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Trophies/TrophyList.h"

#include <cfloat>

namespace
{
constexpr int kTrainingStarSegment = 3;
constexpr float kLevelCompleteDepth = 150.0f;
constexpr float kLevelCompleteSize = 0.405f;
constexpr float kLevelCompleteFade = 0.4f;
constexpr int kLevelCompleteSpriteKind = 3;
constexpr int kEmptyStuntIcon = 16;
// The crowd's applause and the jingle of the event end: a new best, better than before, or neither.
constexpr int kSoundEndPlain = 42;
constexpr int kSoundEndBetter = 43;
constexpr int kSoundEndNewBest = 44;

CTrophyList* Trophies()
{
    return gGlobalGameManager ? gGlobalGameManager->m_pTrophyList : nullptr;
}

ICrowdSoundManager* Crowd()
{
    return gGlobalGameManager ? gGlobalGameManager->m_pCrowd : nullptr;
}

TStarEvaluation EvaluateStars()
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    return pServices ? pServices->EvaluateLevelStars() : TStarEvaluation();
}

// The crowd's excitement and the jingle of the end; training plays the plain jingle to a quiet crowd.
void CelebrateEnd(const CGameScene& scene, const TStarEvaluation& stars)
{
    const bool bTraining = !GetGameModeRules(scene.m_nGameMode).bCrowdReactionAtEnd;
    int nSound = kSoundEndPlain;
    float fExcitement = 0.0f;
    const float r = DCR_GetRandomUnit();
    if (stars.bNewBest)
    {
        nSound = kSoundEndNewBest;
        fExcitement = (r + 1.0f) * 7000.0f;
    }
    else if (stars.bBetter)
    {
        nSound = kSoundEndBetter;
        fExcitement = r * 3000.0f + 2500.0f;
    }
    else
    {
        fExcitement = r * 1000.0f + 1500.0f;
    }
    if (bTraining)
    {
        PlaySceneSound(kSoundEndPlain, 1.0f, 1.0f);
        return;
    }
    if (ICrowdSoundManager* pCrowd = Crowd())
        pCrowd->AddScore(fExcitement);
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

// Where the camera looks; the camera centres on the play area when it has nothing to follow.
D3DXVECTOR2 ViewCentre(const CGameScene& scene)
{
    return D3DXVECTOR2((scene.m_fLeft + scene.m_fRight) * 0.5f, (scene.m_fBottom + scene.m_fTop) * 0.5f);
}

CTempSprite* ShowStarVideo(const CGameScene& scene, const TStarEvaluation& stars)
{
    IRoundFlowServices* pServices = GetRoundFlowServices();
    if (!pServices)
        return nullptr;
    TRoundFlowSprite sprite;
    sprite.eClip = ROUND_FLOW_CLIP_LEVEL_COMPLETE;
    sprite.nSegment =
        GetGameModeRules(scene.m_nGameMode).bCrowdReactionAtEnd ? stars.nStars - 1 : kTrainingStarSegment;
    const D3DXVECTOR2 vCentre = ViewCentre(scene);
    sprite.vPos = D3DXVECTOR3(vCentre.x, vCentre.y, kLevelCompleteDepth);
    sprite.fLife = FLT_MAX;
    sprite.fSize = kLevelCompleteSize;
    sprite.fFade = kLevelCompleteFade;
    sprite.nKind = kLevelCompleteSpriteKind;
    return pServices->ShowClipSprite(sprite);
}
} // namespace

void CGameScene::EndRound()
{
    if (m_fEventEndTime < FLT_MAX)
    {
        m_fRoundFailTime = FLT_MAX;
        return;
    }
    // Paying the leftovers retires combos of their own; the first-combo mark is the attempt's.
    const int bFirstCombo = m_bFirstCombo;
    AwardLeftoverGroups(true);
    if (m_pStuntTracker)
        m_pStuntTracker->Retire();
    m_bFirstCombo = bFirstCombo;

    m_fEventEndTime = m_fRealTime;
    m_fRoundFailTime = FLT_MAX;
    if (CTrophyList* pTrophies = Trophies())
        pTrophies->OnRoundEndAll();

    const TStarEvaluation stars = EvaluateStars();
    m_pLevelCompleteSprite = ShowStarVideo(*this, stars);
    CelebrateEnd(*this, stars);
}

void CGameScene::SaveCheckpoint()
{
    m_Checkpoint.anChainTiers[0] = m_anChainTiers[0];
    m_Checkpoint.anChainTiers[1] = m_anChainTiers[1];
    m_Checkpoint.anChainTiers[2] = m_anChainTiers[2];
    m_Checkpoint.anChainTiers[3] = m_anChainTiers[3];
    m_Checkpoint.nPops2 = m_nPops2;
    m_Checkpoint.nScore = m_nScore;
    m_Checkpoint.nStuntsPerformed = m_nStuntsPerformed;
    m_Checkpoint.nFinishedCombos = m_FinishedCombos.GetSize();
    m_Checkpoint.nCounterA = m_nCounterA;

    delete m_Checkpoint.pCombo;
    m_Checkpoint.pCombo = nullptr;
    if (m_pStuntTracker)
    {
        m_Checkpoint.pCombo = new CScoreCombo();
        m_Checkpoint.pCombo->CopyStateFrom(*m_pStuntTracker);
    }
    if (CTrophyList* pTrophies = Trophies())
        pTrophies->SaveCheckpointAll();
}

void CGameScene::RestoreCheckpoint()
{
    for (int i = 0; i < 4; ++i)
        m_anChainTiers[i] = m_Checkpoint.anChainTiers[i];
    m_nPops2 = m_Checkpoint.nPops2;
    m_nScore = m_Checkpoint.nScore;
    m_nStuntsPerformed = m_Checkpoint.nStuntsPerformed;
    m_nCounterA = m_Checkpoint.nCounterA;

    // The combos finished since the checkpoint belong to the attempt being taken back.
    const int nKept = m_Checkpoint.nFinishedCombos;
    for (int i = m_FinishedCombos.GetSize() - 1; i >= nKept && i >= 0; --i)
        delete m_FinishedCombos[i];
    if (m_FinishedCombos.GetSize() > nKept)
        m_FinishedCombos.Resize(nKept > 0 ? nKept : 0);

    if (m_Checkpoint.pCombo)
    {
        if (GetGameModeRules(m_nGameMode).bCheckpointFinishesCombo)
        {
            // The combo before the failed round counts once, as a finished combo.
            m_FinishedCombos.Add(m_Checkpoint.pCombo);
            m_Checkpoint.pCombo = nullptr;
            m_Checkpoint.nFinishedCombos = m_FinishedCombos.GetSize();
        }
        else
        {
            if (!m_pStuntTracker)
                m_pStuntTracker = new CScoreCombo();
            m_pStuntTracker->CopyStateFrom(*m_Checkpoint.pCombo);
        }
    }
    if (m_pHUD && gGlobalGameManager)
        m_pHUD->ShowStuntIcon(gGlobalGameManager->GetStuntIcon(kEmptyStuntIcon));
    if (CTrophyList* pTrophies = Trophies())
        pTrophies->RestoreCheckpointAll();
}
