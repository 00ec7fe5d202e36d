#pragma once

#include "coreengine/ThreadWork/WorkRegionHold.h"

class CPhysicsStep;

// Held for the length of one game update's physics steps: when the steps hand their passes to the
// worker pool, the pool's stage region stays open across all of them, so the workers spin between the
// stages and the steps instead of falling asleep in the serial stretches and being woken again several
// times a step.
class CPhysicsUpdateHold
{
public:
    // nBalls: the balls the steps will move.
    CPhysicsUpdateHold(const CPhysicsStep& step, int nBalls);
    CPhysicsUpdateHold(const CPhysicsUpdateHold&) = delete;
    CPhysicsUpdateHold& operator=(const CPhysicsUpdateHold&) = delete;

private:
    CWorkRegionHold m_Region;
};
