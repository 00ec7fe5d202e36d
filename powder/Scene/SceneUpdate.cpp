/*
 * Runs the scene's fixed-step update. Update goes from clip housekeeping, clocks and round logic
 * through merging and the ball list to the physics substeps, and UpdateAfterPhysics then lets
 * contacts, powders, faces, controllers, statistics and presentation read the result.
 * NoteUpdateStep reports the steps in the order of ESceneUpdateStep, so moving a call means moving
 * its report and the enum entry too. UpdatePhysicsFrame, BeginGameFrame, EndGameFrame and
 * BeginPhysicsFrame offer shorter sequences built from the same parts.
 */
#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "powder/App/GameTimer.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/ConfettiCannon.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/PhysicsUpdateHold.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"
#include "powder/Scene/RoundFlowServices.h"
#include "powder/Scene/RoundRestart.h"
#include "powder/Scoring/ScoreBoard.h"
#include "powder/Scoring/ScoreCombo.h"

#include <cstddef>

namespace
{
constexpr std::uint32_t kSnapshotEvent = 31;
// A group the editor settles by itself takes this many steps in one update.
constexpr int kEditorSettleSteps = 10;
constexpr int kSlicesRefilledBeforePhysics[] = {PARTICLE_JELLY, PARTICLE_BOMB, PARTICLE_SPARKLE,
                                                PARTICLE_BOMB_LED, PARTICLE_BOMB_THORNS};
constexpr int kSlicesRefilledAfterPhysics[] = {PARTICLE_JELLY, PARTICLE_BOMB, PARTICLE_SPARKLE};
constexpr int kTimersUpdatedEachFrame[] = {31, 30, 29, 28};
constexpr float kFullFaceTint = 1.0f;

// Slices refilled every update are emptied unless their removal window is open.
template <std::size_t N> void ClearSlices(CParticleSystem* pParticles, const int (&anTypes)[N])
{
    if (!pParticles)
        return;
    for (int nType : anTypes)
        pParticles->ClearParticles(nType);
}
} // namespace

void CGameScene::Update()
{
    RestoreFloatingPointMode();
    UpdateClipHousekeeping();
    AdvanceClock();
    UpdateFlip();
    NoteUpdateStep(ESceneUpdateStep::Clocks);
    if (m_pLevelIntro)
        m_pLevelIntro->Update();
    NoteUpdateStep(ESceneUpdateStep::LevelIntro);
    NoteFirstControl();
    NoteUpdateStep(ESceneUpdateStep::FirstControl);
    UpdateRoundLogic();
    NoteUpdateStep(ESceneUpdateStep::RoundLogic);
    UpdateTrophies();
    NoteUpdateStep(ESceneUpdateStep::Trophies);
    UpdateConfettiCannons();
    NoteUpdateStep(ESceneUpdateStep::ConfettiCannons);
    // The streamers read and write their pieces, so they move before the confetti job takes them.
    if (!m_Ribbons.IsEmpty())
        UpdateRibbons();
    NoteUpdateStep(ESceneUpdateStep::Ribbons);
    // Only starts the confetti update; RunPhysicsSubsteps later hands the job to the pool.
    if (m_pParticles)
        m_pParticles->StartConfettiUpdate();
    NoteUpdateStep(ESceneUpdateStep::ConfettiJob);
    // Taken before the physics moves anything, so that m_vPrevCentre and m_vCentre differ by this
    // update's movement.
    RememberGroupCentres();
    NoteUpdateStep(ESceneUpdateStep::GroupCentres);
    // False selects the timed path, which settles groups only as their waiting times pass.
    AwardLeftoverGroups(false);
    NoteUpdateStep(ESceneUpdateStep::LeftoverGroups);
    // Presentation steps run only for the neighbours the scene holds; a headless scene has none.
    if (GetBillboardManagerIfExists())
        StepBillboards();
    NoteUpdateStep(ESceneUpdateStep::BillboardStep);
    // The liquid pass has nothing to do without liquid particles.
    if (m_pParticles && m_pParticles->GetSlice(PARTICLE_LIQUID).LiveCount() != 0)
        CollideLiquidWithBalls(m_bEditMode);
    NoteUpdateStep(ESceneUpdateStep::LiquidAgainstBalls);
    ClearSlices(m_pParticles, kSlicesRefilledBeforePhysics);
    NoteUpdateStep(ESceneUpdateStep::SlicesBeforePhysics);
    RetintLastDrobble();
    NoteUpdateStep(ESceneUpdateStep::LastDrobbleTint);
    // Merging comes before the ball list is rebuilt, so that the physics steps work on the balls
    // as the merge left them.
    RunMergePass();
    RebuildBallList();
    NoteUpdateStep(ESceneUpdateStep::BallList);
    RunPhysicsSubsteps();
    NoteUpdateStep(ESceneUpdateStep::Physics);
    RestoreFloatingPointMode();
    // Zeroed here because CollectParticleStatistics, later in the same update, only adds to the
    // counts per colour.
    ClearBurstParticleCounts();
    NoteUpdateStep(ESceneUpdateStep::ParticleCountsCleared);
    UpdateAfterPhysics();
}

// Restores the mode and reports the step. The shorter frame sequences call
// RestoreFloatingPointControlMode directly and so report no such step.
void CGameScene::RestoreFloatingPointMode()
{
    RestoreFloatingPointControlMode();
    NoteUpdateStep(ESceneUpdateStep::FloatingPointMode);
}

// A game frame without round logic, particles, controllers or presentation: clocks, merging,
// physics, contacts, and the powders' own frame work.
void CGameScene::UpdatePhysicsFrame()
{
    BeginGameFrame();
    RunPhysicsSubsteps();
    RestoreFloatingPointControlMode();
    EndGameFrame();
}

void CGameScene::BeginGameFrame()
{
    RestoreFloatingPointControlMode();
    AdvanceClock();
    UpdateFlip();
    RunMergePass();
    RebuildBallList();
}

// Contacts are analysed before the powders' frame update, as in UpdateAfterPhysics. Losses are
// processed before the removed powders are recycled, so that their records are not reused too
// early.
void CGameScene::EndGameFrame()
{
    if (m_pBombGroups)
        UpdateBombDetonationGroups(*m_pBombGroups);
    AnalyseGroupContacts();
    for (int i = 0; i < m_Powders.GetSize(); ++i)
        m_Powders[i]->Update_Frame();
    ProcessGroupLosses();
    RecycleRemovedPowders();
}

void CGameScene::RunMergePass()
{
    if (m_bEditMode)
        MergeTouchingGroupsInEditor();
    else
        MergeTouchingGroups();
}

void CGameScene::AnalyseGroupContacts()
{
    for (int i = 0; i < m_Groups.GetSize(); ++i)
        m_Groups[i]->AnalyseContacts();
}

// Like BeginGameFrame but without the merge pass, so groups that touch stay separate.
void CGameScene::BeginPhysicsFrame()
{
    RestoreFloatingPointControlMode();
    AdvanceClock();
    UpdateFlip();
    RebuildBallList();
}

void CGameScene::UpdateClipHousekeeping()
{
    // The cursor counts events already played: with 12 events, playback ends when it reaches 12.
    // Shared clips are not ended here.
    if (IsClipPlayback() && !m_bSharedClip &&
        m_pRecorder->m_nCursor >= static_cast<std::uint32_t>(m_pRecorder->GetEventCount()))
        EndRoundClipPlayback(*this);
    NoteUpdateStep(ESceneUpdateStep::RoundClipEnd);
    if (m_bSnapshotRequest)
    {
        if (m_bRecording && m_pRecorder)
            m_pRecorder->RecordSnapshot();
        // Cleared even when nothing is being recorded, so that an old request does not put a
        // snapshot into a later recording.
        m_bSnapshotRequest = 0;
    }
    NoteUpdateStep(ESceneUpdateStep::SnapshotRequest);
    // A snapshot due now is stepped over; its content is only used when the player seeks.
    if ((m_bRecording || m_bPlaying) && !m_bSharedClip && m_pRecorder)
        m_pRecorder->PlayNextEvent(kSnapshotEvent);
    NoteUpdateStep(ESceneUpdateStep::SnapshotSkip);
}

void CGameScene::NoteFirstControl()
{
    const CPlayerController* pController = m_nControllers > 0 ? m_apControllers[0] : nullptr;
    // FLT_MAX means that no control has been noted yet. Once a time is stored the test fails, so
    // later groups do not overwrite it.
    if (pController && pController->m_pGroup && m_fFirstControlTime == FLT_MAX)
        m_fFirstControlTime = m_fRealTime;
}

void CGameScene::RetintLastDrobble()
{
    if (!GetGameModeRules(m_nGameMode).bRetintLastDrobble)
        return;
    // Searches from the back and stops at the first Drobble found. If that one has spent its
    // action its tint is left alone, and no earlier Drobble is tinted in its place.
    for (int i = m_Groups.GetSize() - 1; i >= 0; --i)
    {
        CPowderGroup* pGroup = m_Groups[i];
        if (pGroup->m_nJellyType != JELLY_DROBBLE)
            continue;
        if (pGroup->m_nState != GROUP_STATE_AFTER_ACTION)
            pGroup->UpdateFaceTint(kFullFaceTint);
        return;
    }
}

void CGameScene::RebuildBallList()
{
    CBlockPool<CBasicBall>& pool = m_pPhysics->m_BallPool;
    // Sized from the pool's count first and cut to the number really written at the end; the inner
    // loop's bound keeps the writes inside the list. The entries point into the pool's storage, so
    // the list has to be rebuilt after balls are added or removed.
    m_Balls.Resize(pool.GetUsedCount());
    int n = 0;
    for (const auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
    {
        CBasicBall* pFirst = pool.GetData() + pool.RunStart(pRun);
        for (int i = 0; i < pRun->nLength && n < m_Balls.GetSize(); ++i)
            m_Balls[n++] = pFirst + i;
    }
    m_Balls.Resize(n);
}

void CGameScene::RunPhysicsSubsteps()
{
    if (!m_bEditMode)
    {
        // Lives until the return below, so the hold spans the confetti hand-over and all substeps.
        const CPhysicsUpdateHold hold(*m_pPhysicsStep, m_Balls.GetSize());
        HandConfettiJobToPool();
        // Only the last step's element areas are read (drawing, the faces).
        for (int i = 0; i < m_nSubsteps; ++i)
        {
            // With 4 substeps the areas are wanted in step 3 only, counted from 0.
            m_pPhysics->SetAreasWanted(i + 1 == m_nSubsteps);
            StepPhysics(nullptr);
        }
        // Switched back on explicitly, because with no substeps the loop would not set it at all.
        m_pPhysics->SetAreasWanted(true);
        return;
    }
    HandConfettiJobToPool();
    // In the editor the physics stands still unless a single step is asked for or the editor hook
    // returns a group to settle. With both, one update takes 1 + 10 = 11 steps.
    if (m_bSingleStep)
        StepPhysics(nullptr);
    CPowderGroup* pSettle = m_pEditorHook ? m_pEditorHook->Update() : nullptr;
    if (!pSettle)
        return;
    // The next update steps once more; the scene render clears the flag again.
    m_bSingleStep = 1;
    for (int i = 0; i < kEditorSettleSteps; ++i)
        StepPhysics(pSettle);
}

void CGameScene::HandConfettiJobToPool()
{
    if (m_pParticles)
        m_pParticles->HandConfettiJobToPool();
}

void CGameScene::ClearBurstParticleCounts()
{
    m_nBurstParticles = 0;
    for (int& nCount : m_anBurstParticles)
        nCount = 0;
}

void CGameScene::UpdateAfterPhysics()
{
    if (m_pBombGroups)
        UpdateBombDetonationGroups(*m_pBombGroups);
    NoteUpdateStep(ESceneUpdateStep::BombDetonations);
    AnalyseGroupContacts();
    NoteUpdateStep(ESceneUpdateStep::GroupContacts);
    for (CPowderBall* pPowder : m_Powders)
        pPowder->Update_Frame();
    NoteUpdateStep(ESceneUpdateStep::PowderFrames);
    for (CLineObject* pLine : m_LineObjects)
        pLine->UpdateVisualTransform();
    NoteUpdateStep(ESceneUpdateStep::LineVisuals);
    ClearSlices(m_pParticles, kSlicesRefilledAfterPhysics);
    NoteUpdateStep(ESceneUpdateStep::SlicesAfterPhysics);
    UpdateGroupFaces();
    NoteUpdateStep(ESceneUpdateStep::GroupFaces);
    // Bounded by the array size as well as the count, and empty slots are skipped.
    for (std::uint32_t i = 0; i < m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        if (m_apControllers[i])
            m_apControllers[i]->Update();
    }
    NoteUpdateStep(ESceneUpdateStep::PlayerControllers);
    // Restored again after the controllers, before the particle arithmetic.
    RestoreFloatingPointMode();
    // Runs after the controllers and reports its own four steps, from the clearing to the powder
    // flags.
    CollectParticleStatistics();
    if (m_pStuntTracker)
        m_pStuntTracker->Update();
    NoteUpdateStep(ESceneUpdateStep::Combo);
    Flip();
    NoteUpdateStep(ESceneUpdateStep::Flip);
    RestoreFloatingPointMode();
    UpdatePresentation();
    for (int nTimer : kTimersUpdatedEachFrame)
        gGameTimers[nTimer].UpdateElapsed();
    NoteUpdateStep(ESceneUpdateStep::GameTimers);
    RestoreFloatingPointMode();
}

// Needs a HUD; UpdatePresentation tests for one before calling.
void CGameScene::UpdateHUD()
{
    m_pHUD->Update();
}

void CGameScene::UpdatePresentation()
{
    if (m_pScoreBoard)
        m_pScoreBoard->Update();
    NoteUpdateStep(ESceneUpdateStep::ScoreBoard);
    // The temporary sprites and the billboards are one overlay update.
    if (m_pSprites)
        UpdateOverlays();
    NoteUpdateStep(ESceneUpdateStep::TempSprites);
    NoteUpdateStep(ESceneUpdateStep::Billboards);
    if (m_pCamera)
        UpdateCamera();
    NoteUpdateStep(ESceneUpdateStep::Camera);
    if (m_pHUD)
        UpdateHUD();
    NoteUpdateStep(ESceneUpdateStep::HUD);
}

void CGameScene::UpdateConfettiCannons()
{
    CConfettiCannonManager& cannons = CConfettiCannonManager::GetInstance();
    // All cannons are updated before the post-update pass. The manager is a single instance, not
    // one per scene.
    cannons.Update();
    cannons.PostUpdateAll();
}
