#pragma once

#include "powder/Physics/SolverBatches.h"

#include <cstdint>
#include <vector>

class CBasicBall;
class CPowderPhysics;
class CThreadWorkManager;

// The spring and area passes on the worker pool, with the same bits as the serial passes.
//
// The serial passes add each record's force to its balls in list order, so a ball's force is a sum in
// one fixed order. Here the records' forces are worked out first, in slices of whole batches exactly as
// the serial passes cut them; then each ball gathers its own contributions in that same order (its
// springs by list position, then its elements, each element's edges as the serial pass applies them).
// No two threads ever write one ball, and the split never changes a sum.
//
// Which contributions a ball gathers depends only on the lists and the records' balls. That index is
// kept between steps and checked against the lists while the forces are worked out; a change (bodies
// joined, split or burst) rebuilds it before the gather.
class CSolverGather
{
public:
    // Pads the lists, then runs both passes over them; false (and nothing done) when a record holds a
    // ball from outside the world's pool, which the caller then solves serially.
    bool Solve(CPowderPhysics& world, CThreadWorkManager& pool);

private:
    // Per ball: its pool record and where its entries begin.
    struct TRow
    {
        CBasicBall* pBall;
        std::uint32_t nFirstSpring;
        std::uint32_t nFirstElement;
    };

    void Compute(std::uint32_t nSlice);
    void Gather(std::uint32_t nSlice);
    bool IndexMatches(std::uint32_t nSlice) const;
    // False when a record holds a ball from outside the pool.
    bool RebuildIndex();
    void GatherBall(const TRow& row, const TRow& next) const;

    CPowderPhysics* m_pWorld = nullptr;
    int m_nSprings = 0;
    int m_nElements = 0;
    std::uint32_t m_nSpringSlices = 0;
    std::uint32_t m_nComputeSlices = 0;
    std::vector<TSpringForceBatch> m_SpringForces;
    std::vector<TAreaForceBatch> m_AreaForces;
    // The lists the index was built from: each record and its balls.
    std::vector<const void*> m_IndexedSprings;
    std::vector<const void*> m_IndexedElements;
    bool m_bIndexValid = false;
    std::vector<unsigned char> m_StaleSlices;
    // Rows of the balls that records touch, in pool order, with one more row marking the end.
    std::vector<TRow> m_Rows;
    // Spring entries: list position x 4, plus 1 when the ball is the spring's first, 2 when its second.
    std::vector<std::uint32_t> m_SpringEntries;
    // Element entries: list position x 8, plus bit c for each corner c the ball is.
    std::vector<std::uint32_t> m_ElementEntries;
    std::vector<std::uint32_t> m_Counts;
};
