/*
 * Runs the spring and area-element solvers over ranges of their lists and writes the padding that
 * block-wise reads rely on. A list that grows puts entries where its padding was, so
 * PadSolverArrays has to run again before the next solve.
 */
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/SolverBatches.h"

// The force passes, batch by batch (SolverBatches.h). Each pass writes only the force lanes of the
// balls (and the elements' areas).

namespace
{

template <typename T> void PadList(DynArray<T*>& list, T* pFillWhenEmpty)
{
    const int nCount = list.GetSize();
    // A list of 3 gets its last entry repeated in places 3 to 10; shrinking it again leaves these
    // behind the count.
    T* pFill = nCount > 0 ? list[nCount - 1] : pFillWhenEmpty;
    list.Resize(nCount + kSolverPadding);
    for (int i = nCount; i < nCount + kSolverPadding; ++i)
        list[i] = pFill;
    list.Resize(nCount);
}

void ClampRange(int& nFirst, int& nLast, int nCount)
{
    // A range wholly past the end comes out reversed, for example 12 to 20 of 10 entries becomes
    // 12 to 10, and the callers then solve nothing.
    if (nFirst < 0)
        nFirst = 0;
    if (nLast > nCount)
        nLast = nCount;
}

} // namespace

void CPowderPhysics::PadSolverArrays()
{
    PadList(m_Springs, m_SpringPool.GetData());
    PadList(m_Elements, m_ElementPool.GetData());
}

int CPowderPhysics::SolveSprings(int nFirst, int nLast)
{
    ClampRange(nFirst, nLast, m_Springs.GetSize());
    if (nFirst < nLast)
        SolveSpringRecords(m_Springs.GetData() + nFirst, nLast - nFirst);
    return 1;
}

int CPowderPhysics::SolveAreaElements(int nFirst, int nLast)
{
    ClampRange(nFirst, nLast, m_Elements.GetSize());
    if (nFirst < nLast)
        SolveAreaRecords(m_Elements.GetData() + nFirst, nLast - nFirst);
    return 1;
}

int CPowderPhysics::SolveAll()
{
    SolveSprings(0, m_Springs.GetSize());
    SolveAreaElements(0, m_Elements.GetSize());
    return 1;
}
