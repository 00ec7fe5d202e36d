#pragma once

class IPhysicsGroup;

// The world's own rules inside a physics step, at the points where the step hands over to them. A world
// without rules of its own (a scene built for a test or a benchmark) keeps the empty defaults.
class IPhysicsStepRules
{
public:
    virtual ~IPhysicsStepRules() = default;

    // First of all: counters, recorded input, the group-pressure refresh.
    virtual void BeginStep() {}
    // Before the forces: bodies set off by touch.
    virtual void BeforeForces() {}
    // After the forces, before the springs and area elements: every body's and group's own work of the
    // step; pSolo is the group stepped by itself (null when the whole world steps).
    virtual void BeforeSolvers(IPhysicsGroup* pSolo) { static_cast<void>(pSolo); }
    // After the collision pass: scripted motion.
    virtual void AfterContacts() {}
    // True while nothing may move (forces are still worked out, positions and velocities stay).
    virtual bool HoldsMotion() const { return false; }
    // After the integration: rules that read the step's contacts and motion.
    virtual void AfterIntegration() {}
};
