#include "powder/scenes/TargetRoundPlayer.h"

#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/ScriptedInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// How long the player waits at most for the bodies to land and rest before it plays anyway.
constexpr int kLongestLandingWait = 300;
// A quick launch: a third of a second of scene time held (the air strike talent's charge takes 0.6 s).
constexpr int kQuickHoldUpdates = 25;
// Scene time of one update of the headless play (60 updates make 0.8 s).
constexpr float kUpdateSeconds = 1.0f / 75.0f;
// A full charge is held past the charge time and launches by itself.
constexpr int kFullChargeHoldUpdates = 55;
constexpr int kAirStrikeAfter = 8;
// The strike at a bomb is aimed this far past it: the dive falls short of where it points, and a small
// Drobble must come down on the bomb itself to light it.
constexpr float kDiveLead = 20.0f;
constexpr int kLongestFlight = 150;
// After a launch the next move waits for the body's action to be spent (or this long).
constexpr int kShortestWaitAfterLaunch = 40;
constexpr int kLongestWaitAfterLaunch = 300;
constexpr int kSelectWait = 15;
constexpr int kSelectTries = 4;
constexpr int kLongestReadyWait = 150;
// With nothing left to do the player skips a round that has not settled after this much rest.
constexpr int kSkipAfterRest = 150;
// How far each failed try moves the top of the throw at a bomb.
constexpr float kShiftPerTry = 25.0f;
constexpr float kHalfPi = 1.5707964f;
constexpr char kSkipKey = 'R';

float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

D3DXVECTOR2 Unit(const D3DXVECTOR2& v)
{
    const float f = Length(v);
    return f > 0.0f ? v / f : D3DXVECTOR2(1.0f, 0.0f);
}

bool IsInScene(const CGameScene& scene, const CPowderGroup* pGroup)
{
    return pGroup && std::find(scene.m_Groups.begin(), scene.m_Groups.end(), pGroup) != scene.m_Groups.end();
}

bool IsUnlitBomb(const CPowderGroup& group)
{
    if (group.m_nJellyType != JELLY_BOMB || group.m_Powders.IsEmpty())
        return false;
    return std::all_of(group.m_Powders.begin(), group.m_Powders.end(),
                       [](const CPowderBall* pPowder) { return pPowder->m_fPopTime == FLT_MAX; });
}

// The speed of a quick launch along the aim, held kQuickHoldUpdates.
float QuickSpeed(const D3DXVECTOR2& vAim)
{
    const float fHeld = static_cast<float>(kQuickHoldUpdates) * kUpdateSeconds / kChargeTimeWithAirStrike;
    return QuickLaunchSpeed(vAim.y, std::min(1.0f, fHeld));
}

// The downhill direction of the non-sticky line a ball of the group rests on, or none.
bool SlideDirection(const CPowderGroup& group, D3DXVECTOR2& vDown)
{
    for (const CBasicBall* pBall : group.m_Balls)
    {
        const CLineObject* pLine = pBall->m_pRestLine;
        if (!pLine || pLine->m_bSticky || pBall->m_nRestIndex < 0)
            continue;
        const auto nSegment = static_cast<std::uint32_t>(pBall->m_nRestIndex);
        const D3DXVECTOR2 vAlong = pLine->GetSegmentEnd(nSegment) - pLine->GetSegmentStart(nSegment);
        vDown = Unit(vAlong.y > 0.0f ? -vAlong : vAlong);
        return true;
    }
    return false;
}
} // namespace

void CRestWatch::Note(const std::vector<TRestPlace>& places)
{
    std::map<const void*, TTrail> trails;
    for (const TRestPlace& place : places)
    {
        TTrail& trail = trails[place.pBody];
        if (auto it = m_Trails.find(place.pBody); it != m_Trails.end())
            trail = std::move(it->second);
        trail.fRadius = place.fRadius;
        if (place.bEntering)
            trail.centres.clear();
        else
            trail.centres.push_back(place.vCentre);
        if (trail.centres.size() > kWindow)
            trail.centres.erase(trail.centres.begin());
    }
    m_Trails = std::move(trails);
}

void CRestWatch::Note(const CGameScene& scene)
{
    std::vector<TRestPlace> places;
    for (const CPowderGroup* pGroup : scene.m_Groups)
        places.push_back(
            {pGroup, pGroup->m_vCentre, pGroup->m_fRadius, pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT});
    Note(places);
}

bool CRestWatch::IsAtRest() const
{
    for (const auto& [pBody, trail] : m_Trails)
    {
        if (trail.centres.size() < kWindow)
            return false;
        const float fAllowed = std::max(kSmallestAllowance, trail.fRadius);
        if (!(Length(trail.centres.back() - trail.centres.front()) < fAllowed))
            return false;
    }
    return true;
}

CTargetRoundPlayer::CTargetRoundPlayer(CGameScene& scene, CScriptedInput& input)
    : m_Scene(scene), m_Input(input)
{
}

void CTargetRoundPlayer::Restart(int nTry)
{
    m_nTry = nTry;
    m_bAirStrikeUsed = false;
    m_Rest.Forget();
    m_pSlider = nullptr;
    m_Step = EStep::kWaitForLanding;
    m_nStepSince = 0;
    m_Move = TMove();
}

void CTargetRoundPlayer::Enter(EStep step, int nUpdate)
{
    m_Step = step;
    m_nStepSince = nUpdate;
}

CPowderGroup* CTargetRoundPlayer::HeldGroup() const
{
    const CPlayerController* pController = m_Scene.m_nControllers > 0 ? m_Scene.m_apControllers[0] : nullptr;
    return pController ? pController->m_pGroup : nullptr;
}

bool CTargetRoundPlayer::IsAnyEntering() const
{
    if (m_Scene.m_pCurrentRound && m_Scene.m_pCurrentRound->HasGroupsToSpawn())
        return true;
    return std::any_of(m_Scene.m_Groups.begin(), m_Scene.m_Groups.end(),
                       [](const CPowderGroup* pGroup)
                       { return pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT; });
}

bool CTargetRoundPlayer::IsUnmet(const char* pszTarget) const
{
    if (!m_Scene.m_pCurrentRound)
        return false;
    for (const CRoundTarget& target : m_Scene.m_pCurrentRound->m_Targets)
    {
        if (target.m_nType > 0 && target.m_nType < kRoundTargetTypeCount && !target.IsMet() &&
            std::strcmp(gRoundTargetNames[target.m_nType], pszTarget) == 0)
            return true;
    }
    return false;
}

bool CTargetRoundPlayer::IsLaunchable(const CPowderGroup& group) const
{
    return group.m_nJellyType == JELLY_DROBBLE && group.m_dwNumNormalPowders > 0 &&
           group.m_nState == GROUP_STATE_NORMAL && !group.HasOverrideColor() &&
           group.m_afLaunchTime[0] == -FLT_MAX;
}

D3DXVECTOR2 CTargetRoundPlayer::AimAtBomb(const CPowderGroup& group, const CPowderGroup& bomb) const
{
    // A steep quick throw whose top lies over the bomb: the air strike from there comes straight down
    // on it, and the spent Drobble spins out over the bomb, its drops raining on it. Each failed try
    // moves the top a little.
    const float fTry = kShiftPerTry * static_cast<float>((m_nTry + 1) / 2) * (m_nTry % 2 == 0 ? 1.0f : -1.0f);
    const float dx = bomb.m_vCentre.x - group.m_vCentre.x + fTry;
    D3DXVECTOR2 vAim(0.0f, 1.0f);
    // The speed follows the aim and the top's place the speed: a few rounds settle both.
    for (int i = 0; i < 4; ++i)
    {
        const float v = QuickSpeed(vAim);
        const float fReach = std::min(1.0f, 2.0f * std::fabs(dx) * kStandardGravity / (v * v));
        const float fElevation = kHalfPi - 0.5f * std::asin(fReach);
        vAim = D3DXVECTOR2(std::copysign(std::cos(fElevation), dx), std::sin(fElevation));
    }
    return vAim;
}

void CTargetRoundPlayer::NoteSlider()
{
    if (IsInScene(m_Scene, m_pSlider))
        return;
    m_pSlider = nullptr;
    for (CPowderGroup* pGroup : m_Scene.m_Groups)
    {
        if (IsLaunchable(*pGroup) && SlideDirection(*pGroup, m_vSlideDown))
        {
            m_pSlider = pGroup;
            return;
        }
    }
}

bool CTargetRoundPlayer::PlanSlide(TMove& move) const
{
    if (!IsUnmet("Slide") || !IsInScene(m_Scene, m_pSlider) || !IsLaunchable(*m_pSlider))
        return false;
    move.pGroup = m_pSlider;
    move.bSlide = true;
    move.vAim = m_vSlideDown;
    move.nHoldUpdates = kFullChargeHoldUpdates;
    return true;
}

bool CTargetRoundPlayer::PlanBomb(TMove& move) const
{
    for (CPowderGroup* pBomb : m_Scene.m_Groups)
    {
        if (!IsUnlitBomb(*pBomb))
            continue;
        // The nearest Drobble of the bomb's colour: only its drops light the bomb.
        CPowderGroup* pBest = nullptr;
        float fBest = FLT_MAX;
        for (CPowderGroup* pGroup : m_Scene.m_Groups)
        {
            const float fDistance = Length(pGroup->m_vCentre - pBomb->m_vCentre);
            if (IsLaunchable(*pGroup) && pGroup->GetColorID() == pBomb->GetColorID() && fDistance < fBest)
            {
                fBest = fDistance;
                pBest = pGroup;
            }
        }
        if (!pBest)
            continue;
        move.pGroup = pBest;
        move.pBomb = pBomb;
        // Up first, leaning towards the bomb, then the air strike at it from above.
        move.bAirStrike = true;
        move.vAim = AimAtBomb(*pBest, *pBomb);
        move.nHoldUpdates = kQuickHoldUpdates;
        return true;
    }
    return false;
}

bool CTargetRoundPlayer::PlanStunt(TMove& move) const
{
    if (m_Scene.AreRoundTargetsMet())
        return false;
    const CPowderGroup* pHeld = HeldGroup();
    const D3DXVECTOR2 vFrom = IsInScene(m_Scene, pHeld) ? pHeld->m_vCentre : D3DXVECTOR2(0.0f, 0.0f);
    float fBest = FLT_MAX;
    for (CPowderGroup* pGroup : m_Scene.m_Groups)
    {
        const float fDistance = Length(pGroup->m_vCentre - vFrom);
        if (IsLaunchable(*pGroup) && fDistance < fBest)
        {
            fBest = fDistance;
            move.pGroup = pGroup;
        }
    }
    if (!move.pGroup)
        return false;
    // Up and towards the middle of the level, clear of the walls.
    const float fMiddle = (m_Scene.m_fLeft + m_Scene.m_fRight) * 0.5f;
    move.vAim = Unit(D3DXVECTOR2(move.pGroup->m_vCentre.x < fMiddle ? 0.4f : -0.4f, 1.0f));
    // A quick throw up and the air strike from its top: every air strike is a stunt.
    move.bAirStrike = true;
    move.nHoldUpdates = kQuickHoldUpdates;
    return true;
}

bool CTargetRoundPlayer::PlanMove(TMove& move) const
{
    move = TMove();
    return PlanSlide(move) || PlanBomb(move) || PlanStunt(move);
}

void CTargetRoundPlayer::PointCursor(int nUpdate, const D3DXVECTOR2& vAim)
{
    // The cursor's offset is in pixels with y downwards; the aim follows its direction.
    const D3DXVECTOR2 vOffset = m_Scene.m_apControllers[0]->m_vCursorOffset;
    m_Input.MoveMouse(nUpdate, static_cast<int>(std::lround(vAim.x * kCursorReach - vOffset.x)),
                      static_cast<int>(std::lround(-vAim.y * kCursorReach - vOffset.y)));
}

void CTargetRoundPlayer::Act(int nUpdate)
{
    m_Rest.Note(m_Scene);
    NoteSlider();
    if (m_Scene.m_nControllers == 0 || !m_Scene.m_apControllers[0])
        return;
    const int nIn = nUpdate - m_nStepSince;
    CPowderGroup* pHeld = HeldGroup();
    switch (m_Step)
    {
    case EStep::kWaitForLanding:
        // A Drobble on a slide slides off by itself: it is launched as soon as it is in hand.
        if (TMove slide; PlanSlide(slide) && pHeld == slide.pGroup)
            Enter(EStep::kChoose, nUpdate);
        else if (!IsAnyEntering() && (m_Rest.IsAtRest() || nIn > kLongestLandingWait))
            Enter(EStep::kChoose, nUpdate);
        break;
    case EStep::kChoose:
        if (PlanMove(m_Move))
        {
            m_nSelectTries = 0;
            Enter(pHeld == m_Move.pGroup ? EStep::kLaunch : EStep::kSelect, nUpdate);
            if (m_Step == EStep::kSelect)
            {
                // Shift takes the Drobble that lies in the aim's direction.
                const D3DXVECTOR2 vFrom =
                    IsInScene(m_Scene, pHeld) ? pHeld->m_vCentre : m_Scene.m_apControllers[0]->m_vAnchor;
                PointCursor(nUpdate, Unit(m_Move.pGroup->m_vCentre - vFrom));
                m_Input.At(nUpdate + 2).keys.push_back(VK_SHIFT);
            }
        }
        else if (m_Rest.IsAtRest() && nIn > kSkipAfterRest)
        {
            m_Input.At(nUpdate).keys.push_back(kSkipKey);
            Enter(EStep::kWaitForEnd, nUpdate);
        }
        break;
    case EStep::kSelect:
        if (!IsInScene(m_Scene, m_Move.pGroup))
            Enter(EStep::kChoose, nUpdate);
        else if (pHeld == m_Move.pGroup)
            Enter(EStep::kLaunch, nUpdate);
        else if (nIn > kSelectWait)
        {
            // Not taken: try again, then play the Drobble in hand.
            if (++m_nSelectTries < kSelectTries)
                Enter(EStep::kChoose, nUpdate);
            else if (pHeld && IsLaunchable(*pHeld))
            {
                m_Move.pGroup = pHeld;
                if (m_Move.pBomb && IsInScene(m_Scene, m_Move.pBomb))
                    m_Move.vAim = AimAtBomb(*pHeld, *m_Move.pBomb);
                Enter(EStep::kLaunch, nUpdate);
            }
        }
        break;
    case EStep::kLaunch:
        if (!IsInScene(m_Scene, m_Move.pGroup) || pHeld != m_Move.pGroup || nIn > kLongestReadyWait)
            Enter(EStep::kChoose, nUpdate);
        // Sliding fast counts as flying: on the slide the press is an air strike along it.
        else if (pHeld->CanLaunch() || (m_Move.bSlide && pHeld->CanUseTalent9()))
        {
            if (m_Move.pBomb && IsInScene(m_Scene, m_Move.pBomb) && !m_Move.bAirStrike)
                m_Move.vAim = AimAtBomb(*pHeld, *m_Move.pBomb);
            PointCursor(nUpdate, m_Move.vAim);
            m_Input.HoldMouse(0, nUpdate + 1, nUpdate + 1 + m_Move.nHoldUpdates);
            m_bAirStrikeUsed = m_bAirStrikeUsed || m_Move.bAirStrike;
            Enter(EStep::kInFlight, nUpdate + 1 + m_Move.nHoldUpdates);
        }
        break;
    case EStep::kInFlight:
        if (nIn < 0)
            break;
        if (!IsInScene(m_Scene, m_Move.pGroup) || !m_Move.bAirStrike || nIn > kLongestFlight)
            Enter(EStep::kWaitForEnd, nUpdate);
        // At the top of the throw, the strike comes down on the bomb.
        else if (nIn >= kAirStrikeAfter && m_Move.pGroup->m_vVelocity.y < 0.0f &&
                 m_Move.pGroup->CanUseTalent9())
        {
            D3DXVECTOR2 vAt = m_Move.pGroup->m_vCentre + D3DXVECTOR2(0.0f, -100.0f);
            if (m_Move.pBomb && IsInScene(m_Scene, m_Move.pBomb))
            {
                vAt = m_Move.pBomb->m_vCentre;
                vAt.x += std::copysign(kDiveLead, vAt.x - m_Move.pGroup->m_vCentre.x);
            }
            PointCursor(nUpdate, Unit(vAt - m_Move.pGroup->m_vCentre));
            m_Input.HoldMouse(0, nUpdate + 1, nUpdate + 2);
            Enter(EStep::kWaitForEnd, nUpdate + 2);
        }
        break;
    case EStep::kWaitForEnd:
        if (nIn < kShortestWaitAfterLaunch)
            break;
        if (!IsInScene(m_Scene, m_Move.pGroup) || m_Move.pGroup->m_nState == GROUP_STATE_AFTER_ACTION ||
            nIn > kLongestWaitAfterLaunch)
            Enter(EStep::kChoose, nUpdate);
        break;
    }
}
