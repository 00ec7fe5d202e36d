/*
 * Chooses the group that a player controls, automatically in SelectNextGroup or along the aim in
 * SelectGroupInAimDirection. Both first pass OpenChoiceGate, which limits how often a choice is
 * made, then give each eligible group a cost and hand the cheapest to SelectGroup. With no
 * candidate they hand over null, and the controller lets go of its group. UpdateSwitch sets off
 * the directional choice from a key, the pad or a clip event.
 */
#include "coreengine/math/Random.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipEventTypes.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Player/PlayerController.h"
#include "powder/Player/PlayerControllerRules.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"
#include "powder/Scene/SceneSounds.h"

#include <cfloat>
#include <cmath>

namespace
{
// A selected group with a face smiles four times in five.
constexpr float kNoSmileChance = 0.2f;
// The last colour played costs this much in the automatic choice.
constexpr float kSameColorCost = 100.0f;
constexpr float kBestPossibleScore = 1e-6f;
// The directional choice: groups behind the aim cost more, and unwanted ones far more.
constexpr float kBehindAimCost = 5000.0f;
constexpr float kUnwantedCost = 10000.0f;
constexpr float kAheadFloor = 1e-6f;
// The bombs of these colours decide which Drobbles are worth choosing.
constexpr int kBombColors = 3;
constexpr int kSwitchSound = 6;
constexpr int kHintIconSwitchKey = 2;
constexpr int kHintIconSwitchPad = 3;

bool IsControlledByAnother(const CGameScene& scene, const CPowderGroup* pGroup,
                           const CPlayerController* pSelf)
{
    const CPlayerController* pController = scene.FindControllerOfGroup(pGroup);
    return pController && pController != pSelf;
}

bool PassesColorFilter(const CPowderGroup& group, int nFilter)
{
    return nFilter == kAnyColor || group.GetColorID() == nFilter;
}

// Gives 1 or 0, not the count itself. A colour outside the table counts as having none, so callers
// may pass any colour id.
int CountOf(const std::uint32_t (&anCounts)[kSceneColorCounts], int nColor)
{
    return nColor >= 0 && nColor < kSceneColorCounts && anCounts[nColor] != 0 ? 1 : 0;
}

bool HasUnlitBombs(const CGameScene& scene)
{
    for (int i = 0; i < kBombColors; ++i)
    {
        if (scene.m_anColorUnlitBombs[i] != 0)
            return true;
    }
    return false;
}

// While bombs wait unlit, only Drobbles of a bomb's colour are worth the automatic choice.
bool IsWorthChoosing(const CGameScene& scene, const CPowderGroup& group)
{
    // Other colours also pass in this one game mode, without a round, or while the round still has
    // groups to spawn.
    const CGameRound* pRound = scene.m_pCurrentRound;
    return CountOf(scene.m_anColorUnlitBombs, group.GetColorID()) || !HasUnlitBombs(scene) ||
           scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ || !pRound || pRound->HasGroupsToSpawn();
}

// A group the directional choice wants: one of a colour that still has bombs, or (in a recorded or
// replayed round) the marked group.
bool IsWanted(const CGameScene& scene, const CPowderGroup& group)
{
    // One ball that matches is enough, so a group of mixed colours is wanted as soon as any
    // non-bomb in it has a bomb of its colour.
    for (const CPowderBall* pPowder : group.m_Powders)
    {
        if (!pPowder->IsBomb() && CountOf(scene.m_anColorBombs, pPowder->m_nColorID))
            return true;
    }
    return IsRoundClipRunning(scene) && group.HasOverrideColor();
}

float DirectionalScore(const CGameScene& scene, const CPowderGroup& group, const D3DXVECTOR2& vFrom,
                       const D3DXVECTOR2& vAim)
{
    // d is the distance along the aim and c the cosine of the angle to it, which needs vAim at
    // unit length. With the aim (1, 0), an offset of (30, 40) gives d = 30, c = 0.6 and a cost of
    // 12, while (100, 0) costs 0: a group exactly on the aim costs nothing at any distance. An
    // offset of (-50, 0) costs 2 * 4950 = 9900, still less than the 10000 of an unwanted group
    // dead ahead.
    const D3DXVECTOR2 v = group.m_vCentre - vFrom;
    const float d = vAim.x * v.x + vAim.y * v.y;
    const float c = d / std::sqrt(v.x * v.x + v.y * v.y);
    const float fAhead = d < kAheadFloor ? d + kBehindAimCost : d;
    return (1.0f - c) * fAhead + kUnwantedCost * (IsWanted(scene, group) ? 0.0f : 1.0f);
}
} // namespace

void CPlayerController::SelectGroup(CPowderGroup* pGroup, int bQuiet)
{
    EndBillboard();
    // Only a change from one group to a different one is a move; taking a first group, letting go
    // or choosing the same group again is free.
    if (m_pGroup && pGroup && pGroup != m_pGroup)
        CountMove();
    m_pGroup = pGroup;
    if (!pGroup)
    {
        gGameTimers[kTimerControllerSelection].Start(kControllerSelectionDelay, 1);
    }
    else
    {
        pGroup->AdoptPowders();
        if (!bQuiet && pGroup->m_pFace && DCR_GetRandomUnit() > kNoSmileChance)
            pGroup->m_pFace->Smile();
    }
    if (CGameScene* pScene = gGlobalPointerToScene)
    {
        for (CPowderGroup* pEach : pScene->m_Groups)
            pEach->RestartNudgeWatch();
    }
}

// True means that a choice may be made now and that a scene exists, which is why the callers use
// the scene pointer without a check. The gap is spent even if no group is then found.
bool CPlayerController::OpenChoiceGate()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return false;
    const float fNow = pScene->m_fSceneTime;
    if (fNow < m_fSelectTime)
    {
        // The clock went back (a restart): the gap counts from now.
        m_fSelectTime = fNow;
        return false;
    }
    if (fNow - m_fSelectTime < kControllerChoiceGap)
        return false;
    m_fSelectTime = fNow;
    // An accepted choice drops a running charge and forgets the last released group. The launch
    // velocity is left as the bare aim direction until a charge or launch sets it.
    m_fChargeStart = -1.0f;
    m_pLastReleased = nullptr;
    m_vLaunchVelocity = m_vAimDir;
    return true;
}

void CPlayerController::SelectNextGroup()
{
    if (!OpenChoiceGate())
        return;
    const CGameScene& scene = *gGlobalPointerToScene;
    CPowderGroup* pBest = nullptr;
    float fBest = FLT_MAX;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (IsControlledByAnother(scene, pGroup, this) ||
            (pGroup->HasOverrideColor() && !IsCinematicScene(scene)) || pGroup->m_Powders.IsEmpty() ||
            !PassesColorFilter(*pGroup, m_nColorFilter))
            continue;
        if (pGroup->m_dwNumNormalPowders == 0 || pGroup->m_nState == GROUP_STATE_AFTER_ACTION ||
            pGroup == m_pGroup)
            continue;
        // Groups still flying in come after every group in play.
        if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT)
            break;
        if (!IsWorthChoosing(scene, *pGroup))
            continue;
        // Read unsigned, a group without a round index comes after every indexed one.
        const float fScore = static_cast<float>(static_cast<std::uint32_t>(pGroup->m_nSceneIndex)) +
                             (pGroup->GetColorID() == m_nLastColorID ? kSameColorCost : 0.0f);
        // The lowest score wins, and the earlier group in the list wins a tie. Index 3 in the
        // colour last played scores 103 and loses to index 50 in another colour. Index 0 in
        // another colour scores 0, which nothing can beat, so the search stops there.
        if (fScore < fBest)
        {
            fBest = fScore;
            pBest = pGroup;
            if (fScore < kBestPossibleScore)
                break;
        }
    }
    // The current group was skipped above, so when no other qualifies this passes null and the
    // controller ends up without a group; the anchor then stays where it was.
    SelectGroup(pBest, 0);
    if (pBest)
        m_vAnchor = pBest->m_vCentre;
}

void CPlayerController::SelectGroupInAimDirection()
{
    if (!OpenChoiceGate())
        return;
    const CGameScene& scene = *gGlobalPointerToScene;
    // Without a group the directions are measured from the anchor, which earlier choices set to
    // the chosen group's centre.
    const D3DXVECTOR2 vFrom = m_pGroup ? m_pGroup->m_vCentre : m_vAnchor;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_Powders.IsEmpty() || !PassesColorFilter(*pGroup, m_nColorFilter) ||
            IsControlledByAnother(scene, pGroup, this) ||
            (pGroup->HasOverrideColor() && !IsRoundClipRunning(scene)))
            continue;
        pGroup->RestartNudgeWatch();
    }
    CPowderGroup* pBest = nullptr;
    float fBest = FLT_MAX;
    for (CPowderGroup* pGroup : scene.m_Groups)
    {
        if (pGroup->m_Powders.IsEmpty() || !PassesColorFilter(*pGroup, m_nColorFilter) ||
            IsControlledByAnother(scene, pGroup, this) ||
            (pGroup->HasOverrideColor() && !IsRoundClipRunning(scene)))
            continue;
        // Groups still flying in stay candidates here, unlike in SelectNextGroup, and a colour
        // without bombs only raises the cost instead of ruling the group out.
        if (pGroup->m_dwNumNormalPowders == 0 || pGroup->m_nState == GROUP_STATE_AFTER_ACTION ||
            pGroup == m_pGroup)
            continue;
        const float fScore = DirectionalScore(scene, *pGroup, vFrom, m_vAimDir);
        if (fScore < fBest)
        {
            fBest = fScore;
            pBest = pGroup;
        }
    }
    SelectGroup(pBest, 0);
    if (pBest)
        m_vAnchor = pBest->m_vCentre;
}

// Needs a scene, since the pointer is used without a check. Playback takes the switch from the
// clip; otherwise it must come from the player's own controls.
void CPlayerController::UpdateSwitch()
{
    CGameScene& scene = *gGlobalPointerToScene;
    if (scene.IsClipPlayback())
    {
        const CRecorderEvent* pSwitch = scene.m_pRecorder->PlayNextEvent(CLIP_EVENT_SWITCH);
        if (!pSwitch)
            return;
        // The recorded aim has to be in place before the choice below, which scores groups by
        // m_vAimDir. If it is not accepted, the switch is dropped.
        if (!SetAimFromClip(D3DXVECTOR2(pSwitch->GetFloat(3), pSwitch->GetFloat(4)), 1))
            return;
        ShowControlHint(IsPadInputMode() ? kHintIconSwitchPad : kHintIconSwitchKey);
    }
    else
    {
        // The player cannot switch away from a group in the middle of an action mode; with no
        // group at all the switch is allowed.
        if ((m_pGroup && m_pGroup->m_nActionMode != ACTION_MODE_NONE) ||
            GetControllerFrontEnd().IsInputBlocked())
            return;
        const bool bKey = m_nPlayer == 0 && ReadKey(kKeyShift, kInputPressed);
        if (!bKey && !ReadPadButton(kPadButtonB, kInputPressed))
            return;
    }
    // The event holds the aim and not the chosen group, so playback makes the choice again from
    // the same direction.
    if (scene.m_bRecording && scene.m_pRecorder)
    {
        CRecorderEvent event(CLIP_EVENT_SWITCH, m_vAimDir.x, m_vAimDir.y);
        scene.m_pRecorder->RecordEvent(event);
    }
    PlaySceneSound(kSwitchSound, 1.0f, 1.0f);
    SelectGroupInAimDirection();
}
