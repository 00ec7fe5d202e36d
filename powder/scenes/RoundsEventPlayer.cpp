#include "powder/scenes/RoundsEventPlayer.h"

#include "coreengine/Templates/DynArray.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/ScriptedInput.h"

#include <cmath>
#include <cstring>

namespace
{
// Updates a body rests before the player acts, and after a launch before a skip.
constexpr int kRestBeforeActing = 20;
constexpr int kRestAfterLaunch = 40;
// A how-to recording's round is skipped this long after its launch, whether or not everything rests
// (a body on the lift never does).
constexpr int kLaunchShownUpdates = 180;
// A third of a second of scene time held: with the player's air strike talent (a 0.6 s charge) the
// release is a quick launch.
constexpr int kHoldUpdates = 25;
// Aims as cursor offsets (pixels, y downwards). The cursor offset of an aim 20 degrees below level to the
// right, along the ramp.
constexpr float kRampAimX = 94.0f;
constexpr float kRampAimY = 34.0f;
// Level, to the left.
constexpr float kLeftAimX = -100.0f;
constexpr float kLeftAimY = 0.0f;
// A round that asks for a slide: the Drobble at the top of the long slide is launched along it (12
// degrees below level to the right) with a full charge, held past the charge time (0.6 s of scene time
// with the air strike talent, 45 updates), so that it leaves at the full launch speed.
constexpr float kSlideAimX = 100.0f;
constexpr float kSlideAimY = 22.0f;
constexpr int kFullChargeHoldUpdates = 55;
constexpr float kRestingSpeed = 2.0f;
constexpr char kSkipKey = 'R';
// How long a round's how-to clip is watched before the player takes the round.
constexpr int kHowToWatchedUpdates = 120;
// Updates between two clicks on an open popup: past its opening, and slow enough for a typing bubble
// to be seen before the click shows it whole.
constexpr int kClickEvery = 45;
constexpr int kClickButton = 1;
} // namespace

CRoundsEventPlayer::CRoundsEventPlayer(CGameScene& scene, CScriptedInput& input)
    : m_Scene(scene), m_Input(input), m_Targets(scene, input)
{
    m_bForTargets = PlaysForTargets();
}

bool CRoundsEventPlayer::PlaysForTargets() const
{
    if (m_Scene.m_nGameMode == GAME_MODE_TRAINING)
        return false;
    for (const CGameRound* pRound : m_Scene.m_Rounds)
    {
        for (const CRoundTarget& target : pRound->m_Targets)
        {
            if (target.m_nType > 0 && target.m_nType < kRoundTargetTypeCount &&
                std::strcmp(gRoundTargetNames[target.m_nType], "StuntCount") != 0)
                return true;
        }
    }
    return false;
}

bool CRoundsEventPlayer::IsAtRest() const
{
    if (m_Scene.m_pCurrentRound && m_Scene.m_pCurrentRound->HasGroupsToSpawn())
        return false;
    for (const CPowderGroup* pGroup : m_Scene.m_Groups)
    {
        if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT || pGroup->m_nActionMode != ACTION_MODE_NONE ||
            !(std::hypot(pGroup->m_vVelocity.x, pGroup->m_vVelocity.y) < kRestingSpeed))
            return false;
    }
    return true;
}

bool CRoundsEventPlayer::HoldsLandedBody() const
{
    const CPlayerController* pController = m_Scene.m_nControllers > 0 ? m_Scene.m_apControllers[0] : nullptr;
    const CPowderGroup* pGroup = pController ? pController->m_pGroup : nullptr;
    return pGroup && pGroup->m_nState != GROUP_STATE_ENTRY_FLIGHT;
}

int CountDrobbleGroups(const CGameScene& scene)
{
    int n = 0;
    for (const CPowderGroup* pGroup : scene.m_Groups)
        n += pGroup->m_nJellyType == JELLY_DROBBLE ? 1 : 0;
    return n;
}

bool CRoundsEventPlayer::RoundAsksForSlide() const
{
    if (!m_Scene.m_pCurrentRound)
        return false;
    for (const CRoundTarget& target : m_Scene.m_pCurrentRound->m_Targets)
    {
        if (target.m_nType >= 0 && target.m_nType < kRoundTargetTypeCount &&
            std::strcmp(gRoundTargetNames[target.m_nType], "Slide") == 0)
            return true;
    }
    return false;
}

void CRoundsEventPlayer::AimAndCharge(int nUpdate, float fOffsetX, float fOffsetY, int nHoldUpdates)
{
    const D3DXVECTOR2 vOffset = m_Scene.m_apControllers[0]->m_vCursorOffset;
    const int nDX = static_cast<int>(fOffsetX - vOffset.x);
    const int nDY = static_cast<int>(fOffsetY - vOffset.y);
    m_Input.MoveMouse(nUpdate, nDX, nDY);
    m_Input.HoldMouse(0, nUpdate + 1, nUpdate + 1 + nHoldUpdates);
    m_bLaunched = true;
    m_nActedAt = nUpdate + 1 + nHoldUpdates;
}

void CRoundsEventPlayer::Skip(int nUpdate)
{
    m_Input.At(nUpdate).keys.push_back(kSkipKey);
    m_bSkipped = true;
}

int CRoundsEventPlayer::ScriptRound() const
{
    return m_Scene.m_nGameMode == GAME_MODE_TRAINING ? 1 : m_nRound;
}

bool CRoundsEventPlayer::ClickAwayPopup(int nUpdate)
{
    if (!GetActiveBillboardSprite())
        return false;
    if (m_nLastClick < 0 || nUpdate - m_nLastClick >= kClickEvery)
    {
        if (m_nLastClick >= 0)
            m_Input.HoldMouse(kClickButton, nUpdate, nUpdate + 1);
        m_nLastClick = nUpdate;
    }
    return true;
}

void CRoundsEventPlayer::Act(int nUpdate)
{
    if (ClickAwayPopup(nUpdate))
        return;
    m_nLastClick = -1;
    // A round's how-to clip plays it first: the player watches a while, then hands the round back to
    // itself (R), which starts the round afresh, as a player's B does.
    if (m_Scene.IsClipPlayback() && m_Scene.m_bHowToClip)
    {
        if (m_nClipSince < 0)
            m_nClipSince = nUpdate;
        else if (nUpdate - m_nClipSince == kHowToWatchedUpdates)
            m_Input.At(nUpdate).keys.push_back(kSkipKey);
        m_nRound = -1;
        return;
    }
    m_nClipSince = -1;
    if (m_Scene.m_nCurrentRound != m_nRound || m_Scene.m_nRetryCount != m_nRetries)
    {
        m_nRound = m_Scene.m_nCurrentRound;
        m_nRetries = m_Scene.m_nRetryCount;
        m_nRestingUpdates = 0;
        m_nActedAt = -1;
        m_bLaunched = false;
        m_bSkipped = false;
        m_Targets.Restart(m_nRetries);
    }
    if (!m_Scene.m_pCurrentRound || m_bSkipped || m_Scene.m_fEventEndTime < FLT_MAX ||
        (m_nActedAt >= 0 && nUpdate < m_nActedAt))
        return;
    // A how-to recording shows the first launch of the scripted play.
    if (m_bForTargets && !m_bSkipAfterLaunch)
    {
        m_Targets.Act(nUpdate);
        return;
    }
    if (m_bSkipAfterLaunch && m_bLaunched && nUpdate >= m_nActedAt + kLaunchShownUpdates)
    {
        Skip(nUpdate);
        return;
    }
    // A launch down the ramp while the Drobble slides on the first round and on the second round's
    // retry; on the third round the first Drobble is launched level to the left, into the wall.
    const int nScript = ScriptRound();
    const bool bLaunchNow = nScript != 1 || m_nRetries > 0;
    if (bLaunchNow && !m_bLaunched && HoldsLandedBody())
    {
        if (nScript == 2)
            AimAndCharge(nUpdate, kLeftAimX, kLeftAimY, kHoldUpdates);
        else if (RoundAsksForSlide())
            AimAndCharge(nUpdate, kSlideAimX, kSlideAimY, kFullChargeHoldUpdates);
        else
            AimAndCharge(nUpdate, kRampAimX, kRampAimY, kHoldUpdates);
        return;
    }
    m_nRestingUpdates = IsAtRest() ? m_nRestingUpdates + 1 : 0;
    if (m_nRestingUpdates < (m_bLaunched ? kRestAfterLaunch : kRestBeforeActing))
        return;
    switch (nScript)
    {
    case 0:
        if (m_Scene.AreRoundTargetsMet())
            Skip(nUpdate);
        break;
    case 1:
        // The first attempt lets the Drobble slide and skips without a stunt; the retry skips once the
        // stunt is made.
        if (m_nRetries == 0 || m_Scene.AreRoundTargetsMet())
            Skip(nUpdate);
        break;
    default:
        if (CountDrobbleGroups(m_Scene) == 1)
            Skip(nUpdate);
        break;
    }
}
