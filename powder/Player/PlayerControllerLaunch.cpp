/*
 * Turns a launch press, a held charge or a replayed clip event into the velocity that throws the
 * controlled group. Live input comes through TakeLaunchInput and TakeChargeInput, replay through
 * PlayRecordedLaunch, and both lead to the same steps: BeginCharge, CancelCharge, QuickLaunch and
 * Launch. These share m_vLaunchVelocity, m_fLaunchSpeed and m_fChargeStart, where -1 means that no
 * charge runs. The live path records its event before it carries out the step, so that playback
 * can repeat it.
 */
#include "powder/App/GameManager.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/PlayerControllerRules.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/StuntSprites.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keys of a charge event (type 1).
constexpr std::uint32_t kChargeBegin = 0;
constexpr std::uint32_t kChargeCancel = 1;
constexpr std::uint32_t kChargeQuickLaunch = 2;

// An early release with the air-strike talent: upwards throws harder than downwards, and the longer
// the hold the closer to the full quick speed.
constexpr float kQuickSpeedDown = 600.0f;
constexpr float kQuickSpeedUp = 1000.0f;
constexpr float kQuickSpeedFull = 1200.0f;

// The hint that shows which control a replayed launch or switch used.
constexpr int kHintIconMouse = 0;
constexpr int kHintIconPad = 1;
constexpr int kHintIconArrow = 6;
constexpr float kHintDepth = 30.0f;
constexpr float kHintLife = 2.0f;
constexpr float kHintSize = 0.5f;
constexpr float kHintFade = 0.25f;
constexpr std::uint32_t kHintSpriteFlags = 8;

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

bool IsFinite(float f)
{
    return std::isfinite(f);
}

float LinePhase()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fLinePhase : 0.0f;
}
} // namespace

// Maps the aim's height from -1..1 to 0..1, picks a speed between the down and up values, then
// moves it towards the full speed by the held share. A level aim released halfway gives 800 and
// then 1000; straight up with a share of 0.25 gives 1000 and then 1050.
float QuickLaunchSpeed(float fAimY, float fHeldShare)
{
    const float s = (fAimY + 1.0f) * 0.5f;
    return Lerp(Lerp(kQuickSpeedDown, kQuickSpeedUp, s), kQuickSpeedFull, fHeldShare);
}

void CPlayerController::PlayRecordedLaunch(CGameScene& scene)
{
    CEventRecorder& recorder = *scene.m_pRecorder;
    // A charge event is looked for first and a launch event only when there is none, so one call
    // replays at most one event.
    const CRecorderEvent* pEvent = recorder.PlayNextEvent(CLIP_EVENT_CHARGE);
    if (!pEvent)
        pEvent = recorder.PlayNextEvent(CLIP_EVENT_LAUNCH);
    if (!pEvent)
        return;
    const D3DXVECTOR2 vVelocity(pEvent->GetFloat(3), pEvent->GetFloat(4));
    const float fSpeed = pEvent->GetFloat(5);
    if (!IsFinite(vVelocity.x) || !IsFinite(vVelocity.y) || !IsFinite(fSpeed))
    {
        // No launch of this play throws a body at an infinite speed: the clip is not of this play.
        recorder.m_bDesync = 1;
        return;
    }
    // Set before the dispatch, because Launch and QuickLaunch throw with m_vLaunchVelocity as they
    // find it. BeginCharge replaces both values with its own.
    m_vLaunchVelocity = vVelocity;
    m_fLaunchSpeed = fSpeed;
    if (pEvent->GetType() == CLIP_EVENT_LAUNCH)
    {
        Launch();
        return;
    }
    switch (pEvent->GetKey())
    {
    case kChargeBegin:
        BeginCharge();
        break;
    case kChargeCancel:
        CancelCharge();
        break;
    case kChargeQuickLaunch:
        QuickLaunch();
        break;
    default:
        recorder.m_bDesync = 1;
        break;
    }
}

void CPlayerController::TakeLaunchInput(CGameScene&)
{
    const bool bMouseHeld = m_nPlayer == 0 && ReadMouseButton(0, kInputHeld);
    const bool bPadHeld = ReadPadButton(kPadButtonA, kInputHeld) != 0;
    // The group's time scale returns to 1 once the control is let go or input is refused. m_pGroup
    // is used without a check here, so the caller must have a group.
    if (GetControllerFrontEnd().IsInputBlocked() || GetActiveBillboardSprite() || (!bMouseHeld && !bPadHeld))
        m_pGroup->m_fTimeScale = 1.0f;
    // A queued launch stands in for the press. Its flag is cleared before the choice below, so it
    // is used up even when the group can do nothing with it.
    if (!IsLaunchInput(kInputPressed) && !m_bLaunchQueued)
        return;
    m_bLaunchQueued = 0;
    // The first ability the group can use wins and launches at once with its own speed; only the
    // plain launch goes through a charge.
    if (m_pGroup->CanUseTalent10())
    {
        LaunchWithTalent(kRelaunchSpeed);
    }
    else if (m_pGroup->CanUseTalent11())
    {
        LaunchWithTalent(kBallisticSpeed);
    }
    else if (m_pGroup->CanUseTalent9())
    {
        LaunchWithTalent(kAirStrikeSpeed);
    }
    else if (m_pGroup->CanLaunch())
    {
        m_vLaunchVelocity = m_vAimDir * m_fLaunchSpeed;
        RecordLaunch(CLIP_EVENT_CHARGE, kChargeBegin);
        BeginCharge();
    }
}

void CPlayerController::TakeChargeInput(CGameScene& scene)
{
    // Capped at m_fChargeTime, so a smaller value means that the charge still grows and an equal
    // one that it is full.
    const float fHeld = std::min(scene.m_fSceneTime - m_fChargeStart, m_fChargeTime);
    m_fLaunchSpeed = kChargeSpeed;
    if (fHeld < m_fChargeTime)
    {
        if (!IsLaunchInput(kInputReleased))
            return;
        if (ProfileHasTalent(TALENT_AIR_STRIKE))
        {
            m_fLaunchSpeed = QuickLaunchSpeed(m_vAimDir.y, fHeld / m_fChargeTime);
            m_vLaunchVelocity = m_vAimDir * m_fLaunchSpeed;
            RecordLaunch(CLIP_EVENT_CHARGE, kChargeQuickLaunch);
            QuickLaunch();
        }
        else
        {
            m_vLaunchVelocity = m_vAimDir * kChargeSpeed;
            RecordLaunch(CLIP_EVENT_CHARGE, kChargeCancel);
            CancelCharge();
        }
        return;
    }
    // A full charge launches by itself.
    m_fChargeStart = -1.0f;
    m_fLaunchSpeed = kFullChargeSpeed;
    m_vLaunchVelocity = m_vAimDir * m_fLaunchSpeed;
    RecordLaunch(CLIP_EVENT_LAUNCH, 0);
    Launch();
}

void CPlayerController::LaunchWithTalent(float fSpeed)
{
    m_fLaunchSpeed = fSpeed;
    m_vLaunchVelocity = m_vAimDir * fSpeed;
    RecordLaunch(CLIP_EVENT_LAUNCH, 0);
    Launch();
}

// Does nothing unless the scene is recording, so the live path can call it before every step.
void CPlayerController::RecordLaunch(std::uint32_t dwType, std::uint32_t dwKey)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_bRecording || !pScene->m_pRecorder)
        return;
    CRecorderEvent event(dwType, m_vLaunchVelocity.x, m_vLaunchVelocity.y);
    for (int i = CRecorderEvent::kWordExtra0; i < CRecorderEvent::kWordExtra0 + 4; ++i)
        event.SetFloat(i, m_fLaunchSpeed);
    event.SetWord(CRecorderEvent::kWordKey, dwKey);
    pScene->m_pRecorder->RecordEvent(event);
}

void CPlayerController::BeginCharge()
{
    EndBillboard();
    CGameScene* pScene = gGlobalPointerToScene;
    if (!m_pGroup || !pScene)
        return;
    m_fChargeStart = pScene->m_fSceneTime;
    m_fLaunchSpeed = kChargeSpeed;
    m_vLaunchVelocity = m_vAimDir * kChargeSpeed;
    // A group that is not ready gets no charge: it is noted as the last released one, and the
    // start time set above is taken back.
    if (!m_pGroup->m_bReady)
    {
        m_pLastReleased = m_pGroup;
        m_fChargeStart = -1.0f;
        return;
    }
    m_pGroup->BeginAim();
    if (pScene->IsClipPlayback() && (pScene->m_bSharedClip || pScene->m_pRecorder->HasPendingLaunch()))
        ShowControlHint(IsPadInputMode() ? kHintIconPad : kHintIconMouse);
}

// A cancelled charge adds to the failed launches, as a refused press does in IsLaunchInput;
// QuickLaunch and Launch set the count back to 0.
void CPlayerController::CancelCharge()
{
    EndBillboard();
    m_fChargeStart = -1.0f;
    m_pLastReleased = m_pGroup;
    if (CGameScene* pScene = gGlobalPointerToScene)
        ++pScene->m_nFailedLaunches;
    if (m_pGroup)
        m_pGroup->ResetActionMode();
}

void CPlayerController::QuickLaunch()
{
    EndBillboard();
    if (!m_pGroup)
        return;
    CountMove();
    m_fChargeStart = -1.0f;
    RescheduleIdleVoice();
    m_pGroup->Launch(m_vLaunchVelocity, 0);
    if (CGameScene* pScene = gGlobalPointerToScene)
        pScene->m_nFailedLaunches = 0;
}

void CPlayerController::Launch()
{
    EndBillboard();
    if (!m_pGroup)
        return;
    m_pGroup->Launch(m_vLaunchVelocity, 1);
    CountMove();
    RescheduleIdleVoice();
    CGameScene* pScene = gGlobalPointerToScene;
    // A launch that no charge led up to (a talent, or a replayed full charge) shows its control here.
    if (pScene && pScene->IsClipPlayback() && m_fChargeStart == -1.0f)
        ShowControlHint(IsPadInputMode() ? kHintIconPad : kHintIconMouse);
    // Cleared after the hint test, which has to see whether a charge was running. QuickLaunch has
    // no such test and clears it before the throw.
    m_fChargeStart = -1.0f;
    if (pScene)
        pScene->m_nFailedLaunches = 0;
}

// SelectGroup calls this as well, so changing from one group to another costs a move just as a
// launch does.
void CPlayerController::CountMove()
{
    ++m_nMoves;
    ++m_nRoundMoves;
}

void CPlayerController::ShowControlHint(int nIcon)
{
    IStuntSprites* pSprites = GetStuntSprites();
    if (!pSprites || !m_pGroup)
        return;
    TStuntSprite hint;
    hint.nSource = STUNT_SPRITE_TEXTURE;
    hint.vPos = D3DXVECTOR3(m_pGroup->m_vCentre.x, m_pGroup->m_vCentre.y, kHintDepth + LinePhase());
    hint.fLife = kHintLife;
    hint.fSize = kHintSize;
    hint.fFade = kHintFade;
    hint.dwSetFlags = kHintSpriteFlags;
    hint.pTexture = GetControllerControlIcon(nIcon);
    pSprites->CreateSprite(hint);
    // The same record is reused for the arrow. The rotation axis is set only after the first
    // sprite is created, so the aim direction goes to the arrow and not to the control's icon.
    hint.pTexture = GetControllerControlIcon(kHintIconArrow);
    hint.bRotationAxis = 1;
    hint.vRotationAxis = m_vAimDir;
    pSprites->CreateSprite(hint);
}
