/*
 * Works out spring and area forces in parallel without two threads ever writing one ball. The
 * compute slices only read the balls and leave their forces in batches by list position; the
 * gather slices then walk the balls, each summing its own share out of those batches. An index
 * from ball to records links the two stages, with entries in list order so that the floating-point
 * sums come out as in a serial pass. The index is kept between calls: the compute slices compare
 * it with the lists, and it is rebuilt between the stages only when something differs.
 */
#include "powder/Physics/SolverGather.h"

#include "powder/Physics/PhysicsSlices.h"
#include "powder/Physics/PowderPhysics.h"

#include <algorithm>

namespace
{

// Force batches worked out per slice, and balls gathered per slice: small enough that a late worker
// leaves little behind, large enough that taking a slice costs nothing next to it.
constexpr std::uint32_t kBatchesPerSlice = 4;
constexpr std::uint32_t kRowsPerSlice = 128;

// The low two bits of a spring entry tell which ends the ball holds; the spring's list position
// sits above them.
constexpr std::uint32_t kFirstBall = 1u;
constexpr std::uint32_t kSecondBall = 2u;

// The index remembers records and balls as bare addresses, which are compared but not read
// through, so a key whose record has gone does no harm.
template <typename T> const void* Key(const T* p)
{
    return static_cast<const void*>(p);
}

} // namespace

// Returns false when a record's ball lies outside the pool's storage. No ball's force has been
// changed by then, though the elements' areas have been stored. The lists and the records' balls
// must stay as they are throughout the call.
bool CSolverGather::Solve(CPowderPhysics& world, CThreadWorkManager& pool)
{
    m_pWorld = &world;
    world.PadSolverArrays();
    m_nSprings = world.m_Springs.GetSize();
    m_nElements = world.m_Elements.GetSize();
    const std::uint32_t nSpringBatches = SlicesOf(static_cast<std::uint32_t>(m_nSprings), kSolverBatch);
    const std::uint32_t nAreaBatches = SlicesOf(static_cast<std::uint32_t>(m_nElements), kSolverBatch);
    // The batch buffers only grow, and do so before the workers start, since slices hold
    // references into them. Batches beyond the current counts keep old forces that no index entry
    // names.
    if (m_SpringForces.size() < nSpringBatches)
        m_SpringForces.resize(nSpringBatches);
    if (m_AreaForces.size() < nAreaBatches)
        m_AreaForces.resize(nAreaBatches);
    m_nSpringSlices = SlicesOf(nSpringBatches, kBatchesPerSlice);
    m_nComputeSlices = m_nSpringSlices + SlicesOf(nAreaBatches, kBatchesPerSlice);
    // One flag per compute slice, so a worker reports a mismatch in its own element and the flags
    // are combined after the slices have finished.
    m_StaleSlices.assign(m_nComputeSlices, 0);
    // The key arrays must match the list sizes before the slices run: IndexMatches reads them at
    // every list position, and a shortened list would otherwise pass with entries left over for
    // removed records.
    if (m_IndexedSprings.size() != 3u * static_cast<std::size_t>(m_nSprings) ||
        m_IndexedElements.size() != 4u * static_cast<std::size_t>(m_nElements))
        m_bIndexValid = false;

    auto compute = [this](std::uint32_t nSlice) { Compute(nSlice); };
    RunPhysicsSlices(pool, m_nComputeSlices, compute);

    // Rebuilding after the forces are computed loses nothing, because the batches are addressed by
    // list position and do not depend on the index.
    const bool bStale = std::find(m_StaleSlices.begin(), m_StaleSlices.end(), 1) != m_StaleSlices.end();
    if ((!m_bIndexValid || bStale) && !RebuildIndex())
        return false;
    auto gather = [this](std::uint32_t nSlice) { Gather(nSlice); };
    RunPhysicsSlices(pool, SlicesOf(static_cast<std::uint32_t>(m_Rows.size() - 1), kRowsPerSlice), gather);
    return true;
}

// Spring slices come first, then element slices. With 512 springs there are 8 batches in 2 slices,
// so slice 3 is the second element slice: batches 4 to 7, elements 256 to 511.
void CSolverGather::Compute(std::uint32_t nSlice)
{
    const bool bSprings = nSlice < m_nSpringSlices;
    const std::uint32_t nFirstBatch = (bSprings ? nSlice : nSlice - m_nSpringSlices) * kBatchesPerSlice;
    const int nCount = bSprings ? m_nSprings : m_nElements;
    for (std::uint32_t b = nFirstBatch; b < nFirstBatch + kBatchesPerSlice; ++b)
    {
        const int nFirst = static_cast<int>(b) * kSolverBatch;
        if (nFirst >= nCount)
            break;
        const int n = std::min(kSolverBatch, nCount - nFirst);
        if (bSprings)
        {
            ComputeSpringForces(m_pWorld->m_Springs.GetData() + nFirst, n, m_SpringForces[b]);
            continue;
        }
        CBallAreaElement* const* ppElements = m_pWorld->m_Elements.GetData() + nFirst;
        TAreaForceBatch& batch = m_AreaForces[b];
        ComputeAreaForces(ppElements, n, batch);
        for (int i = 0; i < n; ++i)
            ppElements[i]->m_fArea = batch.afArea[i];
    }
    // Once the index is known to be invalid it will be rebuilt anyway, and its key arrays may have
    // the wrong size to compare.
    if (m_bIndexValid && !IndexMatches(nSlice))
        m_StaleSlices[nSlice] = 1;
}

// Position counts as well as content: a record that moved within the list, or changed one of its
// balls, makes the slice stale, since entries name records by position and the order of the sums
// follows the list.
bool CSolverGather::IndexMatches(std::uint32_t nSlice) const
{
    const bool bSprings = nSlice < m_nSpringSlices;
    const int nPerSlice = static_cast<int>(kBatchesPerSlice) * kSolverBatch;
    const int nFirst = static_cast<int>(bSprings ? nSlice : nSlice - m_nSpringSlices) * nPerSlice;
    const int nEnd = std::min(nFirst + nPerSlice, bSprings ? m_nSprings : m_nElements);
    for (int i = nFirst; i < nEnd; ++i)
    {
        if (bSprings)
        {
            const CBallSpring* pSpring = m_pWorld->m_Springs[i];
            const void* const* pKeys = &m_IndexedSprings[3u * static_cast<std::size_t>(i)];
            if (pKeys[0] != Key(pSpring) || pKeys[1] != Key(pSpring->m_pBall0) ||
                pKeys[2] != Key(pSpring->m_pBall1))
                return false;
            continue;
        }
        const CBallAreaElement* pElement = m_pWorld->m_Elements[i];
        const void* const* pKeys = &m_IndexedElements[4u * static_cast<std::size_t>(i)];
        if (pKeys[0] != Key(pElement) || pKeys[1] != Key(pElement->m_pBall0) ||
            pKeys[2] != Key(pElement->m_pBall1) || pKeys[3] != Key(pElement->m_pBall2))
            return false;
    }
    return true;
}

// A counting sort by ball: count the entries per pool slot, turn the counts into starting places,
// then fill in list order, which leaves each ball's entries ascending by record.
bool CSolverGather::RebuildIndex()
{
    // Cleared first so that an early return leaves the index marked invalid and the next Solve
    // tries again, instead of trusting half-written keys.
    m_bIndexValid = false;
    CPowderPhysics& world = *m_pWorld;
    CBasicBall* const pBase = world.m_BallPool.GetData();
    const std::size_t nCapacity = static_cast<std::size_t>(world.m_BallPool.GetCapacity());
    // An address below the pool gives a negative difference, which the unsigned slot alone would
    // not show clearly, hence the separate comparison with the base.
    auto slotOf = [pBase, nCapacity](const CBasicBall* pBall, std::size_t& nSlot)
    {
        nSlot = static_cast<std::size_t>(pBall - pBase);
        return pBall >= pBase && nSlot < nCapacity;
    };
    // Entries per ball: springs in [0, capacity), elements in [capacity, 2 x capacity).
    m_Counts.assign(2 * nCapacity + 1, 0);
    m_IndexedSprings.resize(3u * static_cast<std::size_t>(m_nSprings));
    m_IndexedElements.resize(4u * static_cast<std::size_t>(m_nElements));
    for (int s = 0; s < m_nSprings; ++s)
    {
        const CBallSpring& spring = *world.m_Springs[s];
        std::size_t n0 = 0, n1 = 0;
        if (!slotOf(spring.m_pBall0, n0) || !slotOf(spring.m_pBall1, n1))
            return false;
        ++m_Counts[n0];
        // A spring with both ends on one ball gets a single entry carrying both end bits, matching
        // the fill below.
        if (n1 != n0)
            ++m_Counts[n1];
        m_IndexedSprings[3u * s] = Key(&spring);
        m_IndexedSprings[3u * s + 1] = Key(spring.m_pBall0);
        m_IndexedSprings[3u * s + 2] = Key(spring.m_pBall1);
    }
    for (int e = 0; e < m_nElements; ++e)
    {
        const CBallAreaElement& element = *world.m_Elements[e];
        const CBasicBall* apBalls[3] = {element.m_pBall0, element.m_pBall1, element.m_pBall2};
        std::size_t anSlot[3];
        for (int c = 0; c < 3; ++c)
        {
            if (!slotOf(apBalls[c], anSlot[c]))
                return false;
        }
        for (int c = 0; c < 3; ++c)
        {
            // A ball at two corners of one element has one entry that names both.
            if ((c < 1 || anSlot[c] != anSlot[0]) && (c < 2 || anSlot[c] != anSlot[1]))
                ++m_Counts[nCapacity + anSlot[c]];
        }
        m_IndexedElements[4u * e] = Key(&element);
        for (int c = 0; c < 3; ++c)
            m_IndexedElements[4u * e + 1 + c] = Key(apBalls[c]);
    }
    // Counts become each ball's first entry, in pool order; rows list the balls that have any.
    m_Rows.clear();
    std::uint32_t nSprings = 0;
    std::uint32_t nElements = 0;
    for (std::size_t n = 0; n < nCapacity; ++n)
    {
        const std::uint32_t nOwnSprings = m_Counts[n];
        const std::uint32_t nOwnElements = m_Counts[nCapacity + n];
        // A row stores only where its entries begin; they end where the next row's begin. Balls
        // with 2 and then 3 springs start at 0 and 2.
        if (nOwnSprings + nOwnElements > 0)
            m_Rows.push_back({pBase + n, nSprings, nElements});
        // From here on the slot holds the place of the ball's next entry, and the fill loops
        // advance it.
        m_Counts[n] = nSprings;
        m_Counts[nCapacity + n] = nElements;
        nSprings += nOwnSprings;
        nElements += nOwnElements;
    }
    // The closing row has no ball; it only gives the last real row its end.
    m_Rows.push_back({nullptr, nSprings, nElements});
    m_SpringEntries.resize(nSprings);
    m_ElementEntries.resize(nElements);
    for (int s = 0; s < m_nSprings; ++s)
    {
        const CBallSpring& spring = *world.m_Springs[s];
        const std::size_t n0 = static_cast<std::size_t>(spring.m_pBall0 - pBase);
        const std::size_t n1 = static_cast<std::size_t>(spring.m_pBall1 - pBase);
        // Spring 70 becomes 280, stored as 281 for its first ball and 282 for its second. The
        // shift leaves 30 bits for the position.
        const std::uint32_t nEntry = static_cast<std::uint32_t>(s) * 4u;
        if (n0 == n1)
        {
            m_SpringEntries[m_Counts[n0]++] = nEntry | kFirstBall | kSecondBall;
            continue;
        }
        m_SpringEntries[m_Counts[n0]++] = nEntry | kFirstBall;
        m_SpringEntries[m_Counts[n1]++] = nEntry | kSecondBall;
    }
    for (int e = 0; e < m_nElements; ++e)
    {
        const CBallAreaElement& element = *world.m_Elements[e];
        const std::size_t anSlot[3] = {static_cast<std::size_t>(element.m_pBall0 - pBase),
                                       static_cast<std::size_t>(element.m_pBall1 - pBase),
                                       static_cast<std::size_t>(element.m_pBall2 - pBase)};
        for (int c = 0; c < 3; ++c)
        {
            if ((c >= 1 && anSlot[c] == anSlot[0]) || (c >= 2 && anSlot[c] == anSlot[1]))
                continue;
            // Bit k is set for each corner k the ball occupies: element 10 with the ball at
            // corners 0 and 2 gives 80 + 5 = 85.
            std::uint32_t nCorners = 0;
            for (int k = 0; k < 3; ++k)
                nCorners |= anSlot[k] == anSlot[c] ? 1u << k : 0u;
            m_ElementEntries[m_Counts[nCapacity + anSlot[c]]++] =
                static_cast<std::uint32_t>(e) * 8u | nCorners;
        }
    }
    m_bIndexValid = true;
    return true;
}

// A ball appears in one row and a row belongs to one slice, so the force is written without
// locking; the following row is only read.
void CSolverGather::Gather(std::uint32_t nSlice)
{
    const std::size_t nRows = m_Rows.size() - 1;
    const std::size_t nFirst = static_cast<std::size_t>(nSlice) * kRowsPerSlice;
    const std::size_t nEnd = std::min(nFirst + kRowsPerSlice, nRows);
    for (std::size_t r = nFirst; r < nEnd; ++r)
        GatherBall(m_Rows[r], m_Rows[r + 1]);
}

// The same operations on the same operands in the same order as the serial passes apply to this ball.
void CSolverGather::GatherBall(const TRow& row, const TRow& next) const
{
    // The sum starts from the force already on the ball, because the order of additions affects
    // the rounding.
    float fx = row.pBall->m_vForce.x;
    float fy = row.pBall->m_vForce.y;
    for (std::uint32_t k = row.nFirstSpring; k < next.nFirstSpring; ++k)
    {
        const std::uint32_t nEntry = m_SpringEntries[k];
        const std::uint32_t s = nEntry >> 2;
        // Entry 281 is spring 70: batch 1, place 6, floats 12 and 13.
        const TSpringForceBatch& batch = m_SpringForces[s / kSolverBatch];
        const float x = batch.afForce[2 * (s % kSolverBatch)];
        const float y = batch.afForce[2 * (s % kSolverBatch) + 1];
        if (nEntry & kFirstBall)
        {
            fx -= x;
            fy -= y;
        }
        if (nEntry & kSecondBall)
        {
            fx += x;
            fy += y;
        }
    }
    for (std::uint32_t k = row.nFirstElement; k < next.nFirstElement; ++k)
    {
        const std::uint32_t nEntry = m_ElementEntries[k];
        const std::uint32_t e = nEntry >> 3;
        const TAreaForceBatch& batch = m_AreaForces[e / kSolverBatch];
        const std::uint32_t i = e % kSolverBatch;
        // Edge k pushes corner k and takes half of it back from the corners after it.
        for (std::uint32_t edge = 0; edge < 3; ++edge)
        {
            // Skipped rather than added as zero, since adding +0 would turn a force of -0 into +0.
            if (!(batch.abEdges[i] & (1u << edge)))
                continue;
            const float x = batch.afPush[edge][2 * i];
            const float y = batch.afPush[edge][2 * i + 1];
            // The three tests are independent, as one ball may hold several corners. For entry 85,
            // edge 1 pushes corner 1, which the ball lacks, and takes half back at corner 2 and
            // again at corner 0.
            if (nEntry & (1u << edge))
            {
                fx += x;
                fy += y;
            }
            if (nEntry & (1u << ((edge + 1) % 3)))
            {
                fx -= 0.5f * x;
                fy -= 0.5f * y;
            }
            if (nEntry & (1u << ((edge + 2) % 3)))
            {
                fx -= 0.5f * x;
                fy -= 0.5f * y;
            }
        }
    }
    row.pBall->m_vForce = D3DXVECTOR2(fx, fy);
}
