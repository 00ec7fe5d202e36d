#pragma once

class CBasicBall;
class CPowderBall;
class IPhysicsGroup;

// What the physics world asks of the level world that owns it: the clock, the groups in play, and
// the two facts about powder balls that the records cannot read themselves.
class IPhysicsHost
{
public:
    virtual ~IPhysicsHost() = default;

    // Length of one physics step in seconds.
    virtual float GetStepTime() const = 0;
    // Scene time in seconds (stamped on sticky releases).
    virtual float GetSceneTime() const = 0;
    virtual int GetGroupCount() const = 0;
    virtual IPhysicsGroup* GetGroup(int nIndex) const = 0;
    // The group the ball belongs to; null for a ball of none.
    virtual IPhysicsGroup* GetBallGroup(const CBasicBall& ball) const = 0;
    // True for a bomb's powder ball; null is no bomb.
    virtual bool IsBombPowder(const CPowderBall* pPowder) const = 0;
    // A ball of this powder ball (may be null) left its sticky binding.
    virtual void OnBallUnstuck(CPowderBall* pPowder) = 0;
};
