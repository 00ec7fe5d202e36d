#pragma once

#include <cstdint>
#include <vector>

class CBasicBall;
class CLineObject;
class CPowderPhysics;
class CThreadWorkManager;
class IPhysicsGroup;

// The integration of every group on the worker pool, with the same bits as CPowderPhysics::
// IntegrateGroups(null). Slices of whole groups move their own balls; what reaches shared records
// (slide notes of the groups, re-registration in the grid) is logged per slice and applied afterwards
// on the calling thread in group and ball order, as the serial integration does it.
class CParallelIntegration
{
public:
    void Run(CPowderPhysics& world, CThreadWorkManager& pool);

private:
    struct TGroupEntry
    {
        IPhysicsGroup* pGroup;
        float h;
        bool bRefresh;
    };
    struct TSlideNote
    {
        IPhysicsGroup* pGroup;
        CLineObject* pLine;
        float fWeight;
    };
    struct alignas(64) TSliceLog
    {
        std::vector<TSlideNote> slides;
        std::vector<CBasicBall*> moved;
    };

    void IntegrateSlice(std::uint32_t nSlice);

    CPowderPhysics* m_pWorld = nullptr;
    float m_fStepTime = 0.0f;
    float m_fRefreshSq = -1.0f;
    std::vector<TGroupEntry> m_Groups;
    // Slice k integrates groups [m_SliceStarts[k], m_SliceStarts[k + 1]).
    std::vector<std::uint32_t> m_SliceStarts;
    std::vector<TSliceLog> m_Logs;
};
