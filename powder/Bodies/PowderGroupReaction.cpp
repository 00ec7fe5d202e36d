#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Bodies/ActionEnvelope.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/GroupActionHelpers.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/TalkingPose.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/ProfileTalents.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{
// A fall below this hands nothing over yet.
constexpr float kNoFall = 1e-6f;
// The spin the action gives the body: per unit of horizontal action speed, the tangential speed of
// every ball around the centre.
constexpr float kSpinShare = 0.3f;

constexpr int kAirStrikeRiseSound = 90;
constexpr int kAirActionRiseSound = 92;
constexpr int kRiseVoice = 27;
constexpr float kRiseVoiceChance = 0.125f;

// The squeeze of a clinging body: velocity damping and a push against the action direction.
constexpr float kClingDamping = 100.0f;
constexpr float kClingSqueezeHard = 500000.0f;
constexpr float kClingSqueezeSoft = 200000.0f;
// The air strike's squeeze of a free body.
constexpr float kFreeSqueeze = 200000.0f;
// A slow body in contact leans back against the action direction.
constexpr float kContactLeanSpeed = 200.0f;
constexpr float kContactLean = 500.0f;
constexpr float kBallisticPull = 3000.0f;

// What every ball of one reaction step is shaped by.
struct TBallShaping
{
    int nMode;
    D3DXVECTOR2 vDirection;
    D3DXVECTOR2 vCentre;
    TActionEnvelope envelope;
    bool bClinging;
    bool bContact;
    bool bSlowGroup;
};

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

D3DXVECTOR2 UnitOf(const D3DXVECTOR2& v)
{
    D3DXVECTOR2 vUnit;
    D3DXVec2Normalize(&vUnit, &v);
    return vUnit;
}

// The direction each step starts from: the charging pose follows the aim, a clinging talker sways.
void SetUpDirection(CPowderGroup& group, const CGameScene& scene)
{
    if (group.m_nActionMode == ACTION_MODE_CHARGING)
    {
        if (const CPlayerController* pController = FirstPlayerController(&scene))
            group.m_vPrevVelocity = pController->m_vLaunchVelocity;
        return;
    }
    if (group.m_nActionMode != ACTION_MODE_TALKING || !group.m_bClinging || !group.m_pFace)
        return;
    if (!ComputeTalkingSway(group, &group.m_vPrevVelocity))
    {
        group.m_vPrevVelocity = D3DXVECTOR2();
        group.m_nActionMode = ACTION_MODE_NONE;
    }
}

// While it rises, an action still turns with the player's aim.
void FollowAim(CPowderGroup& group, const CGameScene& scene)
{
    if (const CPlayerController* pController = FirstPlayerController(&scene))
        group.m_vPrevVelocity = pController->m_vAimDir * Length(group.m_vPrevVelocity);
}

void PlayRiseCue(CPowderGroup& group)
{
    switch (group.m_nActionMode)
    {
    case ACTION_MODE_AIR_STRIKE:
        PlaySceneSound(kAirStrikeRiseSound, 1.0f, 1.0f);
        PlayVoiceWithChance(group, kRiseVoiceChance, kRiseVoice, EVoicePitch::Narrow);
        break;
    case ACTION_MODE_BALLISTIC:
        PlayVoiceWithChance(group, kRiseVoiceChance, kRiseVoice, EVoicePitch::Narrow);
        break;
    case ACTION_MODE_AIR_ACTION:
        PlaySceneSound(kAirActionRiseSound, 1.0f, 1.0f);
        break;
    default:
        break;
    }
}

// The action direction plus a spin around the centre whose sense follows the horizontal direction;
// the re-launch pushes straight. A ball at the centre has no tangent and gets no spin.
D3DXVECTOR2 BallDirection(const CBasicBall& ball, const TBallShaping& shaping)
{
    const D3DXVECTOR2& f = shaping.vDirection;
    if (shaping.nMode == ACTION_MODE_RELAUNCH)
        return f;
    const D3DXVECTOR2 n = UnitOf(ball.m_vPos - shaping.vCentre);
    return f + D3DXVECTOR2(n.y, -n.x) * (f.x * kSpinShare);
}

D3DXVECTOR2 SqueezeForce(const CBasicBall& ball, const D3DXVECTOR2& g, const TBallShaping& shaping)
{
    const float v = shaping.envelope.fV;
    const float v2 = v * v;
    const float v4 = v2 * v2;
    if (shaping.bClinging)
    {
        const float w = std::clamp(std::fabs(v - 0.5f) * 2.0f, 0.0f, 1.0f);
        const float fSqueeze = (v4 * kClingSqueezeHard + v2 * kClingSqueezeSoft) * shaping.envelope.fK;
        return -(ball.m_vVel * ((1.0f - w) * kClingDamping)) - UnitOf(g) * fSqueeze;
    }
    if (shaping.nMode == ACTION_MODE_AIR_STRIKE && !shaping.bContact)
    {
        if (shaping.envelope.fFall < kNoFall && !ball.m_pRestLine)
            return ball.m_vVel * (1.0f - v4) - g * (v4 * kFreeSqueeze);
        return D3DXVECTOR2();
    }
    if (shaping.bContact && shaping.bSlowGroup)
        return -(g * (v * kContactLean));
    return D3DXVECTOR2();
}

bool HasActionForce(int nMode)
{
    return nMode == ACTION_MODE_CHARGING || nMode == ACTION_MODE_AIR_STRIKE || nMode == ACTION_MODE_TALKING ||
           nMode == ACTION_MODE_BALLISTIC;
}

D3DXVECTOR2 ActionForce(const CBasicBall& ball, const D3DXVECTOR2& g, const TBallShaping& shaping)
{
    switch (shaping.nMode)
    {
    case ACTION_MODE_CHARGING:
    case ACTION_MODE_AIR_STRIKE:
    case ACTION_MODE_TALKING:
        return SqueezeForce(ball, g, shaping);
    case ACTION_MODE_BALLISTIC:
        return -(g * (shaping.envelope.fV * kBallisticPull));
    default:
        return D3DXVECTOR2();
    }
}

void ShapeBall(CBasicBall& ball, const TBallShaping& shaping, CGameScene& scene)
{
    const float fFall = shaping.envelope.fFall;
    if (ball.IsStuck() && fFall > kNoFall)
        ball.Unstick(scene.m_PhysicsHost);
    // While a mode without forces is still rising nothing reaches the ball: the direction is not
    // worked out for nothing.
    if (fFall <= 0.0f && !HasActionForce(shaping.nMode))
        return;
    const D3DXVECTOR2 g = BallDirection(ball, shaping);
    ball.m_vVel = ball.m_vVel * (1.0f - fFall) + g * fFall;
    ball.m_vForce += ActionForce(ball, g, shaping);
}
} // namespace

void CPowderGroup::UpdateActionReaction()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    const bool bAirStrikeTalent = ProfileHasTalent(TALENT_AIR_STRIKE) != 0;
    const TActionTiming timing = GetActionTiming(m_nActionMode, bAirStrikeTalent, m_nTalkLinesLeft);
    SetUpDirection(*this, *pScene);

    const float t0 = m_fActionTime;
    const float t = t0 + pScene->m_fStepTime;
    m_fActionTime = t;
    if (t < timing.fRise && m_nActionMode != ACTION_MODE_TALKING)
        FollowAim(*this, *pScene);
    if (t0 < timing.fRise && timing.fRise <= t)
        PlayRiseCue(*this);

    const TActionClock clock{t, pScene->m_fSceneTime, pScene->m_fRealTime};
    const TActionEnvelope envelope = EvaluateActionEnvelope(m_nActionMode, timing, bAirStrikeTalent, clock);
    // Talking stops the moment anything else moves the body or time slows down.
    if (m_nActionMode == ACTION_MODE_TALKING && (envelope.fFall > kNoFall || pScene->m_bSlowMotion))
    {
        m_nActionMode = ACTION_MODE_NONE;
        return;
    }

    const TBallShaping shaping{m_nActionMode,
                               m_vPrevVelocity,
                               m_vCentre,
                               envelope,
                               m_bClinging != 0,
                               (m_bLineContact | m_bSlideContact) != 0,
                               Length(m_vVelocity) < kContactLeanSpeed};
    for (CBasicBall* pBall : m_Balls)
        ShapeBall(*pBall, shaping, *pScene);

    if (t >= timing.fRise + timing.fFall)
    {
        m_nActionMode = ACTION_MODE_NONE;
        StopAndReleaseVoice(m_pActionSound);
    }
}
