/*
 * Opens the pool's stage region only when steps of nBalls would use the pool.
 */
#include "powder/Physics/PhysicsUpdateHold.h"

#include "powder/Physics/PhysicsStep.h"

CPhysicsUpdateHold::CPhysicsUpdateHold(const CPhysicsStep& step, int nBalls)
    : m_Region(step.WorkManager(), CPhysicsStep::UsesPool(step.WorkManager(), nBalls))
{
}
