#pragma once

#include "powder/Physics/SolverBatches.h"
#include "powder/Physics/SpringClusterKernel.h"

// The force computations of SolverBatches.h in lanes wider than the x86-64 baseline, chosen once for
// the processor the game runs on. A kernel works out the first records of a batch, a whole number of
// its lane groups, and returns how many; the caller does the rest. Every lane computes what the
// four-lane and one-record paths compute, in the same order, so the width never changes a result.
struct TWideSolverKernels
{
    int (*pfnSprings)(CBallSpring* const* ppSprings, int nCount, TSpringForceBatch& batch) = nullptr;
    int (*pfnAreas)(CBallAreaElement* const* ppElements, int nCount, TAreaForceBatch& batch) = nullptr;
    int (*pfnStreamedSprings)(TSpringStreamView springs, int nCount, TSpringForceBatch& batch) = nullptr;
    // A small cluster's springs whole (SpringClusters.h), where the processor has sixteen lanes.
    TSpringClusterKernel pfnSpringCluster = nullptr;
};

class CWideSolverBatches
{
public:
    // The kernels in use; null members leave the records to the baseline.
    static const TWideSolverKernels& Get() { return s_Kernels; }
    // The widest kernels this processor runs (null members where it has none).
    static TWideSolverKernels Supported();
    // Tests run both paths on one machine; empty kernels select the baseline. No pass may run meanwhile.
    static void Set(const TWideSolverKernels& kernels) { s_Kernels = kernels; }

private:
    static TWideSolverKernels s_Kernels;
};
