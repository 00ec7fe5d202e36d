/*
 * Binds a face to a soft body and handles its props, its reactions and its return to the pool.
 * Load takes a stored placement and InitFromGroup searches for one. Both make the clip-ons first,
 * fill m_FaceBox and end in PlaceOnGroup, which pins eyes and mouth and resets the per-placement
 * state. The face owns its two videos and borrows its clip-ons, so Clear detaches before it
 * deletes. A placement that fails goes through GiveUp, after which the face must not be used by
 * the caller.
 */
#include "powder/Effects/JellyFace.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ClipOnAxes.h"
#include "powder/Effects/FaceClips.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/PlaneVectors.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <cmath>
#include <cstdio>

namespace
{
using planevec::Length;

constexpr int kStartGraceChecks = 5;
constexpr float kStartGazeHold = 5.0f;
constexpr float kLookAwayBlink = 0.5f;
constexpr int kSmileSound = 19;
constexpr float kSmileSoundChance = 0.5f;
constexpr float kSmilePitchBase = 0.8f;
constexpr float kSmilePitchSpread = 0.4f;
// Only a body of some size smiles: more than 3 powder balls, or at least 19 balls.
constexpr std::uint32_t kSmileMinPowdersAbove = 3;
constexpr std::uint32_t kSmileMinBalls = 19;
constexpr float kExplosionRadius = 300.0f;
constexpr float kExplosionRadiusSpread = 200.0f;
constexpr float kLongLookChance = 0.8f;
constexpr float kShortLookChance = 0.5f;
constexpr float kLongLook = 2.5f;
constexpr float kShortLook = 0.5f;
// Fewer anchors than this need one near the box centre.
constexpr std::uint32_t kAnchorsWithoutCentre = 3;
// Anchor coordinates that count as the box centre lying in or near the triangle.
constexpr float kNearLow = -0.25f;
constexpr float kNearHigh = 1.25f;
constexpr float kNearSum = 1.5f;

bool HasNearCentreAnchor(const CJellyClipOn& eyes)
{
    for (std::uint32_t i = 0; i < eyes.GetAnchorCount(); ++i)
    {
        const TClipAnchor& a = eyes.GetAnchor(i);
        if (a.fPosU >= kNearLow && a.fPosU <= kNearHigh && a.fPosV >= kNearLow && a.fPosV <= kNearHigh &&
            a.fPosU + a.fPosV <= kNearSum)
            return true;
    }
    return false;
}

// Takes the pointer by reference so the owner's copy ends up null, which makes a second release
// harmless. The video is only detached here, since the face owns and deletes it.
void ReleaseClipOn(CJellyClipOn*& pClipOn)
{
    if (!pClipOn)
        return;
    pClipOn->SetVideo(nullptr);
    pClipOn->Release();
    FreeClipOn(pClipOn);
    pClipOn = nullptr;
}

} // namespace

TFaceTally& FaceTally()
{
    // One tally shared by all faces; callers count through the returned reference.
    static TFaceTally tally;
    return tally;
}

CJellyFace::CJellyFace()
{
    m_FaceBox.m_fWidth = 1.0f;
    m_FaceBox.m_fHeight = 1.0f;
    m_FaceBox.m_vAxisX = D3DXVECTOR2(1.0f, 0.0f);
    m_FaceBox.m_vAxisY = D3DXVECTOR2(1.0f, 0.0f);
}

CJellyFace::~CJellyFace()
{
    Clear();
}

void CJellyFace::CreateClipOns()
{
    // Once per face: a face that has them (or has a video without a clip-on) keeps what it has.
    if (m_pEyes || m_pMouth || m_pEyesVideo || m_pMouthVideo)
        return;
    // Load and InitFromGroup run this before PlaceOnGroup sets m_pType, so the type is asked for
    // directly. Without a type the videos are requested with a null clip.
    const CFaceType* pType = CatalogueFaceType();
    m_pEyesVideo = CreateVideoInstance(pType ? pType->m_apEyeClips[m_nShownEyeKind] : nullptr);
    PauseClip(m_pEyesVideo);
    m_pEyes = AllocClipOn();
    if (m_pEyes)
    {
        m_pEyes->Init("Eyes");
        m_pEyes->Setup(m_FaceBox, nullptr);
        ShowClipFrame(m_pEyesVideo);
        m_pEyes->SetVideo(m_pEyesVideo);
    }
    m_pMouthVideo = CreateVideoInstance(pType ? pType->m_pSmileIn : nullptr);
    PauseClip(m_pMouthVideo);
    m_pMouth = AllocClipOn();
    if (m_pMouth)
    {
        m_pMouth->Init("Mouth");
        m_pMouth->Setup(m_FaceBox, nullptr);
        ShowClipFrame(m_pMouthVideo);
        m_pMouth->SetVideo(m_pMouthVideo);
    }
    // Running out of clip-ons is only logged here. PlaceOnGroup finds the null pointer and gives
    // the face up.
    if (!m_pEyes || !m_pMouth)
        DebugLog("a face found no free clip-on for its %s", m_pEyes ? "mouth" : "eyes");
}

void CJellyFace::Clear()
{
    ReleaseClipOn(m_pEyes);
    ReleaseClipOn(m_pMouth);
    // The videos go only after the clip-ons have let go of them, so no clip-on is left pointing at
    // a deleted video.
    delete m_pEyesVideo;
    m_pEyesVideo = nullptr;
    delete m_pMouthVideo;
    m_pMouthVideo = nullptr;
    for (TFacePropPlacement& prop : m_Props)
    {
        // The texture belongs to the prop's kind, so it is detached and not deleted.
        if (prop.pClipOn)
            prop.pClipOn->SetTexture(nullptr);
        ReleaseClipOn(prop.pClipOn);
    }
    m_Props.Resize(0);
    // This drops only the face's side of the link; the group's m_pFace is cleared in GiveUp.
    m_pGroup = nullptr;
    m_pGazeTarget = nullptr;
    m_fSize = kJellyFaceSize;
    m_vCenter = D3DXVECTOR2(0.0f, 0.0f);
    m_vDirection = D3DXVECTOR2(0.0f, 0.0f);
}

void CJellyFace::GiveUp()
{
    ++FaceTally().nGivenUp;
    // Must come before the face is cleared, which wipes m_pGroup. The comparison leaves the group
    // alone when it holds another face or none, as when InitFromGroup finds no place before
    // PlaceOnGroup has linked the two.
    if (m_pGroup && m_pGroup->m_pFace == this)
        m_pGroup->m_pFace = nullptr;
    if (gGlobalGameManager)
        gGlobalGameManager->FreeFace(this);
    else
        Clear();
}

bool CJellyFace::Load(CPowderGroup* pGroup, float fCenterX, float fCenterY, float fDirX, float fDirY)
{
    const D3DXVECTOR2 vDirection(fDirX, fDirY);
    m_fSize = Length(vDirection);
    CreateClipOns();
    m_FaceBox.m_vCenter = D3DXVECTOR2(fCenterX, fCenterY);
    m_FaceBox.m_fWidth = m_fSize;
    m_FaceBox.m_fHeight = m_fSize;
    // The direction carries both size and axis: (30, 40) gives size 50 and axis (0.6, 0.8). A zero
    // vector falls back to the world x axis to avoid dividing by zero.
    m_FaceBox.m_vAxisX = m_fSize > 0.0f ? vDirection / m_fSize : D3DXVECTOR2(1.0f, 0.0f);
    m_FaceBox.m_vAxisY = ClipOnAxisYFor(m_FaceBox.m_vAxisX);
    m_vLookDirection = D3DXVECTOR2(0.0f, 0.0f);
    m_pGroup = pGroup;
    m_pGazeTarget = nullptr;
    if (!PlaceOnGroup())
        return false;
    // Binding swaps and pauses the clips without calling ShowClipFrame, so it is done here.
    OnResetDevice();
    return true;
}

bool CJellyFace::PlaceOnGroup()
{
    CPowderGroup* pGroup = m_pGroup;
    if (!pGroup || !m_pEyes || !m_pMouth)
    {
        // Without its clip-ons (the pool ran dry) a face cannot be pinned.
        if (pGroup)
            DebugLog("a face was not placed: it has no clip-ons");
        GiveUp();
        return false;
    }
    // Linked before the eyes are bound, so that GiveUp can undo the link if binding fails.
    pGroup->m_pFace = this;
    m_pType = CatalogueFaceType();
    const int nKind = pGroup->HasOverrideColor() ? 1 : 0;
    m_nShownEyeKind = nKind;
    m_nWantedEyeKind = nKind;
    // Only the eyes decide whether the place is good; the mouth's anchors are not tested here.
    if (!BindEyes())
    {
        GiveUp();
        return false;
    }
    BindMouth();
    // This also zeroes the refit count, so a caller that counts refits has to set it after
    // PlaceOnGroup returns.
    ResetForPlacement();
    MirrorEyes();
    ++FaceTally().nPlaced;
    return true;
}

bool CJellyFace::PlaceAgain()
{
    if (!PlaceOnGroup())
        return false;
    // The clip-ons follow the body now: a capture or a further turn in this update sees where the new
    // anchors put them.
    for (CJellyClipOn* pClipOn : {m_pEyes, m_pMouth})
        pClipOn->UpdatePlacement(nullptr);
    // PlaceOnGroup mirrored the eyes before UpdatePlacement ran, so the copies are taken again.
    MirrorEyes();
    return true;
}

bool CJellyFace::BindEyes()
{
    const CFaceType* pType = m_pType;
    InstanceClip(m_pEyesVideo, pType ? pType->m_apEyeClips[m_nShownEyeKind] : nullptr);
    PauseClip(m_pEyesVideo);
    m_pEyes->AttachToGroup("Eyes", m_pGroup);
    m_pEyes->BindToTriangles(m_FaceBox);
    // Three anchors are enough wherever they lie; one or two need one near the centre. With none
    // the search finds nothing and the placement fails.
    return m_pEyes->GetAnchorCount() >= kAnchorsWithoutCentre || HasNearCentreAnchor(*m_pEyes);
}

void CJellyFace::BindMouth()
{
    InstanceClip(m_pMouthVideo, m_pType ? m_pType->m_pSmileIn : nullptr);
    PauseClip(m_pMouthVideo);
    m_pMouth->AttachToGroup("Mouth", m_pGroup);
    m_pMouth->BindToTriangles(m_FaceBox);
    m_pMouth->SetVideo(m_pMouthVideo);
}

void CJellyFace::ResetForPlacement()
{
    m_nFaceType = 0;
    m_nMouthState = kMouthIdle;
    m_nGazeMode = kGazeAhead;
    m_fGazeHold = kStartGazeHold;
    m_nGoodChecks = 0;
    m_nBadChecks = 0;
    m_bShown = 1;
    m_nRefitCount = 0;
    m_nGraceChecks = kStartGraceChecks;
    m_nFitChecks = 0;
}

void CJellyFace::MirrorEyes()
{
    if (!m_pEyes)
        return;
    m_vCenter = m_pEyes->m_vCenter;
    m_vDirection = m_pEyes->m_vAxisX;
    m_fSize = m_pEyes->m_fWidth;
}

void CJellyFace::AddProp(int nProp, float fCenterX, float fCenterY, float fAxisX, float fAxisY)
{
    const CFaceProp* pKind = m_pType ? m_pType->GetProp(nProp) : nullptr;
    int nWidth = 0;
    int nHeight = 0;
    // The width check protects the division below, and the mouth is needed because the prop takes
    // its group from it.
    if (!pKind || !TextureSize(pKind->m_pTexture, &nWidth, &nHeight) || nWidth <= 0 || !m_pMouth)
        return;
    const D3DXVECTOR2 vAxis(fAxisX, fAxisY);
    const float w = Length(vAxis);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(w > 0.0f))
        return;
    TFacePropPlacement prop;
    prop.pKind = pKind;
    prop.box.m_fWidth = w;
    // The height keeps the picture's proportions: a prop 40 wide with a 128 by 64 texture becomes
    // 20 high.
    prop.box.m_fHeight = w * static_cast<float>(nHeight) / static_cast<float>(nWidth);
    prop.box.m_vCenter = D3DXVECTOR2(fCenterX, fCenterY);
    prop.box.m_vAxisX = vAxis / w;
    prop.box.m_vAxisY = ClipOnAxisYFor(prop.box.m_vAxisX);
    // Allocated after the other checks, so the early returns have nothing to give back.
    prop.pClipOn = AllocClipOn();
    if (!prop.pClipOn)
    {
        DebugLog("a face prop was not added: no clip-on is free");
        return;
    }
    char szName[32];
    // The number is the current count plus one, so a name can recur after a removal. Props are
    // looked up by clip-on pointer, not by name.
    std::snprintf(szName, sizeof(szName), "Prop%d", m_Props.GetSize() + 1);
    prop.pClipOn->Init(szName);
    prop.pClipOn->AttachToGroup(szName, m_pMouth->GetOwnerGroup());
    prop.pClipOn->Setup(prop.box, nullptr);
    prop.pClipOn->SetTexture(pKind->m_pTexture);
    prop.vCenter = prop.box.m_vCenter;
    prop.vAxis = prop.box.m_vAxisX;
    prop.fSize = w;
    m_Props.Add(prop);
}

void CJellyFace::RemoveProp(CJellyClipOn* pProp)
{
    for (int i = 0; i < m_Props.GetSize(); ++i)
    {
        if (m_Props[i].pClipOn == pProp)
        {
            // Copied first, because after the removal slot i no longer stands for this prop.
            CJellyClipOn* pClipOn = m_Props[i].pClipOn;
            m_Props.RemoveAtSwap(i);
            if (pClipOn)
                pClipOn->SetTexture(nullptr);
            ReleaseClipOn(pClipOn);
            return;
        }
    }
}

// The result points into an entry of m_Props, so use it before props are added or removed.
COrientedBoundingBox2D* CJellyFace::FindPropBox(const CJellyClipOn* pProp)
{
    for (TFacePropPlacement& prop : m_Props)
    {
        if (pProp && prop.pClipOn == pProp)
            return &prop.box;
    }
    return nullptr;
}

void CJellyFace::RebindProp(CJellyClipOn* pProp)
{
    for (TFacePropPlacement& prop : m_Props)
    {
        if (!pProp || prop.pClipOn != pProp)
            continue;
        pProp->BindToTriangles(prop.box);
        // Off the body (no anchor) the prop stays where the box puts it.
        pProp->m_vAxisX = prop.box.m_vAxisX;
        pProp->m_vAxisY = prop.box.m_vAxisY;
        pProp->UpdatePlacement(nullptr);
        // Copied after UpdatePlacement, so the entry holds the placement the clip-on really took.
        prop.vCenter = pProp->m_vCenter;
        prop.vAxis = pProp->m_vAxisX;
        prop.fSize = pProp->m_fWidth;
        return;
    }
}

void CJellyFace::OnResetDevice()
{
    ShowClipFrame(m_pEyesVideo);
    ShowClipFrame(m_pMouthVideo);
    for (TFacePropPlacement& prop : m_Props)
    {
        if (prop.pClipOn)
            ShowClipFrame(prop.pClipOn->GetVideo());
    }
}

void CJellyFace::Smile()
{
    // A smile never interrupts another smile or speech.
    if (m_nMouthState != kMouthIdle || !m_pGroup)
        return;
    // A body with 3 powders and 18 balls stays serious; a fourth powder or a nineteenth ball is
    // enough.
    if (m_pGroup->m_dwNumPowders <= kSmileMinPowdersAbove && m_pGroup->m_dwNumBalls < kSmileMinBalls)
        return;
    InstanceClip(m_pMouthVideo, m_pType ? m_pType->m_pSmileIn : nullptr);
    RestartClip(m_pMouthVideo);
    m_nMouthState = kMouthSmileIn;
    if (m_pMouth)
        m_pMouth->SetVideo(m_pMouthVideo);
    // The pitch uses a second draw, made only when the sound plays: a draw of 0.5 gives 0.8 + 0.4
    // * 0.5 = 1.0.
    if (DCR_GetRandomUnit() < kSmileSoundChance)
        PlaySceneSound(kSmileSound, 1.0f, kSmilePitchBase + kSmilePitchSpread * DCR_GetRandomUnit());
}

// Unlike Smile, this does not wait for an idle mouth: speech replaces whatever the mouth was
// doing. The text is kept in m_TalkText, and null counts as empty.
void CJellyFace::Say(const char* pszText, float fSeconds)
{
    RestartClip(m_pMouthVideo);
    PauseClip(m_pMouthVideo);
    m_nMouthState = kMouthTalking;
    m_TalkText = pszText ? pszText : "";
    m_TalkText.MakeLower();
    m_fTalkDuration = fSeconds;
    m_fTalkTime = 0.0f;
    RestartClip(m_pEyesVideo);
    m_bBlinking = 1;
}

void CJellyFace::ReactToExplosion(CPowderBall* pBomb)
{
    if (m_nMouthState != kMouthIdle || !pBomb || !m_pGroup)
        return;
    // The reach varies from call to call: a draw of 0.5 gives 300 + 200 * 0.5 = 400. Distances are
    // compared squared, which spares a square root.
    const float r = kExplosionRadius + kExplosionRadiusSpread * DCR_GetRandomUnit();
    const D3DXVECTOR2 d = m_pGroup->m_vCentre - pBomb->m_vCenter;
    if (d.x * d.x + d.y * d.y >= r * r)
        return;
    const float v = DCR_GetRandomUnit();
    const CGameScene* pScene = gGlobalPointerToScene;
    const bool bHeld = pScene && pScene->FindControllerOfGroup(m_pGroup);
    float fHold = 0.0f;
    // A draw of 0.9 gives the long look, but on a group held by a controller it falls through to
    // the short one. A draw of 0.5 or less gives no reaction.
    if (v > kLongLookChance && !bHeld)
        fHold = kLongLook;
    else if (v > kShortLookChance)
        fHold = kShortLook;
    else
        return;
    // Smile may refuse a small body; the face still looks at the bomb.
    Smile();
    LookAtPoint(pBomb->m_vCenter, fHold);
}

// Turns a gaze at a group into a gaze at its last centre, so the group must still be alive when
// this is called. The null test matters because a gaze at a point also has a null target.
void CJellyFace::ForgetGazeTarget(CPowderGroup* pGroup)
{
    if (m_nGazeMode != kGazeChosen || m_pGazeTarget != pGroup || !pGroup)
        return;
    m_vGazePoint = pGroup->m_vCentre;
    // Only ever shortens the look: with a draw of 0.5 a hold of 2.5 drops to 1.5, while one of 0.4
    // stays.
    m_fGazeHold = std::fmin(m_fGazeHold, 1.0f + DCR_GetRandomUnit());
    m_pGazeTarget = nullptr;
}

void CJellyFace::LookAtGroup(CPowderGroup* pGroup, float fHold)
{
    m_fBlinkTimer -= kLookAwayBlink;
    m_nGazeMode = kGazeChosen;
    // A plain pointer is kept, so ForgetGazeTarget has to be called before the group is destroyed.
    m_pGazeTarget = pGroup;
    m_fGazeHold = fHold;
}

void CJellyFace::LookAtPoint(const D3DXVECTOR2& vPoint, float fHold)
{
    m_fBlinkTimer -= kLookAwayBlink;
    m_nGazeMode = kGazeChosen;
    // A null target marks the gaze as one at a fixed point, which ForgetGazeTarget then leaves
    // alone.
    m_pGazeTarget = nullptr;
    m_vGazePoint = vPoint;
    m_fGazeHold = fHold;
}
