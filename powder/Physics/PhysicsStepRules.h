#pragma once

#include <cstdint>

class IPhysicsGroup;

// The world's own rules inside a physics step, at the points where the step hands over to them. A world
// without rules of its own (a scene built for a test or a benchmark) keeps the empty defaults.
class IPhysicsStepRules
{
public:
    virtual ~IPhysicsStepRules() = default;

    // First of all: counters, recorded input, the groups' numbers.
    virtual void BeginStep() {}
    // Before the forces: bodies set off by touch.
    virtual void BeforeForces() {}
    // After BeforeForces, before BeforeSolvers: what the earlier steps left that fades with each step
    // (the pressure between groups), group by group: BeginAging on the calling thread, then
    // AgeStepRecords for groups [nFirst, nEnd) of GetStepGroupCount(), which may run on any thread beside
    // other groups, the forces, the bodies' own work and the groups' preparation. It reads and writes no
    // ball, body or group, only what each group took from the others, so on the pool each group's share
    // ages on the thread that prepares the group.
    virtual void BeginAging() {}
    virtual void AgeStepRecords(std::uint32_t nFirst, std::uint32_t nEnd)
    {
        static_cast<void>(nFirst);
        static_cast<void>(nEnd);
    }
    // After the forces, before BeforeSolvers: the work of each body that reads the world and writes
    // only the body itself. Bodies [nFirst, nEnd) of GetBodyCount() may run on any thread beside other
    // bodies and beside the forces of the balls, so a large step hands them to the pool.
    virtual std::uint32_t GetBodyCount() const { return 0; }
    virtual void PreStepBodies(std::uint32_t nFirst, std::uint32_t nEnd)
    {
        static_cast<void>(nFirst);
        static_cast<void>(nEnd);
    }
    // Beside the bodies' own work: what each group's measures of the step (MeasureStepGroups) need of its
    // balls, worked out ahead. Groups [nFirst, nEnd) of GetStepGroupCount() may run on any thread beside
    // other groups, the forces and the bodies' own work; each reads only its balls' positions and
    // velocities (which none of those write) and writes only its group. A step that keeps its passes on
    // the calling thread skips it, and the measures then find the same values themselves.
    virtual std::uint32_t GetStepGroupCount() const { return 0; }
    virtual void PrepareStepGroups(std::uint32_t nFirst, std::uint32_t nEnd)
    {
        static_cast<void>(nFirst);
        static_cast<void>(nEnd);
    }
    // After the bodies' own work and the groups' preparation, before BeforeSolvers: each group's
    // measures of the step (its centre and velocity). Groups [nFirst, nEnd) of GetStepGroupCount() may
    // run on any thread beside other groups; each reads and writes only its group, its bodies and its
    // balls.
    virtual void MeasureStepGroups(std::uint32_t nFirst, std::uint32_t nEnd)
    {
        static_cast<void>(nFirst);
        static_cast<void>(nEnd);
    }
    // After the groups' measures, before the springs and area elements: every group's rules of the
    // step, on the calling thread; pSolo is the group stepped by itself (null when the whole world
    // steps).
    virtual void BeforeSolvers(IPhysicsGroup* pSolo) { static_cast<void>(pSolo); }
    // After the collision pass: scripted motion. It may run before the pass's contact runs are applied
    // (ICollisionRules::ApplyContactRun), so it reads none of what they write.
    virtual void AfterContacts() {}
    // True while nothing may move (forces are still worked out, positions and velocities stay).
    virtual bool HoldsMotion() const { return false; }
    // After the integration: rules that read the step's contacts and motion.
    virtual void AfterIntegration() {}
};
