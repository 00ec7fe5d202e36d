#pragma once

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/StageRegion.h"

#include <cstdint>
#include <vector>

// A stage of the physics step: work(k) for every block k of [0, nBlocks), on whichever threads of the
// pool's stage region take them (ThreadWorkManager.h). Each block first restores the game's
// floating-point mode: results must not depend on the thread. The work must outlive the stage list.
template <typename Work> TWorkStage PhysicsStage(Work& work, std::uint32_t nBlocks)
{
    return {[](std::uint32_t nBlock, std::uint32_t, void* pWork)
            {
                RestoreFloatingPointControlMode();
                (*static_cast<Work*>(pWork))(nBlock);
                return 1;
            },
            &work, nBlocks};
}

// Blocks of at most nPerBlock items covering nItems.
inline std::uint32_t BlocksOf(std::uint32_t nItems, std::uint32_t nPerBlock)
{
    return (nItems + nPerBlock - 1) / nPerBlock;
}

// The stages of one list of the step, gathered by the passes before the list runs.
using TPhysicsStages = std::vector<TWorkStage>;

// Two stages that touch nothing of each other's as one: the first's blocks, then the second's. One
// hand-over fewer between them. The joint stage reads this object while its list runs.
struct TJointStage
{
    TWorkStage first;
    TWorkStage second;

    TWorkStage Stage()
    {
        if (first.nBlocks == 0)
            return second;
        if (second.nBlocks == 0)
            return first;
        return {[](std::uint32_t nBlock, std::uint32_t, void* pJoint)
                {
                    const TJointStage& joint = *static_cast<const TJointStage*>(pJoint);
                    if (nBlock < joint.first.nBlocks)
                        return joint.first.pfnFunc(nBlock, nBlock + 1, joint.first.pUser);
                    const std::uint32_t k = nBlock - joint.first.nBlocks;
                    return joint.second.pfnFunc(k, k + 1, joint.second.pUser);
                },
                this, first.nBlocks + second.nBlocks};
    }
};

// Runs the list on the calling thread: every block of every stage, in order.
inline void RunStagesHere(const TPhysicsStages& stages)
{
    for (const TWorkStage& stage : stages)
    {
        for (std::uint32_t k = 0; stage.pfnFunc && k < stage.nBlocks; ++k)
            stage.pfnFunc(k, k + 1, stage.pUser);
    }
}
