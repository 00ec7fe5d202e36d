/*
 * Flattens lists of spring and element pointers into compact arrays that name each ball by a
 * 32-bit byte offset. A StreamRecords overload measures the pools, then CopyAll runs the matching
 * Copy over the list in order and stops at the first record without a usable offset. The constants
 * are copied by value, so a later change to a record's constants or balls needs a new stream.
 */
#include "powder/Physics/SolverStreams.h"

#include "powder/Physics/PowderPhysics.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Byte offsets of a pool's records from its first one.
template <typename TRecord> class TPoolOffsets
{
public:
    explicit TPoolOffsets(const CBlockPool<TRecord>& pool)
        : m_nFirst(reinterpret_cast<std::uintptr_t>(pool.GetData())),
          m_nBytes(static_cast<std::uintptr_t>(pool.GetCapacity()) * sizeof(TRecord))
    {
    }

    // False for a record outside the pool, or one a 32-bit offset does not reach. Addresses are
    // compared as numbers: a record from elsewhere is no element of the pool's array.
    bool Of(const TRecord* pRecord, std::uint32_t& nOffset) const
    {
        // Unsigned subtraction wraps for an address below the pool: with the pool at 1000, a
        // record at 996 gives a huge number, not -4, so one upper bound rejects both sides.
        const std::uintptr_t nBytes = reinterpret_cast<std::uintptr_t>(pRecord) - m_nFirst;
        // The cast may drop high bits (2^32 + 8 becomes 8), so nOffset means something only when
        // the result is true.
        nOffset = static_cast<std::uint32_t>(nBytes);
        return nBytes < m_nBytes && nBytes <= UINT32_MAX;
    }

private:
    std::uintptr_t m_nFirst;
    std::uintptr_t m_nBytes;
};

bool Copy(const CBallSpring& spring, const TPoolOffsets<CBasicBall>& balls, TStreamedSpring& copy)
{
    copy = {spring.m_fK, spring.m_fD, spring.m_fRestLength, 0, 0};
    // Only the balls are checked; the spring itself may lie anywhere, since no offset to it is
    // kept.
    return balls.Of(spring.m_pBall0, copy.m_nBall0) && balls.Of(spring.m_pBall1, copy.m_nBall1);
}

bool Copy(const CBallAreaElement& element, const TPoolOffsets<CBasicBall>& balls,
          const TPoolOffsets<CBallAreaElement>& elements, TStreamedElement& copy)
{
    copy = {element.m_fK, element.m_fD, element.m_fRestArea, 0, 0, 0, 0};
    // The element needs an offset too, because its area is written back through it.
    return balls.Of(element.m_pBall0, copy.m_nBall0) && balls.Of(element.m_pBall1, copy.m_nBall1) &&
           balls.Of(element.m_pBall2, copy.m_nBall2) && elements.Of(&element, copy.m_nRecord);
}

template <typename TRecord, typename TCopy, typename TCopyOne>
bool CopyAll(const std::vector<TRecord*>& records, std::vector<TCopy>& stream, const TCopyOne& copyOne)
{
    // Entry i mirrors record i; an empty list gives an empty stream and true.
    stream.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        // On failure the stream keeps its full size, but entries from i on are not valid copies.
        if (!copyOne(*records[i], stream[i]))
            return false;
    }
    return true;
}

} // namespace

bool StreamRecords(const CPowderPhysics& world, const std::vector<CBallSpring*>& records,
                   std::vector<TStreamedSpring>& stream)
{
    const TPoolOffsets<CBasicBall> balls(world.m_BallPool);
    return CopyAll(records, stream,
                   [&](const CBallSpring& spring, TStreamedSpring& copy)
                   { return Copy(spring, balls, copy); });
}

bool StreamRecords(const CPowderPhysics& world, const std::vector<CBallAreaElement*>& records,
                   std::vector<TStreamedElement>& stream)
{
    const TPoolOffsets<CBasicBall> balls(world.m_BallPool);
    const TPoolOffsets<CBallAreaElement> elements(world.m_ElementPool);
    return CopyAll(records, stream,
                   [&](const CBallAreaElement& element, TStreamedElement& copy)
                   { return Copy(element, balls, elements, copy); });
}
