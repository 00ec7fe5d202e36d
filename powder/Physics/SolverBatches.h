#pragma once

class CBallAreaElement;
class CBallSpring;
struct TSpringStreamView;

// The force passes in two halves: the forces of a batch of springs or area elements are worked out
// first, several records at a time (they only read positions and velocities), and then added to the
// balls record by record in list order. Every force component sees the same operations on the same
// operands in the same order as adding each record's force as soon as it is known, so the results
// are the same bits; only the work between them is spread differently.
inline constexpr int kSolverBatch = 64;

// The force along each spring, pushed onto ball1 (and pulled from ball0): (x, y) of spring i at
// [2i] and [2i + 1], so that a force is added to a ball as one pair.
struct TSpringForceBatch
{
    alignas(32) float afForce[2 * kSolverBatch];
};

// Per element: the area, and for each of its three edges the push on the opposite vertex (the ends
// take half of it back), (x, y) of element i at [2i] and [2i + 1]. An edge too short to have a
// direction pushes nothing (its bit in the element's edge mask is clear).
struct TAreaForceBatch
{
    alignas(32) float afArea[kSolverBatch];
    alignas(32) float afPush[3][2 * kSolverBatch];
    // Bit e set: edge e pushes.
    unsigned char abEdges[kSolverBatch];
};

// Whole passes over nCount records given by pointer (any count), batch by batch: each record's force
// is added to its balls in the order of the pointers.
void SolveSpringRecords(CBallSpring* const* ppSprings, int nCount);
void SolveAreaRecords(CBallAreaElement* const* ppElements, int nCount);
// The same pass over a stream of copied springs (SpringViews.h), which gives the same bits as the
// records it was copied from in the same order.
void SolveStreamedSprings(TSpringStreamView springs, int nCount);

// Hints that the records are about to be read; only the pointers are read.
void PrefetchSpringRecords(CBallSpring* const* ppSprings, int nCount);
void PrefetchElementRecords(CBallAreaElement* const* ppElements, int nCount);

// nCount <= kSolverBatch.
void ComputeSpringForces(CBallSpring* const* ppSprings, int nCount, TSpringForceBatch& batch);
void ComputeSpringForces(TSpringStreamView springs, int nCount, TSpringForceBatch& batch);
void AddSpringForces(CBallSpring* const* ppSprings, int nCount, const TSpringForceBatch& batch);
void ComputeAreaForces(CBallAreaElement* const* ppElements, int nCount, TAreaForceBatch& batch);
void AddAreaForces(CBallAreaElement* const* ppElements, int nCount, const TAreaForceBatch& batch);
