#pragma once

#include "powder/Bodies/PowderGroup.h"

// A group that takes part in the game's physics step without the per-step rules of states, actions and
// slides: every step it only works out its centre and velocity, which the contacts read, and it
// analyses no contacts. Scenes built
// for tests and benchmarks hold their bodies in these.
class CPhysicsOnlyGroup final : public CPowderGroup
{
public:
    void UpdateMeasures() override { UpdateCenterAndVelocityOfStep(); }
    void UpdateRules() override {}
    void AnalyseContacts() override {}
};
