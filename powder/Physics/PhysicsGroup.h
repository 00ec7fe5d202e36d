#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

class CBasicBall;
class CLineObject;

// What the integrator needs of one group of bodies: its balls, state, time scale, mean velocity, and
// a place to note sliding. The game's group class implements it; the physics never sees that class.
class IPhysicsGroup
{
public:
    virtual ~IPhysicsGroup() = default;

    // The group's balls in list order (storage past the count may hold padding).
    virtual DynArray<CBasicBall*>& GetPhysicsBalls() = 0;
    // 0 normal, kGroupStateEntryFlight during the scripted entry flight, other values per the game.
    virtual int GetPhysicsState() const = 0;
    // Scales the step length of this group's integration.
    virtual float GetPhysicsTimeScale() const = 0;
    // The group's mean velocity, as last computed by the group.
    virtual D3DXVECTOR2 GetPhysicsVelocity() const = 0;
    // A ball of the group rests on a slippery line and the group moves fast along it: the group
    // keeps the line and the larger of the weight and the amount it holds.
    virtual void RecordSlide(CLineObject* pLine, float fWeight) = 0;

    // The share of the world's gravity the group's balls feel in this step.
    virtual float GetGravityShare() const { return 1.0f; }
    // The balls are held at their home positions by a damped spring instead of falling.
    virtual bool IsPulledHome() const { return false; }
    // An action of the group is under way: the step never breaks its sticky bindings.
    virtual bool IsActing() const { return false; }
    // The step damped the group, which it stepped by itself.
    virtual void OnPhysicsStep() {}
};
