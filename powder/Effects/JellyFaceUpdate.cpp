/*
 * Advances one face by a step: gaze, end of a blink, mouth, clip-on placement, then the fit check.
 * The gaze starts blinks, and a change of eye kind waits for the middle of a blink, where
 * UpdateBlinkEnd swaps the video. Placement precedes the fit check because the check measures the
 * mouth box at the position just computed. The count of bad checks it leaves behind decides
 * whether the face is drawn.
 */
#include "powder/Effects/FaceClips.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/PlaneVectors.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

#include <cmath>

namespace
{
using planevec::Dot;
using planevec::Length;

constexpr float kBlinkBase = 1.0f;
constexpr float kBlinkSpread = 4.0f;
constexpr float kTinyLength = 1e-6f;
constexpr float kWatchRadius = 150.0f;
constexpr float kWatchSpeedShare = 0.5f;
constexpr float kWatchAfterAction = 350.0f;
constexpr float kWatchAfterActionHold = 100.0f;
constexpr float kTurnAwayBlink = 100.0f;
// Keep and take add up to 1, so the look direction is a running average and stays within unit
// length while its targets do. The share is per step and does not scale with dt.
constexpr float kLookKeep = 0.9f;
constexpr float kLookTake = 0.1f;
constexpr float kSmileHoldTime = 1.0f;
constexpr int kGazeModes = 4;
// A good fit check needs this share of the mouth box covered by whole triangles.
constexpr float kCoveredShare = 0.2f;
constexpr int kGoodChecksToStop = 5;
constexpr int kBadChecksToRefit = 5;

// A vector of almost no length comes back unchanged, which avoids dividing by zero and lets a look
// point at the face's own centre mean straight ahead.
D3DXVECTOR2 NormalisedOrAsIs(const D3DXVECTOR2& v)
{
    const float fLength = Length(v);
    return fLength > kTinyLength ? v / fLength : v;
}

bool ActionCameraOn(const CGameScene& scene)
{
    return scene.m_pCamera && scene.m_pCamera->GetMode() == kCameraModeAction;
}

// Talking weights: letters and digits 1, a blank 2, a comma 3, a sentence end 4, the rest nothing.
int TalkWeight(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return 1;
    switch (c)
    {
    case ' ':
        return 2;
    case ',':
        return 3;
    case '.':
    case '!':
    case '?':
        return 4;
    default:
        return 0;
    }
}
} // namespace

void CJellyFace::Update()
{
    if (!m_pGroup)
        return;
    const CGameScene* pScene = gGlobalPointerToScene;
    // Without a scene dt is 0, so the timers stand still while the clips are still advanced.
    const float dt = pScene ? pScene->GetStepTime() : 0.0f;
    UpdateGaze(dt);
    UpdateBlinkEnd();
    UpdateMouth(dt);
    UpdatePlacements();
    CheckFit();
}

void CJellyFace::UpdateGaze(float dt)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const int k = m_pGroup->HasOverrideColor() ? 1 : 0;
    // Asks only when the kind is neither shown nor already wanted. Asking again on each step would
    // restart the blink before it reached its middle, and the swap would not happen.
    if (m_nShownEyeKind != k && m_nWantedEyeKind != k)
        RequestEyeKind(k);
    m_fBlinkTimer -= dt;
    if (m_fBlinkTimer < 0.0f)
        StartBlink();
    if (!pScene)
        return;
    D3DXVECTOR2 d;
    // A controller that holds the group sets the gaze directly; the wandering gaze and its hold
    // time pause meanwhile.
    if (!AimOfHoldingController(&d))
    {
        const CPowderGroup* pPlayerGroup = pScene->m_nControllers > 0 && pScene->m_apControllers[0]
                                               ? pScene->m_apControllers[0]->m_pGroup
                                               : nullptr;
        // Runs before the hold is counted down, so a player group that has just come near gets a
        // fresh hold and is not replaced by a random gaze in the same step.
        WatchPlayerGroup(pPlayerGroup);
        m_fGazeHold -= dt;
        if (m_fGazeHold < 0.0f)
            DrawNewGaze();
        d = NormalisedOrAsIs(LookPoint(pPlayerGroup) - m_pGroup->m_vCentre);
    }
    // A zero target lets the eyes drift back to the middle through the smoothing below instead of
    // jumping.
    if (ActionCameraOn(*pScene))
        d = D3DXVECTOR2(0.0f, 0.0f);
    const float fTurn = Dot(m_vLookDirection, d);
    // Turning the eyes against their present direction brings the next blink closer: with dt 0.01
    // and a dot product of -0.5 the timer loses 0.5. The timer is tested earlier in the step, so
    // the blink starts on a later one.
    if (fTurn < 0.0f)
        m_fBlinkTimer += dt * fTurn * kTurnAwayBlink;
    // From (1, 0) towards (0, 1) the direction goes to (0.9, 0.1), then (0.81, 0.19).
    m_vLookDirection = kLookKeep * m_vLookDirection + kLookTake * d;
}

// On false pAim is left unwritten, so the caller has to fill the direction itself.
bool CJellyFace::AimOfHoldingController(D3DXVECTOR2* pAim) const
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const CPlayerController* pController = pScene ? pScene->FindControllerOfGroup(m_pGroup) : nullptr;
    if (!pController)
        return false;
    *pAim = NormalisedOrAsIs(pController->m_vAimDir);
    return true;
}

void CJellyFace::WatchPlayerGroup(const CPowderGroup* pPlayerGroup)
{
    // A chosen target is kept until its hold runs out, even if the player group comes near.
    if (!pPlayerGroup || m_nGazeMode == kGazeChosen)
        return;
    const bool bAfterAction = pPlayerGroup->m_nState == GROUP_STATE_AFTER_ACTION;
    // The faster the player group moves, the farther away it is noticed: at speed 100 the radius
    // is 0.5 * 100 + 150 = 200, or 550 after an action.
    float r = kWatchSpeedShare * Length(pPlayerGroup->m_vVelocity) + kWatchRadius;
    if (bAfterAction)
        r += kWatchAfterAction;
    if (Length(pPlayerGroup->m_vCentre - m_pGroup->m_vCentre) >= r)
        return;
    m_fBlinkTimer -= 0.5f;
    m_nGazeMode = kGazeChosen;
    m_pGazeTarget = const_cast<CPowderGroup*>(pPlayerGroup);
    m_fGazeHold = bAfterAction ? kWatchAfterActionHold : 1.0f + DCR_GetRandomUnit();
}

// Picks one of four gaze modes with its own hold time and brings the next blink 0.5 closer. Only
// the default branch sets a target; the other modes find their point in LookPoint.
void CJellyFace::DrawNewGaze()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    m_fBlinkTimer -= 0.5f;
    // Where the eyes wander is picture only: the free generator draws it.
    m_nGazeMode = static_cast<int>(DCR_GetRandom32() % kGazeModes);
    switch (m_nGazeMode)
    {
    case kGazeAhead:
        m_fGazeHold = 1.0f + DCR_GetRandomUnit();
        break;
    case kGazePlayerGroup:
        m_fGazeHold = 2.0f * (1.0f + DCR_GetRandomUnit());
        break;
    case kGazeNearestGroup:
        m_fGazeHold = 1.0f + 2.0f * DCR_GetRandomUnit();
        break;
    default:
    {
        m_fGazeHold = 1.0f + 2.0f * DCR_GetRandomUnit();
        const int nGroups = pScene ? pScene->m_Groups.GetSize() : 0;
        // With no groups the target is null and LookPoint falls back to m_vGazePoint. The draw
        // does not exclude the face's own group, for which the direction becomes zero.
        m_pGazeTarget =
            nGroups > 0 ? pScene->m_Groups[static_cast<int>(DCR_GetRandom32() % nGroups)] : nullptr;
        break;
    }
    }
}

// Returning the face's own centre means looking straight ahead, since UpdateGaze subtracts that
// centre. A missing player group or neighbour ends up the same way.
D3DXVECTOR2 CJellyFace::LookPoint(const CPowderGroup* pPlayerGroup) const
{
    const D3DXVECTOR2& vOwn = m_pGroup->m_vCentre;
    switch (m_nGazeMode)
    {
    case kGazeAhead:
        return vOwn;
    case kGazePlayerGroup:
        return pPlayerGroup ? pPlayerGroup->m_vCentre : vOwn;
    case kGazeNearestGroup:
    {
        const CGameScene* pScene = gGlobalPointerToScene;
        // Looked up anew on each call, so the gaze moves on when another group becomes the
        // nearest.
        const CPowderGroup* pNearest = pScene ? pScene->FindNearestGroup(vOwn, m_pGroup) : nullptr;
        return pNearest ? pNearest->m_vCentre : vOwn;
    }
    case kGazeChosen:
        return m_pGazeTarget ? m_pGazeTarget->m_vCentre : m_vGazePoint;
    default:
        return D3DXVECTOR2(0.0f, 0.0f);
    }
}

// Only notes the wish and starts a blink; the video changes in UpdateBlinkEnd once the clip is
// half through.
void CJellyFace::RequestEyeKind(int nKind)
{
    m_nWantedEyeKind = nKind;
    StartBlink();
}

void CJellyFace::StartBlink()
{
    RestartClip(m_pEyesVideo);
    m_bBlinking = 1;
    // With a random unit of 0.25 the next blink is due after 1 + 4 * 0.25 = 2 seconds.
    m_fBlinkTimer = kBlinkBase + kBlinkSpread * DCR_GetRandomUnit();
}

void CJellyFace::SwapEyeVideo()
{
    const CFaceType* pType = m_pType;
    InstanceClip(m_pEyesVideo, pType ? pType->m_apEyeClips[m_nWantedEyeKind] : nullptr);
    if (m_pEyesVideo)
    {
        m_pEyesVideo->SetPlayMode(0);
        // The new clip starts at its middle, so the blink goes on from where the old clip was
        // left.
        m_pEyesVideo->SetTime(ClipDuration(m_pEyesVideo) * 0.5f);
    }
    // Set even when there is no clip for the kind; otherwise the swap would be repeated on the
    // following steps of the blink.
    m_nShownEyeKind = m_nWantedEyeKind;
}

void CJellyFace::UpdateBlinkEnd()
{
    if (!m_bBlinking)
        return;
    const float fDuration = ClipDuration(m_pEyesVideo);
    if (m_nWantedEyeKind != m_nShownEyeKind && ClipTime(m_pEyesVideo) >= fDuration * 0.5f)
        SwapEyeVideo();
    // The duration is asked again because the swap above may have put in a clip of another length.
    if (ClipTime(m_pEyesVideo) >= ClipDuration(m_pEyesVideo))
    {
        PauseClip(m_pEyesVideo);
        m_bBlinking = 0;
    }
}

// A smile runs from in to held to out to idle, and talking ends in idle by itself. Clips are
// advanced later in the step, so the end of a clip is noticed on the step after it is reached.
void CJellyFace::UpdateMouth(float dt)
{
    switch (m_nMouthState)
    {
    case kMouthSmileIn:
        if (ClipTime(m_pMouthVideo) >= ClipDuration(m_pMouthVideo))
        {
            m_fSmileHold = 0.0f;
            m_nMouthState = kMouthSmileHeld;
        }
        break;
    case kMouthSmileHeld:
        m_fSmileHold += dt;
        if (m_fSmileHold > kSmileHoldTime)
        {
            m_nMouthState = kMouthSmileOut;
            InstanceClip(m_pMouthVideo, m_pType ? m_pType->m_pSmileOut : nullptr);
            RestartClip(m_pMouthVideo);
        }
        break;
    case kMouthSmileOut:
        if (ClipTime(m_pMouthVideo) >= ClipDuration(m_pMouthVideo))
            m_nMouthState = kMouthIdle;
        break;
    case kMouthTalking:
        UpdateTalking();
        break;
    default:
        break;
    }
}

// Finds the character whose share of the total weight matches the share of talk time passed. For
// "hi, a" the weights are 1, 1, 3, 2, 1, together 8; at half time the target is 4 and the running
// sums 1, 2, 5 pick the comma. A duration of zero targets the whole sum, and an empty text returns
// its terminating zero.
int CJellyFace::SpokenCharacter() const
{
    const char* pszText = m_TalkText.c_str();
    int nTotal = 0;
    for (const char* p = pszText; *p; ++p)
        nTotal += TalkWeight(static_cast<unsigned char>(*p));
    const float fTarget = m_fTalkDuration > 0.0f ? m_fTalkTime / m_fTalkDuration * static_cast<float>(nTotal)
                                                 : static_cast<float>(nTotal);
    int nRunning = 0;
    for (int i = 0; pszText[i]; ++i)
    {
        nRunning += TalkWeight(static_cast<unsigned char>(pszText[i]));
        if (static_cast<float>(nRunning) >= fTarget)
            return static_cast<unsigned char>(pszText[i]);
    }
    return static_cast<unsigned char>(pszText[0]);
}

void CJellyFace::UpdateTalking()
{
    // Talking runs on the fixed frame step, not on dt.
    m_fTalkTime += kGameFrameStep;
    const CFaceType* pType = m_pType;
    if (pType && m_pMouth)
    {
        const int nFrame = pType->GetMouthFrame(static_cast<unsigned char>(SpokenCharacter()));
        m_pMouth->SetTexture(pType->GetMouthTexture(nFrame));
    }
    if (m_fTalkTime >= m_fTalkDuration)
    {
        m_nMouthState = kMouthIdle;
        if (m_pMouth)
            m_pMouth->SetVideo(m_pMouthVideo);
    }
}

void CJellyFace::UpdatePlacements()
{
    AdvanceClip(m_pEyesVideo);
    if (m_pEyes)
        m_pEyes->UpdatePlacement(nullptr);
    if (m_pMouth)
    {
        AdvanceClip(m_pMouth->GetVideo());
        m_pMouth->UpdatePlacement(nullptr);
    }
    for (TFacePropPlacement& prop : m_Props)
    {
        if (!prop.pClipOn)
            continue;
        AdvanceClip(prop.pClipOn->GetVideo());
        prop.pClipOn->UpdatePlacement(nullptr);
        // The entry copies where the clip-on was just placed, so the update must come first.
        prop.vCenter = prop.pClipOn->m_vCenter;
        prop.vAxis = prop.pClipOn->m_vAxisX;
        prop.fSize = prop.pClipOn->m_fWidth;
    }
    MirrorEyes();
}

// Adds up the triangles that lie in the mouth box with all three balls. One that only partly
// overlaps adds nothing, so the sum understates the true cover. The box axes are taken to be of
// unit length.
float CJellyFace::CoveredMouthArea() const
{
    if (!m_pMouth)
        return 0.0f;
    COrientedBoundingBox2D box;
    box.m_fWidth = m_pMouth->m_fWidth;
    box.m_fHeight = m_pMouth->m_fHeight;
    box.m_vAxisX = m_pMouth->m_vAxisX;
    box.m_vAxisY = m_pMouth->m_vAxisY;
    box.m_vCenter = m_pMouth->m_vCenter;
    float fArea = 0.0f;
    for (const CBallAreaElement* pElement : m_pGroup->m_Elements)
    {
        // Strictly inside: a ball on the border does not count.
        const auto inside = [&box](const CBasicBall* pBall)
        {
            const D3DXVECTOR2 d = pBall->m_vPos - box.m_vCenter;
            return std::fabs(Dot(d, box.m_vAxisX)) < 0.5f * box.m_fWidth &&
                   std::fabs(Dot(d, box.m_vAxisY)) < 0.5f * box.m_fHeight;
        };
        if (inside(pElement->m_pBall0) && inside(pElement->m_pBall1) && inside(pElement->m_pBall2))
            fArea += pElement->m_fArea;
    }
    return fArea;
}

// A mouth of 40 by 20 needs 0.2 * 800 = 160 of covered area. Five good checks in a row end the
// checking, as one bad check sets the good count back to zero.
void CJellyFace::CheckFit()
{
    if (m_nGoodChecks >= kGoodChecksToStop || !m_pGroup || !m_pMouth)
        return;
    ++m_nFitChecks;
    const float fArea = CoveredMouthArea();
    if (fArea >= kCoveredShare * m_pMouth->m_fWidth * m_pMouth->m_fHeight)
    {
        ++m_nGoodChecks;
        m_nBadChecks = 0;
        m_bShown = 1;
        return;
    }
    m_nGoodChecks = 0;
    m_bShown = 0;
    // During grace the bad count is held at 1: the face is hidden but comes no nearer to a refit.
    // Afterwards counting goes on from 1, so the fourth further bad check reaches the limit of 5.
    if (m_nGraceChecks > 0)
    {
        --m_nGraceChecks;
        m_nBadChecks = 1;
        return;
    }
    if (++m_nBadChecks < kBadChecksToRefit)
        return;
    if (m_nRefitCount == 0)
    {
        const int nChecks = m_nFitChecks;
        if (InitFromGroup(m_pGroup))
        {
            // Both counters are written after InitFromGroup, so they hold whatever it does to
            // them. With the refit count at 1, the next run of bad checks leads to GiveUp.
            m_nRefitCount = 1;
            m_nFitChecks = nChecks;
            ++FaceTally().nRefitted;
        }
        return;
    }
    GiveUp();
}
