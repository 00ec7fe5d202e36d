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

// Two stages that touch nothing of each other's as one, one hand-over fewer between them. Their blocks
// are dealt in proportion, so that any run of consecutive blocks (a thread's share of the stage) holds
// about the same part of each stage: the threads then find the records of both where the stages before
// them left them (both mostly walk the balls in the same order). The joint stage reads this object while
// its list runs.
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
                    const std::uint32_t nBefore = joint.FirstBlocksBefore(nBlock);
                    if (joint.FirstBlocksBefore(nBlock + 1) > nBefore)
                        return joint.first.pfnFunc(nBefore, nBefore + 1, joint.first.pUser);
                    const std::uint32_t k = nBlock - nBefore;
                    return joint.second.pfnFunc(k, k + 1, joint.second.pUser);
                },
                this, first.nBlocks + second.nBlocks};
    }

    // How many of the joint blocks [0, nBlock) are the first stage's: rounded up, so that the joint stage
    // begins with a block of the first (a first stage of one long block starts at once).
    std::uint32_t FirstBlocksBefore(std::uint32_t nBlock) const
    {
        const std::uint64_t nJoint = first.nBlocks + second.nBlocks;
        return static_cast<std::uint32_t>((std::uint64_t{nBlock} * first.nBlocks + nJoint - 1) / nJoint);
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
