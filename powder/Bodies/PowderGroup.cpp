#include "powder/Bodies/PowderGroup.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>
#include <climits>

namespace
{
float CurrentSceneTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fSceneTime : 0.0f;
}
} // namespace

CPowderGroup::CPowderGroup()
{
    StoreResetState(CurrentSceneTime());
}

CPowderGroup::~CPowderGroup()
{
    // Called directly, not through the table: a subclass part is already gone here.
    if (HoldsAnything())
        CPowderGroup::Release();
}

// The face and the voices are left alone: a reset group keeps what it holds until Release.
void CPowderGroup::StoreResetState(float fSceneTime)
{
    m_nJellyType = JELLY_DROBBLE;
    m_dwFlags = 0;
    m_abCuePlayed[0] = 0;
    m_abCuePlayed[1] = 0;
    m_dwNumPowders = 0;
    m_dwNumStuckBalls = 0;
    m_nState = GROUP_STATE_NORMAL;
    m_fMass = 0.0f;
    m_bSpinPositive = 0;
    m_bClinging = 0;
    m_vContactNormal = D3DXVECTOR2(0.0f, 1.0f);
    m_pTopPowder = nullptr;
    m_bSlideContact = 0;
    m_bLineContact = 0;
    m_bLineContactPrev = 0;
    m_bGroupContact = 0;
    m_bHasTouched = 1;
    m_bReady = 0;
    m_fTimeScale = 1.0f;
    m_bBroken = 0;
    m_bTalent10Used = 0;
    m_bAirborne = 0;
    m_bActed = 0;
    m_bTalent11Used = 0;
    m_bTalent9Used = 0;
    m_nTalkLinesLeft = -1;
    m_dwNormalPowdersAtEnd = 0;
    m_fStateTime = 0.0f;
    m_fNextSpinSound = 0.0f;
    m_fPeakSpin = 0.0f;
    for (int i = 0; i < kGroupLaunchHistory; ++i)
    {
        m_afLaunchTime[i] = -FLT_MAX;
        m_avLaunchPos[i] = D3DXVECTOR2(FLT_MAX, FLT_MAX);
    }
    m_fStateDuration = 5.0f;
    m_fRestTime = 0.0f;
    m_vCentre = D3DXVECTOR2(0.0f, 0.0f);
    m_vVelocity = D3DXVECTOR2(0.0f, 0.0f);
    m_fSlideLevel = 0.0f;
    m_fSlideAmount = 0.0f;
    m_bSlideReported = 0;
    m_pSlideLine = nullptr;
    m_Trail.Resize(kGroupTrailLength);
    for (D3DXVECTOR2& vPoint : m_Trail)
        vPoint = D3DXVECTOR2(0.0f, 0.0f);
    m_fTrailTimer = 0.0f;
    m_vActionStartPos = D3DXVECTOR2(0.0f, 0.0f);
    m_fActionDistance = 0.0f;
    m_fSlideGlow = 0.0f;
    m_fHighlight = 0.0f;
    m_fPulse = 0.0f;
    m_nSelection = NUDGE_FREE;
    m_vNudgeVelocity = D3DXVECTOR2(0.0f, 0.0f);
    m_vNudgeCentre = D3DXVECTOR2(0.0f, 0.0f);
    m_fNudgeContactTime = 0.0f;
    m_fLastContactTime = fSceneTime;
    m_fLastSlideContactTime = fSceneTime;
    m_fImpactLevel = 0.0f;
    m_fRollLevel = 0.0f;
    m_nActionMode = 0;
    m_fActionTime = 0.0f;
    m_vPrevVelocity = D3DXVECTOR2(0.0f, 0.0f);
    m_vLaunchPos = D3DXVECTOR2(-FLT_MAX, -FLT_MAX);
    m_nLaunchFrame = -INT_MAX;
    m_fDrag = 50.0f;
    m_fSpinForce = 3000.0f;
    m_fLeadForce = 50000.0f;
    for (int& bFlag : m_abStuntFlags)
        bFlag = 0;
    m_nStuntCount = 0;
    m_nSlideCount = 0;
}

void CPowderGroup::Reset()
{
    StoreResetState(CurrentSceneTime());
}

bool CPowderGroup::HoldsAnything() const
{
    return !m_Balls.IsEmpty() || !m_Powders.IsEmpty() || !m_Springs.IsEmpty() || !m_Elements.IsEmpty() ||
           !m_Attachments.IsEmpty() || m_pFace || m_pImpactVoice || m_pRollVoice || m_pVoice ||
           m_pActionSound || m_pSlideVoice || m_pEmitter;
}

void CPowderGroup::OnGroupRemoved(CPowderGroup* pRemoved)
{
    for (CPowderBall* pPowder : m_Powders)
        pPowder->OnGroupRemoved(pRemoved);
    if (m_pFace)
        m_pFace->ForgetGazeTarget(pRemoved);
}

void CPowderGroup::RecordSlide(CLineObject* pLine, float fWeight)
{
    m_pSlideLine = pLine;
    if (fWeight > m_fSlideAmount)
        m_fSlideAmount = fWeight;
}

float CPowderGroup::GetGravityShare() const
{
    if (m_nState != GROUP_STATE_AFTER_ACTION)
        return 1.0f;
    // A zero or negative length means the state is over: no pull remains (and nothing is divided by 0).
    if (!(m_fStateDuration > 0.0f))
        return 0.0f;
    return (1.0f - m_fStateTime / m_fStateDuration) * kAfterActionGravityShare;
}

int CPowderGroup::GetColorID() const
{
    return m_Powders.IsEmpty() ? -1 : m_Powders[0]->m_nColorID;
}

// The face had its one update of the step in the contact analysis; a second would run its clips and
// checks twice as fast.
void CPowderGroup::UpdateFace() {}

// The last Drobble's tint in the air-strike and qualification events is its motion glow.
void CPowderGroup::UpdateFaceTint(float)
{
    EmitPlayerGlow();
}
