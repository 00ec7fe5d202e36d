/*
 * Turns the scene's state into fixed rules for a collision pass and applies the contacts that the
 * pass reports back. CaptureCollisionRules copies modes, times, masks and knocking groups into one
 * value, from which the line rules and owner descriptions are then derived. BeginPass has to come
 * first, since it fills the rules and the powder pool's base that the other methods of
 * CSceneCollisionRules rely on. The reporting methods then write to groups, powder balls and
 * emitters.
 */
#include "powder/Scene/SceneCollisionRules.h"

#include "powder/App/GameManager.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/CollisionLog.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneBallContacts.h"

namespace
{

// FillKnocking stops at kMaxPlayerControllers, so the build breaks here if the slot count of the
// rules ever drifts away from it.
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
    // Just the first controller decides. If it or its group is absent, the answer is false and the
    // ordinary masks apply.
    const CPlayerController* pFirst = scene.m_apControllers[0];
    return pFirst && pFirst->m_pGroup && pFirst->m_pGroup->m_nState != GROUP_STATE_AFTER_ACTION;
}

void FillMasks(const CGameScene& scene, TCollisionPassRules& rules)
{
    // Bit b in the mask of class a lets a collide with b. Classes not set below stay at 0 and so
    // have no partners.
    for (std::uint32_t& dwMask : rules.adwMasks)
        dwMask = 0;
    if (PassesThroughBombs(scene))
    {
        // Each class keeps its own bit, so drobbles still push drobbles and bombs push bombs. The
        // two masks must change together: the bomb bit in one has to match the drobble bit in the
        // other.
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
    // Squares are compared to spare a root; the limit is a speed of 500. A velocity of (300, 400)
    // gives exactly 250000 and is not yet fast enough.
    return v.x * v.x + v.y * v.y > kKnockOffSpeedSq &&
           (group.m_nState == GROUP_STATE_AFTER_ACTION || group.m_bActed);
}

void FillKnocking(const CGameScene& scene, TCollisionPassRules& rules)
{
    rules.nKnocking = 0;
    for (std::uint32_t i = 0; i < scene.m_nControllers && i < kMaxPlayerControllers; ++i)
    {
        const CPlayerController* pController = scene.m_apControllers[i];
        // Skipped controllers leave no gap, because entries are written at nKnocking and not at i.
        // A group listed twice does no harm, as the list is only searched for membership.
        if (!pController || !pController->m_pGroup)
            continue;
        if (IsFastAfterActing(*pController->m_pGroup))
            rules.apKnocking[rules.nKnocking++] = pController->m_pGroup;
    }
}

// Far enough from the launch point, or long enough after the launch. The frame difference is taken
// in 64 bits: a group that never launched holds the smallest frame number.
bool LeftLaunchPoint(const TCollisionPassRules& rules, const CPowderGroup& group)
{
    // The limit is 100 units, compared as squares: an offset of (60, 80) gives exactly 10000 and
    // does not count as far enough.
    const D3DXVECTOR2 d = group.m_vCentre - group.m_vLaunchPos;
    if (d.x * d.x + d.y * d.y > kLaunchDistanceSq)
        return true;
    // Launched in frame 100, a group passes this test from frame 116 on; at 115 the difference is
    // 15, which is not above the limit.
    return rules.nFrame - static_cast<std::int64_t>(group.m_nLaunchFrame) > kLaunchFrames;
}

// Binding is for drobbles that have neither acted nor used one of the two talents tested here, and
// that have left their launch point. Without that last condition a group could bind again right
// where it was launched.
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

// The result is a copy, so the pass works with one consistent state even while merging changes the
// groups. The knocking groups are still held by pointer and must outlive the pass.
TCollisionPassRules CaptureCollisionRules(CGameScene& scene)
{
    TCollisionPassRules rules;
    FillMasks(scene, rules);
    FillKnocking(scene, rules);
    rules.fSceneTime = scene.m_fSceneTime;
    rules.fStepTime = scene.m_fStepTime;
    // Set before bBindingBlocked, which reads it: placing sticky balls in the editor lifts the
    // block.
    rules.bEditPlacement = scene.m_bEditMode && scene.m_bStickyPlacement;
    // Asked once here: the pause test belongs to the main thread.
    rules.bBindingBlocked =
        scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ && !rules.bEditPlacement && !scene.IsPaused();
    rules.nFrame = gGlobalGameManager ? gGlobalGameManager->m_nFrameCount : 0;
    const int n = scene.m_Groups.GetSize();
    // A matrix built for another number of groups would be addressed with the wrong row length, so
    // a mismatch is recorded as 0, which turns pressure off for this pass.
    rules.nPressureGroups = scene.m_GroupPressure.GetGroupCount() == n ? n : 0;
    return rules;
}

bool KnocksBombsOff(const TCollisionPassRules& rules, const CPowderGroup* pGroup)
{
    // Groups are compared by address. A null group matches nothing, because FillKnocking stores no
    // null entries.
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
    // Editor placement is tested first and overrides the group's own state, so GroupMayBind is not
    // consulted there.
    if (rules.bEditPlacement)
        line.nBinding = kBindUnlessCrossed;
    else
        line.nBinding = GroupMayBind(rules, group) ? kBindByRule : kBindNever;
    line.bAnyDirection = group.HasOverrideColor();
    line.bBombPowder = powder.IsBomb();
    // Both conditions must hold: at most 3 stuck balls in the group, and a facing direction whose
    // x is above 0.5. The stuck count is the one found when these rules are built.
    line.bFloorBindAllowed =
        group.m_dwNumStuckBalls <= kMaxStuckForFloorBinding && GetFacingDirection(group).x > kFacingRightX;
    line.fImpactDivisor = static_cast<float>(group.m_dwNumBalls);
    line.bSparks = powder.m_pEmitter != nullptr;
    line.fSparkScale = group.m_fTimeScale;
    return line;
}

namespace
{

constexpr std::uint32_t kSparkFlagsBomb = 162;
constexpr std::uint32_t kSparkFlags = 98;

// The pickup callback of a ball touching a coin pickup ball: the pickup is struck unless it is loose
// or the toucher is a bomb; the losses pass then collects it.
void FlagPowderStruck(const CBasicBall& toucher, const CBasicBall& pickup)
{
    CPowderBall* pPickup = pickup.m_pPowder;
    // An empty pickup has no first ball to ask for the loose flag, so emptiness is tested before
    // entry 0 is read.
    if (!pPickup || pPickup->m_Balls.IsEmpty() || (pPickup->m_Balls[0]->m_dwBallFlags & kBallFlagLoose))
        return;
    if (toucher.m_pPowder && toucher.m_pPowder->IsBomb())
        return;
    // Setting a bit that is already set changes nothing, so several balls touching the same pickup
    // in one pass have the same effect as one.
    pPickup->m_dwFlags |= POWDER_HIT;
}

void ApplyBoundCounts(CPowderBall& powder, int nBound, int nReleased)
{
    // Most runs bind and release nothing: the body's line is then left where it is (the worker threads
    // read it in the next step).
    if (nBound == 0 && nReleased == 0)
        return;
    // Binds go in first, then the releases are capped at what is there, as the count is unsigned:
    // 0 stuck with 3 bound and 1 released ends at 2, and 1 stuck with 0 bound and 2 released ends
    // at 0.
    powder.m_dwNumStuck += static_cast<std::uint32_t>(nBound);
    const std::uint32_t dwReleased = static_cast<std::uint32_t>(nReleased);
    powder.m_dwNumStuck -= dwReleased < powder.m_dwNumStuck ? dwReleased : powder.m_dwNumStuck;
}

void SetUpSparkEmitter(CBaseEmitter& emitter)
{
    emitter.m_fPosSpread = 1.0f;
    emitter.m_fVelSpread = 5.0f;
    emitter.m_fLife = 1.0f;
    emitter.m_fLifeSpread = 0.5f;
    emitter.m_fSize = 3.0f;
    emitter.m_fSizeSpread = 3.0f;
    emitter.m_fWeight = 3.0f;
    emitter.m_fWeightSpread = 3.0f;
}

} // namespace

// Must run before owners are described or runs applied. The rules are captured anew for each pass,
// and the pool's base and capacity are read again with them, since BodyOf measures places from
// that base.
void CSceneCollisionRules::BeginPass(TCollisionPassSetup& setup)
{
    m_Rules = CaptureCollisionRules(m_Scene);
    for (int k = 0; k < kCollisionClassCount; ++k)
        setup.adwMasks[k] = m_Rules.adwMasks[k];
    // A null matrix tells the pass that there is no pressure to record; this is the case with no
    // groups or with a matrix of another size.
    setup.pPressure = m_Rules.nPressureGroups > 0 ? &m_Scene.m_GroupPressure : nullptr;
    m_pPowderBase = m_Scene.m_PowderPool.GetData();
    m_nPowderCapacity = static_cast<std::size_t>(m_Scene.m_PowderPool.GetCapacity());
}

std::uint32_t CSceneCollisionRules::BodyOf(const CPowderBall* pPowder) const
{
    // A pointer's distance from the pool's base is its body number, so the fourth record is body
    // 3. Null or a record beyond the pool gives kNoBody; one before the base wraps to a huge index
    // and fails the same test.
    const std::size_t i = static_cast<std::size_t>(pPowder - m_pPowderBase);
    return pPowder && i < m_nPowderCapacity ? static_cast<std::uint32_t>(i) : TBallOwner::kNoBody;
}

TBallOwner CSceneCollisionRules::DescribeOwner(const CBasicBall& ball) const
{
    TBallOwner owner;
    owner.dwBody = BodyOf(ball.m_pPowder);
    CPowderGroup* pGroup = GroupOfBall(ball);
    // Without a group just the body number is filled in; the other fields keep their defaults.
    if (!pGroup)
        return owner;
    owner.pGroup = pGroup;
    // The pressure index is the group's place in the scene, and the class is its jelly type, the
    // same number that indexes the masks set by FillMasks.
    owner.nPressureIndex = pGroup->m_nSceneIndex;
    owner.nClass = pGroup->m_nJellyType;
    // Groups flying in by script and coin pickups waiting to be collected take no part as visitors.
    if (pGroup->m_nState == GROUP_STATE_ENTRY_FLIGHT || pGroup->IsCoin())
        owner.dwFlags |= kOwnerPassive;
    // A coin group carries this flag as well as the passive one: it starts no contacts itself but
    // can still be recognised when another ball touches it.
    if (pGroup->IsCoin())
        owner.dwFlags |= kOwnerPickup;
    if (!pGroup->HasOverrideColor())
        owner.dwFlags |= kOwnerCollects;
    if (ball.m_pPowder->IsBomb())
        owner.dwFlags |= kOwnerBomb;
    // The count is tested first so that the search is skipped in passes where no group is
    // knocking.
    if (m_Rules.nKnocking > 0 && KnocksBombsOff(m_Rules, pGroup))
        owner.dwFlags |= kOwnerKnocksBombs;
    return owner;
}

TBallLineRules CSceneCollisionRules::LineRulesFor(const CBasicBall& ball, const TBallOwner& owner) const
{
    // The leading :: picks the free function; without it the name would find this method. The ball
    // needs a powder ball and the owner a group, since both are dereferenced here.
    return ::LineRulesFor(m_Rules, *ball.m_pPowder, *static_cast<const CPowderGroup*>(owner.pGroup));
}

// Several runs may name the same powder ball or group, so flags are only ever set here, while
// impact and stuck counts add up. Unlike flags and counts, pressure is not handled here; the pass
// receives the matrix itself through BeginPass.
void CSceneCollisionRules::ApplyContactRun(const TContactRun& run)
{
    CPowderBall& powder = *run.pBody;
    CPowderGroup& group = *static_cast<CPowderGroup*>(run.pGroup);
    if (run.dwFlags & kRunLineContact)
    {
        group.m_bLineContact = 1;
        powder.m_bTouchedLine = 1;
    }
    if (run.dwFlags & kRunSlideContact)
        group.m_bSlideContact = 1;
    if (run.dwFlags & kRunGroupContact)
    {
        powder.m_bTouchedGroup = 1;
        group.m_bGroupContact = 1;
    }
    if (run.dwFlags & kRunSpikeHit)
    {
        powder.m_dwFlags |= POWDER_HIT;
        // The pop time is placed before the scene time captured by BeginPass, so runs of one pass
        // that hit spikes all get the same value.
        powder.m_fPopTime = m_Rules.fSceneTime - kPopAtOnceOffset;
    }
    if (run.fImpact != 0.0f)
        group.m_fImpactLevel += run.fImpact;
    ApplyBoundCounts(powder, run.nBound, run.nReleased);
}

void CSceneCollisionRules::OnPickupTouched(CBasicBall& ball, CBasicBall& pickupBall)
{
    // The order of the arguments matters: the first ball is the toucher, which is ignored if it is
    // a bomb, and the second belongs to the pickup that gets flagged.
    FlagPowderStruck(ball, pickupBall);
}

void CSceneCollisionRules::OnBombKnocked(CPowderBall* pBomb)
{
    // All balls of the bomb are released, not just the one that was touched, so none keeps holding
    // it to a line.
    for (CBasicBall* pBall : pBomb->m_Balls)
        pBall->Unstick(m_Scene.m_PhysicsHost);
}

void CSceneCollisionRules::OnSparks(CBasicBall& ball, CPowderBall* pBody, float fAmount,
                                    const D3DXVECTOR2& vPos)
{
    CPowderBall& powder = *pBody;
    // Kept on the powder ball and not on the single ball, so small amounts from several of its
    // balls add up to a spark. This happens even while it has no emitter.
    powder.m_fSparkAccum += fAmount;
    CBaseEmitter* pEmitter = powder.m_pEmitter;
    if (!pEmitter)
        return;
    const D3DXVECTOR2& vTex = ball.m_vTexCoord;
    const float afAxis[3] = {vTex.x, vTex.y, 0.0f};
    // What is left after the last whole step stays for the next call: 3.2 steps give three
    // particles and leave 0.2.
    while (powder.m_fSparkAccum > kSparkStep)
    {
        powder.m_fSparkAccum -= kSparkStep;
        SetUpSparkEmitter(*pEmitter);
        pEmitter->EmitParticle2D(vPos, D3DXVECTOR2(), powder.IsBomb() ? kSparkFlagsBomb : kSparkFlags,
                                 afAxis);
    }
}
