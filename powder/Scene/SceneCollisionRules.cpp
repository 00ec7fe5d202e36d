#include "powder/Scene/SceneCollisionRules.h"

#include "powder/App/GameManager.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{

static_assert(kCollisionControllerSlots == kMaxPlayerControllers);

// Drobbles and bombs push each other; in Pro Qualification, while the player's body has not spent a
// mid-air action, they pass through each other (and touching bombs go off instead).
constexpr std::uint32_t kDrobblesAndBombs = (1u << JELLY_DROBBLE) | (1u << JELLY_BOMB);
constexpr float kLaunchDistanceSq = 10000.0f;
constexpr std::int64_t kLaunchFrames = 15;
constexpr std::uint32_t kMaxStuckForFloorBinding = 3;
constexpr float kFacingRightX = 0.5f;
constexpr int kActionModeTalking = 128;

bool PassesThroughBombs(const CGameScene& scene)
{
    if (scene.m_nGameMode != GAME_MODE_PRO_QUALIFICATION || scene.m_nControllers == 0)
        return false;
    const CPlayerController* pFirst = scene.m_apControllers[0];
    return pFirst && pFirst->m_pGroup && pFirst->m_pGroup->m_nState != GROUP_STATE_AFTER_ACTION;
}

void FillMasks(const CGameScene& scene, TCollisionPassRules& rules)
{
    for (std::uint32_t& dwMask : rules.adwMasks)
        dwMask = 0;
    if (PassesThroughBombs(scene))
    {
        rules.adwMasks[JELLY_DROBBLE] = 1u << JELLY_DROBBLE;
        rules.adwMasks[JELLY_BOMB] = 1u << JELLY_BOMB;
        return;
    }
    rules.adwMasks[JELLY_DROBBLE] = kDrobblesAndBombs;
    rules.adwMasks[JELLY_BOMB] = kDrobblesAndBombs;
}

// The controlled body knocks bombs off their sticky lines when it hits them this fast after acting.
constexpr float kKnockOffSpeedSq = 250000.0f;

bool IsFastAfterActing(const CPowderGroup& group)
{
    const D3DXVECTOR2 v = group.m_vVelocity;
    return v.x * v.x + v.y * v.y > kKnockOffSpeedSq &&
           (group.m_nState == GROUP_STATE_AFTER_ACTION || group.m_bActed);
}

void FillControlled(const CGameScene& scene, TCollisionPassRules& rules)
{
    rules.nControlled = 0;
    rules.nKnocking = 0;
    for (std::uint32_t i = 0; i < scene.m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        const CPlayerController* pController = scene.m_apControllers[i];
        if (!pController || !pController->m_pGroup)
            continue;
        rules.apControlled[rules.nControlled++] = pController->m_pGroup;
        if (IsFastAfterActing(*pController->m_pGroup))
            rules.apKnocking[rules.nKnocking++] = pController->m_pGroup;
    }
}

// Far enough from the launch point, or long enough after the launch. The frame difference is taken
// in 64 bits: a group that never launched holds the smallest frame number.
bool LeftLaunchPoint(const TCollisionPassRules& rules, const CPowderGroup& group)
{
    const D3DXVECTOR2 d = group.m_vCentre - group.m_vLaunchPos;
    if (d.x * d.x + d.y * d.y > kLaunchDistanceSq)
        return true;
    return rules.nFrame - static_cast<std::int64_t>(group.m_nLaunchFrame) > kLaunchFrames;
}

bool GroupMayBind(const TCollisionPassRules& rules, const CPowderGroup& group)
{
    if (rules.bBindingBlocked || group.m_nJellyType != JELLY_DROBBLE)
        return false;
    if (group.m_nState == GROUP_STATE_AFTER_ACTION || group.m_nActionMode == kActionModeTalking)
        return false;
    if (group.m_bActed || group.m_bTalent11Used || group.m_bTalent9Used)
        return false;
    return LeftLaunchPoint(rules, group);
}

} // namespace

TCollisionPassRules CaptureCollisionRules(CGameScene& scene)
{
    TCollisionPassRules rules;
    FillMasks(scene, rules);
    FillControlled(scene, rules);
    rules.fSceneTime = scene.m_fSceneTime;
    rules.fStepTime = scene.m_fStepTime;
    rules.bEditPlacement = scene.m_bEditMode && scene.m_bStickyPlacement;
    // Asked once here: the pause test belongs to the main thread.
    rules.bBindingBlocked =
        scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && !rules.bEditPlacement && !scene.IsPaused();
    rules.nFrame = gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
    const int n = scene.m_Groups.GetSize();
    rules.nPressureGroups = scene.m_GroupPressure.GetSize() == n * n ? n : 0;
    return rules;
}

bool IsControlledGroup(const TCollisionPassRules& rules, const CPowderGroup* pGroup)
{
    for (int i = 0; i < rules.nControlled; ++i)
    {
        if (rules.apControlled[i] == pGroup)
            return true;
    }
    return false;
}

bool KnocksBombsOff(const TCollisionPassRules& rules, const CPowderGroup* pGroup)
{
    for (int i = 0; i < rules.nKnocking; ++i)
    {
        if (rules.apKnocking[i] == pGroup)
            return true;
    }
    return false;
}

D3DXVECTOR2 GetFacingDirection(const CPowderGroup& group)
{
    return group.m_pFace ? group.m_pFace->m_vDirection : D3DXVECTOR2();
}

TBallLineRules LineRulesFor(const TCollisionPassRules& rules, const CPowderBall& powder,
                            const CPowderGroup& group)
{
    TBallLineRules line;
    line.fStepTime = rules.fStepTime;
    line.fSceneTime = rules.fSceneTime;
    if (rules.bEditPlacement)
        line.nBinding = kBindUnlessCrossed;
    else
        line.nBinding = GroupMayBind(rules, group) ? kBindByRule : kBindNever;
    line.bAnyDirection = group.HasOverrideColor();
    line.bBombPowder = powder.IsBomb();
    line.bFloorBindAllowed =
        group.m_dwNumStuckBalls <= kMaxStuckForFloorBinding && GetFacingDirection(group).x > kFacingRightX;
    line.fImpactDivisor = static_cast<float>(group.m_dwNumBalls);
    line.bSparks = powder.m_pEmitter != nullptr;
    line.fSparkScale = group.m_fTimeScale;
    return line;
}
