#pragma once

#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/BallLineCollision.h"

#include <cstdint>

class CBasicBall;
class CGameScene;
class CPowderBall;
class CPowderGroup;

// Jelly types 0 to 8 have a collision mask each.
inline constexpr int kJellyMaskCount = 9;
inline constexpr int kCollisionControllerSlots = 4;

// What the collision pass reads of the scene, taken on the main thread before any ball is visited:
// the workers then read only these values, the records and the grid.
struct TCollisionPassRules
{
    // Bit t of mask[s]: a ball of a group of type s is pushed by balls of groups of type t.
    std::uint32_t adwMasks[kJellyMaskCount] = {};
    float fSceneTime = 0.0f;
    float fStepTime = 0.0f;
    // The editor places bodies: every contact that did not cross its line binds.
    bool bEditPlacement = false;
    // No binding at all (the mode-40 rule while the scene runs).
    bool bBindingBlocked = false;
    std::int64_t nFrame = 0;
    const CPowderGroup* apControlled[kCollisionControllerSlots] = {};
    int nControlled = 0;
    // The controlled groups that knock the bombs they hit off their lines (fast, after acting).
    const CPowderGroup* apKnocking[kCollisionControllerSlots] = {};
    int nKnocking = 0;
    // Groups of the pressure matrix; 0 when the matrix does not match the active list.
    int nPressureGroups = 0;
};

TCollisionPassRules CaptureCollisionRules(CGameScene& scene);

// The bit of nOtherType in the mask of nType; types outside 0..8 push nothing and are pushed by nothing.
inline bool IsPushedBy(const TCollisionPassRules& rules, int nType, int nOtherType)
{
    if (nType < 0 || nType >= kJellyMaskCount || nOtherType < 0 || nOtherType >= 32)
        return false;
    return ((rules.adwMasks[nType] >> nOtherType) & 1u) != 0;
}
bool IsControlledGroup(const TCollisionPassRules& rules, const CPowderGroup* pGroup);
bool KnocksBombsOff(const TCollisionPassRules& rules, const CPowderGroup* pGroup);

// The direction the group looks in: its face's direction; a group without a face faces nowhere.
D3DXVECTOR2 GetFacingDirection(const CPowderGroup& group);

// The line-contact rules of one ball of the powder ball and group.
TBallLineRules LineRulesFor(const TCollisionPassRules& rules, const CPowderBall& powder,
                            const CPowderGroup& group);
