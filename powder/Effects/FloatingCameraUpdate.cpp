// The camera's frame: the first placement, the mode's targets and strengths, the springs, the shakes,
// the roll, the view and the projection.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/math/FastTrig.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMathConstants.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/CameraFocusSprite.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Effects/FloatingCameraRules.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first group holds lens depth, spring and tilt values. PlaceFirstTime copies the damping,
// tilt and first strength values into members, and IntegrateSprings reads the members, not these
// constants.
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 10000.0f;
constexpr float kSpringDamping = 100.0f;
constexpr float kTiltStiffness = 20.0f;
constexpr float kTiltDamping = 4.0f;
constexpr float kFirstStrength = 1000.0f;
// Fifty substeps of 0.05 of the frame step add up to 2.5 frame steps, so the springs run two and a
// half times as fast as the frame clock.
constexpr int kSpringSubsteps = 50;
constexpr float kSubstepShare = 0.05f;
// Caps what one frame feeds the springs: a substep is at most 0.05 * 0.05 = 0.0025. With both
// dampings at 100, a substep then takes at most 200 * 0.0025 = half of the speed along the pull,
// which keeps the integration stable.
constexpr float kLongestFrame = 0.05f;
constexpr float kSpringRest = 1e-6f;
constexpr float kShakeKick = 0.2f;
// Blur: the camera lets the game's blur fall to this floor by 0.15 a second.
constexpr float kBlurFloor = 0.35f;
constexpr float kBlurFall = 0.15f;
// The lens: 45 degrees, narrowing by 0.02 degree a unit once the eye is 150 units closer than the
// default eye.
constexpr float kWideLensDegrees = 45.0f;
constexpr float kLensNarrowing = 0.02f;
constexpr float kLensFreeApproach = 150.0f;
// Requests are spring strengths a mode asks for. EaseStrengths turns them into the strengths in
// use, so a mode never sets those directly.
constexpr float kDefaultRequest = 100.0f;
constexpr float kRestRequest = 50.0f;
constexpr float kRestRequestRise = 100.0f;
constexpr float kFollowRequest = 700.0f;
constexpr float kFollowEcho = 0.6f;
constexpr float kEdgeMargin = 100.0f;
constexpr float kReturnRequest = 400.0f;
constexpr float kSettleRequest = 2500.0f;
constexpr float kEaseKeep = 0.9f;
constexpr float kBlendRise = 2.0f;

// The orbit of mode 4: a slow sway across the direction (1, 0.3) and a drift along it.
constexpr float kOrbitSway = 25.0f;
constexpr float kOrbitDriftRate = 0.25f;
constexpr float kOrbitSwayRate = 0.5f * 0.035f;
constexpr float kFocusRequestFloor = 100.0f;
constexpr float kFocusRequestStart = 200.0f;
constexpr float kFocusRequestFall = 400.0f;
constexpr float kSpecialRequestStart = 1200.0f;
constexpr float kSpecialRequestFall = 2400.0f;
constexpr float kFocusBlurFloor = 0.5f;
constexpr float kFocusBlurFall = 0.02f;

float SceneStepTime()
{
    // Without a scene the step is zero, which leaves the blend in Update where it is.
    return gGlobalPointerToScene ? gGlobalPointerToScene->GetStepTime() : 0.0f;
}

// One damped spring pulling a point towards its target.
void PullTowards(D3DXVECTOR3& vPoint, D3DXVECTOR3& vVelocity, const D3DXVECTOR3& vTarget, float fBlend,
                 float fStrength, float fAxialDamping, float fDamping, float dt)
{
    // The blend scales the offset before the rest test. A blend of 0 therefore gives no force at
    // all, damping included, and the point coasts on at its present velocity.
    const D3DXVECTOR3 D = (vTarget - vPoint) * fBlend;
    const float L = D3DXVec3Length(&D);
    D3DXVECTOR3 vForce(0.0f, 0.0f, 0.0f);
    if (L > kSpringRest)
    {
        const D3DXVECTOR3 n = D / L;
        // Damping acts twice along the line to the target and once across it, so sideways motion
        // dies out more slowly. At strength 1000 critical damping is 2 * sqrt(1000), about 63; the
        // 200 along the line is well above it, so the point closes in without swinging past.
        vForce = n * (-fAxialDamping * D3DXVec3Dot(&n, &vVelocity)) - vVelocity * fDamping + D * fStrength;
    }
    // The velocity changes first and the new one moves the point. Swapping the two lines would
    // make the integration less stable.
    vVelocity += vForce * dt;
    vPoint += vVelocity * dt;
}

// A stronger request is approached by a tenth of the gap per call, a weaker one is taken at once.
// From 50 towards 700 the first call gives 0.9 * 50 + 0.1 * 700 = 115. The rise counts calls, not
// time.
float Ease(float fStrength, float fRequest)
{
    return fRequest > fStrength ? kEaseKeep * fStrength + (1.0f - kEaseKeep) * fRequest : fRequest;
}
} // namespace

void CFloatingCamera::Update()
{
    const float fStep = CameraFrameStep();
    if (m_bFirstUpdate)
        PlaceFirstTime();
    if (m_nMode != kCameraModeAction)
        DropActionSound();
    CheckAutoActionCam();
    float& fBlur = CameraBlurAmount();
    // The fall comes before UpdateMode, because the sprite focus may raise the blur again in the
    // same frame.
    fBlur = std::max(kBlurFloor, fBlur - kBlurFall * fStep);
    // Runs before the springs, so the lens follows the eye position the previous frame ended with.
    UpdateProjection();

    // Both requests start afresh each frame. A mode that sets none, such as a follow that has lost
    // its target, gets these values.
    m_fEyeRequest = kDefaultRequest;
    m_fLookAtRequest = kDefaultRequest;
    UpdateMode(fStep);
    // After a settle starts, the default mode's weak request is replaced by a strong one that
    // fades: 1250 at a settle time of 0.5, and 50 from 0.98 on. The time only advances in the
    // default mode, so another mode pauses the settling.
    if (m_fSettleTime < 1.0f && m_nMode == kCameraModeDefault)
    {
        const float fRequest = std::max(kRestRequest, kSettleRequest * (1.0f - m_fSettleTime));
        m_fEyeRequest = fRequest;
        m_fLookAtRequest = fRequest;
        m_fSettleTime += fStep;
    }
    EaseStrengths();
    // Must follow UpdateMode, which moves the targets, and precede the springs, which pull the
    // look-at point to the constrained target and not to the raw one.
    ConstrainLookAtTarget();

    const float dt = kSubstepShare * std::min(kLongestFrame, fStep);
    IntegrateSprings(dt);
    // Replaces the shortened distance PlaceFirstTime leaves behind, so only the start is close.
    m_fDistance = CameraDistanceForAspect(m_fAspect);
    ApplyShakeImpulses(dt);
    // Up is reset every frame, so what UpdateUpVector does to it cannot pile up from frame to
    // frame.
    m_vUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    UpdateUpVector(m_vUp);
    // From 0 the blend needs half a unit of scene step time to reach 1. PullTowards multiplies the
    // offset by it, so the pull grows in softly.
    m_fBlend = std::clamp(m_fBlend + kBlendRise * SceneStepTime(), 0.0f, 1.0f);
    if (m_bRefit)
        FitToMainLayer();
    D3DXMatrixLookAtRH(&m_matView, &m_vEye, &m_vLookAt, &m_vUp);
    PlaceBackgroundLayer();
}

void CFloatingCamera::PlaceFirstTime()
{
    // The aspect has to be known before the distance is derived from it. m_bFirstUpdate is still
    // set here, so the field of view is left alone: there is no eye position yet to derive it
    // from.
    UpdateProjection();
    m_fDistance = CameraDistanceForAspect(m_fAspect);
    // The overview centres on the level bounds: they are found before the first placement uses them,
    // not only in the first mode step after it (which would start the camera over the level's origin).
    ComputeLevelBounds();
    FitToMainLayer();
    // The camera starts at half to two-thirds of its distance, a little off centre; the springs then
    // pull it out to the overview.
    m_fDistance *= 0.5f + 0.15f * DCR_GetRandomUnit();
    D3DXVECTOR3 vEye;
    D3DXVECTOR3 vLookAt;
    ComputeDefaultView(vEye, vLookAt);
    const float r = DCR_GetRandomUnit();
    const float r2 = DCR_GetRandomUnit();
    const float a = DCR_GetRandomUnit() * 2.0f * D3DX_PI;
    const float b = DCR_GetRandomUnit() * 2.0f * D3DX_PI;
    // The eye moves off centre by a random angle and a radius that starts at 100; a random value
    // of 0.5 gives 125. The look-at point gets its own angle and radius, 75 for 0.5, so the first
    // view is slightly slanted.
    vEye.x += (100.0f + 50.0f * r) * FastCos(a);
    vEye.y += (100.0f + 50.0f * r) * FastSin(a);
    vLookAt.x -= 50.0f * (r2 + 1.0f) * FastCos(b);
    vLookAt.y -= 50.0f * (r2 + 1.0f) * FastSin(b);
    RandomizeDrift();
    m_vEyeTarget = vEye;
    m_vEye = vEye;
    m_vLookAtTarget = vLookAt;
    m_vLookAt = vLookAt;
    // The targets must be set before this call. Its result is copied to both the look-at point and
    // its target, so the look-at spring starts without an offset.
    ConstrainLookAtTarget();
    m_vLookAt = m_vConstrainedLookAt;
    m_vLookAtTarget = m_vConstrainedLookAt;
    m_vEye = m_vEyeTarget;
    m_vEyeVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vLookAtVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_fEyeAxialDamping = kSpringDamping;
    m_fEyeDamping = kSpringDamping;
    m_fLookAtAxialDamping = kSpringDamping;
    m_fLookAtDamping = kSpringDamping;
    m_fTiltStiffness = kTiltStiffness;
    m_fTiltDamping = kTiltDamping;
    m_fEyeStrength = kFirstStrength;
    m_fLookAtStrength = kFirstStrength;
    m_fTiltSign = 0.0f;
    m_fTilt = 0.0f;
    m_fTiltVelocity = 0.0f;
    m_fTiltTarget = 0.0f;
    m_vDrift = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Cleared last, since UpdateProjection reads it to tell whether the eye has been placed.
    m_bFirstUpdate = 0;
}

void CFloatingCamera::UpdateProjection()
{
    // The projection has the shape of the picture's frame, so a letterboxed picture is not stretched.
    // A frame without height keeps the last shape.
    if (gGlobalGameManager)
    {
        // Called before the viewport is read, so the aspect comes from the frame as this call
        // leaves it.
        gGlobalGameManager->ApplyLetterbox16x10();
        const D3DVIEWPORT9& frame = gGlobalGameManager->m_Viewport;
        if (frame.Height != 0)
            m_fAspect = static_cast<float>(frame.Width) / static_cast<float>(frame.Height);
    }
    else if (const CGraphicsDevice* graphics = GetGraphicsDevice())
    {
        const D3DSURFACE_DESC& back = graphics->GetBackBufferDesc();
        if (back.Height != 0)
            m_fAspect = static_cast<float>(back.Width) / static_cast<float>(back.Height);
    }
    if (!m_bFirstUpdate)
    {
        D3DXVECTOR3 vDefaultEye;
        D3DXVECTOR3 vDefaultLookAt;
        ComputeDefaultView(vDefaultEye, vDefaultLookAt);
        // The eye looks from positive z, so a smaller z is closer. With the default eye at z 1000
        // and the eye at 750, the excess is 250 - 150 = 100 and the lens narrows to 45 - 2 = 43
        // degrees. Moving farther out than the default never widens it.
        const float fCloser = std::max(0.0f, vDefaultEye.z - m_vEye.z - kLensFreeApproach);
        m_fFovY = (kWideLensDegrees - kLensNarrowing * fCloser) * (D3DX_PI / 180.0f);
    }
    D3DXMatrixPerspectiveFovRH(&m_matProjection, m_fFovY, m_fAspect, kNearPlane, kFarPlane);
}

void CFloatingCamera::UpdateMode(float fStep)
{
    switch (m_nMode)
    {
    case kCameraModeDefault:
        ComputeLevelBounds();
        AimAtDefaultView();
        // Ramps from 0 to 50 over the first 0.5 of mode time, for instance 20 at 0.2, so the pull
        // to the overview starts gently.
        m_fEyeRequest = std::min(kRestRequest, kRestRequestRise * m_fModeTime);
        m_fLookAtRequest = m_fEyeRequest;
        m_fModeTime += fStep;
        break;
    case kCameraModeFollow:
        UpdateFollowMode(fStep);
        break;
    case kCameraModeAction:
        UpdateActionCam(fStep);
        break;
    case kCameraModeSpriteFocus:
        UpdateSpriteFocusMode(fStep);
        break;
    case kCameraModeReturn:
        m_fModeTime += fStep;
        ComputeLevelBounds();
        AimAtDefaultView();
        m_fEyeRequest = kReturnRequest;
        m_fLookAtRequest = kReturnRequest;
        // The return lasts for m_fModeDuration and ends by time alone, whether or not the eye has
        // arrived.
        if (m_fModeTime > m_fModeDuration)
            ReleaseTarget();
        break;
    default:
        break;
    }
}

void CFloatingCamera::UpdateFollowMode(float fStep)
{
    if (!m_pTarget)
    {
        // With the target gone the camera lingers: the aim is not touched, so the springs go on
        // towards the last targets until the time runs out and the default mode takes over.
        m_fLinger -= fStep;
        if (m_fLinger < 0.0f)
        {
            m_nMode = kCameraModeDefault;
            m_fLinger = 0.0f;
        }
        return;
    }
    const CGameScene* pScene = gGlobalPointerToScene;
    const D3DXVECTOR2& c = m_pTarget->m_vCentre;
    // Near any of the four level edges the follow ends. With the left edge at -500, a centre at x
    // = -430 is 70 away, under the margin of 100. The distance counts on both sides of the edge.
    if (pScene &&
        (std::fabs(c.x - pScene->m_fLeft) < kEdgeMargin || std::fabs(c.x - pScene->m_fRight) < kEdgeMargin ||
         std::fabs(c.y - pScene->m_fBottom) < kEdgeMargin || std::fabs(c.y - pScene->m_fTop) < kEdgeMargin))
    {
        BeginReturn();
        return;
    }
    m_fModeTime += fStep;
    AimAtObject(m_pTarget, 0.0f, kFollowEcho);
    m_fEyeRequest = kFollowRequest;
    m_fLookAtRequest = kFollowRequest;
}

void CFloatingCamera::UpdateSpriteFocusMode(float fStep)
{
    const ICameraFocusSprite* pSprite = m_pFocusSprite;
    // A sprite the camera cannot read counts as one that has started to fade out.
    if (!pSprite)
    {
        BeginReturn();
        return;
    }
    // Unlike the null case, this one carries on after BeginReturn: the sprite is still aimed at
    // for the rest of this frame, through the local pointer.
    if (pSprite->GetRemainingLife() < pSprite->GetFadeOutTime())
        BeginReturn();
    else
        m_fModeTime += fStep;
    const float t = m_fModeTime;
    D3DXVECTOR3 v(1.0f, 0.3f, 0.0f);
    // Unit length makes kOrbitSway the true amplitude in level units.
    D3DXVec3Normalize(&v, &v);
    // Runs between -12.5 and 37.5 units along v. IntegrateSprings adds it to the eye's goal only,
    // so the eye slides against the look-at point and the view angle changes.
    m_vDrift = v * (kOrbitSway * (0.5f - std::sin(kOrbitDriftRate * t)));
    // (v.y, -v.x) is v turned by a right angle. This sway shifts the point aimed at, starting at
    // the full 25 units when t is 0.
    const D3DXVECTOR3 q = pSprite->GetFocusPosition() +
                          D3DXVECTOR3(v.y, -v.x, 0.0f) * (kOrbitSway * std::cos(kOrbitSwayRate * t));
    AimAtPointAtDistance(q, 0.0f, m_fOrbitDistance);
    float& fBlur = CameraBlurAmount();
    if (m_bSpecialFocus)
    {
        // Starts hard and reaches the floor of 100 at t = 1100 / 2400, about 0.46; the ordinary
        // focus below gets there at 0.25.
        m_fEyeRequest = std::max(kFocusRequestFloor, kSpecialRequestStart - kSpecialRequestFall * t);
        // Only lifts the blur, and has no effect once t passes 1. The ordinary focus instead
        // overwrites the blur, which sinks from 1 to 0.5 over 25 units of time.
        fBlur = std::max(fBlur, 1.0f - t);
    }
    else
    {
        m_fEyeRequest = std::max(kFocusRequestFloor, kFocusRequestStart - kFocusRequestFall * t);
        fBlur = std::max(kFocusBlurFloor, 1.0f - kFocusBlurFall * t);
    }
    m_fLookAtRequest = m_fEyeRequest;
}

void CFloatingCamera::EaseStrengths()
{
    m_fEyeStrength = Ease(m_fEyeStrength, m_fEyeRequest);
    m_fLookAtStrength = Ease(m_fLookAtStrength, m_fLookAtRequest);
}

void CFloatingCamera::IntegrateSprings(float dt)
{
    // The goal stays fixed for the whole frame; only the points and velocities change between
    // substeps.
    const D3DXVECTOR3 vEyeGoal = m_vEyeTarget + m_vDrift;
    for (int i = 0; i < kSpringSubsteps; ++i)
    {
        PullTowards(m_vEye, m_vEyeVelocity, vEyeGoal, m_fBlend, m_fEyeStrength, m_fEyeAxialDamping,
                    m_fEyeDamping, dt);
        PullTowards(m_vLookAt, m_vLookAtVelocity, m_vConstrainedLookAt, m_fBlend, m_fLookAtStrength,
                    m_fLookAtAxialDamping, m_fLookAtDamping, dt);
        const float fPull = m_fTiltTarget - m_fTilt;
        // The tilt follows the same rest rule as the points. With stiffness 20 and damping 4,
        // below the critical 2 * sqrt(20) of about 8.9, it swings past its target before it
        // settles.
        const float fAcceleration = std::fabs(fPull) > kSpringRest
                                        ? m_fTiltStiffness * fPull - m_fTiltDamping * m_fTiltVelocity
                                        : 0.0f;
        m_fTiltVelocity += fAcceleration * dt;
        m_fTilt += m_fTiltVelocity * dt;
    }
}

void CFloatingCamera::ApplyShakeImpulses(float dt)
{
    D3DXVECTOR3 vLookAtOffset(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vEyeOffset(0.0f, 0.0f, 0.0f);
    SumShakeOffsets(vLookAtOffset, vEyeOffset);
    if (dt > 0.0f)
    {
        // Only a change in the offset kicks the velocity; a steady offset adds nothing. A change
        // of 1 unit at dt = 0.0025 adds 1 / 0.0025 * 0.2 = 80, which moves the eye 0.2 units in
        // one undamped substep. The springs then bring it back from the next frame on.
        m_vEyeVelocity += (vEyeOffset - m_vPrevEyeShake) / dt * kShakeKick;
        m_vLookAtVelocity += (vLookAtOffset - m_vPrevLookAtShake) / dt * kShakeKick;
    }
    m_vPrevEyeShake = vEyeOffset;
    m_vPrevLookAtShake = vLookAtOffset;
}
