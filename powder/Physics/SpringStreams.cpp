#include "powder/Physics/SpringStreams.h"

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
        const std::uintptr_t nBytes = reinterpret_cast<std::uintptr_t>(pRecord) - m_nFirst;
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
    return balls.Of(spring.m_pBall0, copy.m_nBall0) && balls.Of(spring.m_pBall1, copy.m_nBall1);
}

} // namespace

bool StreamSprings(const CPowderPhysics& world, const std::vector<CBallSpring*>& records,
                   std::vector<TStreamedSpring>& stream)
{
    const TPoolOffsets<CBasicBall> balls(world.m_BallPool);
    stream.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (!Copy(*records[i], balls, stream[i]))
            return false;
    }
    return true;
}
