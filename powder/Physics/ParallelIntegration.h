#pragma once

#include "powder/Physics/GridCellRange.h"
#include "powder/Physics/PhysicsStages.h"

#include <cstdint>
#include <vector>

class CBasicBall;
class CCollisionPass;
class CLineObject;
class CPowderPhysics;
class IPhysicsGroup;
class IPhysicsHost;

// The integration of every group as a stage of the physics step, with the same bits as
// CPowderPhysics::IntegrateGroups(null). Slices of whole groups move their own balls; what reaches shared
// records (slide notes of the groups, re-registration in the grid) is logged per slice and applied by
// Finish on the calling thread in group and ball order, as the serial integration does it. A ball that
// moved far enough to be looked at is looked at in its slice (its own record): most stay in the cells
// they were in, and only the ones that leave them are logged for the grid.
//
// Slices are runs of the host's group places that together cover every place, so any cut gives the
// same bits; the cut only balances the slices. It is made again when the number of groups or of balls
// changes, and each slice reads its groups' step and state itself: the calling thread walks no group
// between the stages.
class CParallelIntegration
{
public:
    // Appends the stage (nothing without a host); it reads this object until Finish. With a pass
    // (which logged no events), each slice also applies the pass's logs for the rows of its groups'
    // places (CCollisionPass::MergeRows): the groups a thread integrates are the ones whose runs it
    // applies, and mostly the ones whose balls it visited. False when there is no stage to do that in:
    // the caller then finishes the pass itself.
    bool Prepare(CPowderPhysics& world, TPhysicsStages& stages, CCollisionPass* pMergedPass = nullptr);
    void Finish();
    // Slices hold at least this many balls, in whole groups; 0 (the default) cuts them as the other
    // stages of the step (CCollisionPass::PooledBlockBalls). It never changes a result.
    void SetSliceBalls(int nBalls) { m_nSliceBalls = nBalls > 0 ? nBalls : 0; }

private:
    struct TSlideNote
    {
        IPhysicsGroup* pGroup;
        CLineObject* pLine;
        float fWeight;
    };
    struct TMove
    {
        CBasicBall* pBall;
        TCellRange range;
    };
    struct alignas(64) TSliceLog
    {
        std::vector<TSlideNote> slides;
        std::vector<TMove> moved;
    };

    // The slices' moves one after the other, in order.
    struct TMoveCursor
    {
        const TSliceLog* pLogs;
        std::uint32_t nSlices;
        std::uint32_t nSlice = 0;
        std::size_t nMove = 0;

        const TMove* Next();
    };
    static constexpr int kMovesAhead = 4;

    void CutSlices(IPhysicsHost& host, int nGroups, int nSliceBalls);
    void IntegrateSlice(std::uint32_t nSlice);
    struct TStage
    {
        CParallelIntegration* pIntegration;
        void operator()(std::uint32_t nSlice) const { pIntegration->IntegrateSlice(nSlice); }
    };

    CPowderPhysics* m_pWorld = nullptr;
    CCollisionPass* m_pMergedPass = nullptr;
    IPhysicsHost* m_pHost = nullptr;
    float m_fStepTime = 0.0f;
    float m_fRefreshSq = -1.0f;
    // Slice k integrates the groups at the host's places [m_SliceStarts[k], m_SliceStarts[k + 1]).
    std::vector<int> m_SliceStarts;
    // What the cut was made for.
    const IPhysicsHost* m_pCutHost = nullptr;
    int m_nCutGroups = -1;
    int m_nCutBalls = -1;
    int m_nCutSliceBalls = 0;
    std::vector<TSliceLog> m_Logs;
    std::uint32_t m_nSlices = 0;
    int m_nSliceBalls = 0;
    TStage m_Stage{this};
};
