#pragma once

class CBallAreaElement;
class CBallSpring;

// The force passes in two halves: the forces of a batch of springs or area elements are worked out
// first, several records at a time (they only read positions and velocities), and then added to the
// balls record by record in list order. Every force component sees the same operations on the same
// operands in the same order as adding each record's force as soon as it is known, so the results
// are the same bits; only the work between them is spread differently.
inline constexpr int kSolverBatch = 64;

// The force along each spring, pushed onto ball1 (and pulled from ball0).
struct TSpringForceBatch
{
    alignas(16) float afX[kSolverBatch];
    alignas(16) float afY[kSolverBatch];
};

// Per element: the area, and for each of its three edges the push on the opposite vertex (the ends
// take half of it back). An edge too short to have a direction pushes nothing (its flag is clear).
struct TAreaForceBatch
{
    alignas(16) float afArea[kSolverBatch];
    alignas(16) float afX[3][kSolverBatch];
    alignas(16) float afY[3][kSolverBatch];
    unsigned char abEdge[3][kSolverBatch];
};

// nCount <= kSolverBatch.
void ComputeSpringForces(CBallSpring* const* ppSprings, int nCount, TSpringForceBatch& batch);
void AddSpringForces(CBallSpring* const* ppSprings, int nCount, const TSpringForceBatch& batch);
void ComputeAreaForces(CBallAreaElement* const* ppElements, int nCount, TAreaForceBatch& batch);
void AddAreaForces(CBallAreaElement* const* ppElements, int nCount, const TAreaForceBatch& batch);
