#include "powder/Physics/PhysicsUpdateHold.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/PhysicsStep.h"

CPhysicsUpdateHold::CPhysicsUpdateHold(const CPhysicsStep& step, int nBalls)
{
    CThreadWorkManager& pool = step.WorkManager();
    if (!CPhysicsStep::UsesPool(pool, nBalls))
        return;
    m_pPool = &pool;
    pool.HoldWorkersAwake();
}

CPhysicsUpdateHold::~CPhysicsUpdateHold()
{
    if (m_pPool)
        m_pPool->LetWorkersSleep();
}
