#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/BallLineCollision.h"
#include "powder/Physics/CollisionRules.h"

#include <cstddef>
#include <cstdint>

class CBasicBall;
class CGameScene;
class CPowderBall;
class CPowderGroup;

inline constexpr int kCollisionControllerSlots = 4;

// What the game's contact rules read of the scene, taken on the main thread before any ball is visited:
// the workers then read only these values, the records and the grid.
struct TCollisionPassRules
{
    // Bit t of mask[s]: a ball of a group of jelly type s is pushed by balls of groups of type t.
    std::uint32_t adwMasks[kCollisionClassCount] = {};
    float fSceneTime = 0.0f;
    float fStepTime = 0.0f;
    // The editor places bodies: every contact that did not cross its line binds.
    bool bEditPlacement = false;
    // No binding at all (the mode-40 rule while the scene runs).
    bool bBindingBlocked = false;
    std::int64_t nFrame = 0;
    // The controlled groups that knock the bombs they hit off their lines (fast, after acting).
    const CPowderGroup* apKnocking[kCollisionControllerSlots] = {};
    int nKnocking = 0;
    // Groups of the pressure matrix; 0 when the matrix does not match the active list.
    int nPressureGroups = 0;
};

TCollisionPassRules CaptureCollisionRules(CGameScene& scene);

bool KnocksBombsOff(const TCollisionPassRules& rules, const CPowderGroup* pGroup);

// The direction the group looks in: its face's direction; a group without a face faces nowhere.
D3DXVECTOR2 GetFacingDirection(const CPowderGroup& group);

// The line-contact rules of one ball of the powder ball and group.
TBallLineRules LineRulesFor(const TCollisionPassRules& rules, const CPowderBall& powder,
                            const CPowderGroup& group);

// The game's rules of the collision pass: groups push each other by jelly type, Drobbles collect coin
// pickups, spikes pop what they touch, sticky lines bind Drobbles, fast controlled bodies knock bombs off
// their lines; contact flags and counts go to the groups and powder balls, sparks to the bodies' emitters.
class CSceneCollisionRules final : public ICollisionRules
{
public:
    explicit CSceneCollisionRules(CGameScene& scene) : m_Scene(scene) {}

    void BeginPass(TCollisionPassSetup& setup) override;
    TBallOwner DescribeOwner(const CBasicBall& ball) const override;
    TBallLineRules LineRulesFor(const CBasicBall& ball, const TBallOwner& owner) const override;
    void ApplyContactRun(const TContactRun& run) override;
    void OnPickupTouched(CBasicBall& ball, CBasicBall& pickupBall) override;
    void OnBombKnocked(CPowderBall* pBomb) override;
    void OnSparks(CBasicBall& ball, CPowderBall* pBody, float fAmount, const D3DXVECTOR2& vPos) override;

private:
    // A body is its powder ball's place in the scene's powder pool.
    std::uint32_t BodyOf(const CPowderBall* pPowder) const;

    CGameScene& m_Scene;
    TCollisionPassRules m_Rules;
    const CPowderBall* m_pPowderBase = nullptr;
    std::size_t m_nPowderCapacity = 0;
};
