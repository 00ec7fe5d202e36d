#pragma once

#include "powder/Physics/SpringClusters.h"

class CBasicBall;

// Solves one cluster's springs in sixteen lanes (SpringClusters.h): each ball's force gains its springs'
// forces in the order the spring pass adds them, and each force is worked out with the operations of the
// spring pass, so the bits are those of the pass. pPool is the pool's first record.
using TSpringClusterKernel = void (*)(const TSpringClusterView& cluster, CBasicBall* pPool);

// The kernel this processor runs; null where it has no sixteen-lane registers.
TSpringClusterKernel SupportedSpringClusterKernel();
