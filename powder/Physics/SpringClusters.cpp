#include "powder/Physics/SpringClusters.h"

#include "powder/Physics/BallSpring.h"
#include "powder/Physics/PowderPhysics.h"

#include <cstdint>
#include <cstring>

namespace
{

// The balls of one cluster and their lanes, in the order the springs first name them.
class CClusterLanes
{
public:
    explicit CClusterLanes(const CBlockPool<CBasicBall>& pool)
        : m_nFirst(reinterpret_cast<std::uintptr_t>(pool.GetData())),
          m_nBytes(static_cast<std::uintptr_t>(pool.GetCapacity()) * sizeof(CBasicBall))
    {
    }

    // False for a ball outside the pool, beyond a signed 32-bit offset, or past the sixteenth lane.
    bool LaneOf(const CBasicBall* pBall, std::uint8_t& nLane)
    {
        const std::uintptr_t nBytes = reinterpret_cast<std::uintptr_t>(pBall) - m_nFirst;
        if (nBytes >= m_nBytes || nBytes > INT32_MAX)
            return false;
        const auto nOffset = static_cast<std::int32_t>(nBytes);
        for (int i = 0; i < m_nBalls; ++i)
        {
            if (m_anOffsets[i] == nOffset)
            {
                nLane = static_cast<std::uint8_t>(i);
                return true;
            }
        }
        if (m_nBalls == kClusterLanes)
            return false;
        m_anOffsets[m_nBalls] = nOffset;
        nLane = static_cast<std::uint8_t>(m_nBalls++);
        return true;
    }

    int Count() const { return m_nBalls; }
    // Every lane, the unused ones repeating the first.
    void AppendTo(std::vector<std::int32_t>& offsets) const
    {
        for (int i = 0; i < kClusterLanes; ++i)
            offsets.push_back(m_anOffsets[i < m_nBalls ? i : 0]);
    }

private:
    std::uintptr_t m_nFirst;
    std::uintptr_t m_nBytes;
    std::int32_t m_anOffsets[kClusterLanes] = {};
    int m_nBalls = 0;
};

// Starts the next colour when the spring would break the order its balls take their forces in: a ball
// pulled or pushed before in the colour is not pulled again, and a ball pushed before is not pushed again.
bool FitsColor(const TSpringClusterColor& color, int nLane, std::uint8_t nBall0, std::uint8_t nBall1)
{
    const unsigned nBit0 = 1u << nBall0;
    const unsigned nBit1 = 1u << nBall1;
    return nLane < kClusterLanes && !((color.wPulled | color.wPushed) & nBit0) && !(color.wPushed & nBit1);
}

TSpringClusterColor ColorFrom(int nFirst)
{
    TSpringClusterColor color;
    std::memset(&color, 0, sizeof(color));
    color.nFirst = static_cast<std::uint16_t>(nFirst);
    return color;
}

} // namespace

void CSpringClusters::Build(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
                            const std::vector<int>& anFirst, const std::vector<int>& anEnd)
{
    m_ClusterTable.assign(anFirst.size(), -1);
    m_Tables.clear();
    m_BallOffsets.clear();
    m_Ball0.clear();
    m_Ball1.clear();
    m_K.clear();
    m_D.clear();
    m_RestLength.clear();
    m_Colors.clear();
    for (std::size_t c = 0; c < anFirst.size(); ++c)
    {
        if (Add(world, springs, anFirst[c], anEnd[c]))
            m_ClusterTable[c] = static_cast<int>(m_Tables.size()) - 1;
    }
}

bool CSpringClusters::Add(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs, int nFirst,
                          int nEnd)
{
    const int nCount = nEnd - nFirst;
    if (nCount < kMinClusterSprings || nCount > kMaxClusterSprings)
        return false;
    const TTable table{static_cast<int>(m_BallOffsets.size()), 0, static_cast<int>(m_Ball0.size()), nCount,
                       static_cast<int>(m_Colors.size()),      0};
    CClusterLanes lanes(world.m_BallPool);
    for (int j = 0; j < nCount; ++j)
    {
        const CBallSpring& spring = *springs[static_cast<std::size_t>(nFirst + j)];
        std::uint8_t nBall0 = 0;
        std::uint8_t nBall1 = 0;
        if (!lanes.LaneOf(spring.m_pBall0, nBall0) || !lanes.LaneOf(spring.m_pBall1, nBall1))
        {
            Truncate(table);
            return false;
        }
        const bool bSameColor = static_cast<int>(m_Colors.size()) > table.nColorsFirst &&
                                FitsColor(m_Colors.back(), j - m_Colors.back().nFirst, nBall0, nBall1);
        if (!bSameColor)
            m_Colors.push_back(ColorFrom(j));
        TSpringClusterColor& color = m_Colors.back();
        const auto nLane = static_cast<std::uint8_t>(j - color.nFirst);
        color.aPull[nBall0] = nLane;
        color.wPulled = static_cast<std::uint16_t>(color.wPulled | (1u << nBall0));
        color.aPush[nBall1] = nLane;
        color.wPushed = static_cast<std::uint16_t>(color.wPushed | (1u << nBall1));
        m_Ball0.push_back(nBall0);
        m_Ball1.push_back(nBall1);
        m_K.push_back(spring.m_fK);
        m_D.push_back(spring.m_fD);
        m_RestLength.push_back(spring.m_fRestLength);
    }
    // Whole groups of sixteen springs; the padding's forces are worked out and never added.
    while (m_Ball0.size() % kClusterLanes != 0)
    {
        m_Ball0.push_back(0);
        m_Ball1.push_back(0);
        m_K.push_back(0.0f);
        m_D.push_back(0.0f);
        m_RestLength.push_back(0.0f);
    }
    lanes.AppendTo(m_BallOffsets);
    m_Tables.push_back(table);
    m_Tables.back().nBalls = lanes.Count();
    m_Tables.back().nColors = static_cast<int>(m_Colors.size()) - table.nColorsFirst;
    return true;
}

void CSpringClusters::Truncate(const TTable& table)
{
    const auto nSprings = static_cast<std::size_t>(table.nSpringsFirst);
    m_Ball0.resize(nSprings);
    m_Ball1.resize(nSprings);
    m_K.resize(nSprings);
    m_D.resize(nSprings);
    m_RestLength.resize(nSprings);
    m_Colors.resize(static_cast<std::size_t>(table.nColorsFirst));
}

TSpringClusterView CSpringClusters::View(int nCluster) const
{
    const TTable& table =
        m_Tables[static_cast<std::size_t>(m_ClusterTable[static_cast<std::size_t>(nCluster)])];
    const auto nSprings = static_cast<std::size_t>(table.nSpringsFirst);
    return {m_BallOffsets.data() + table.nBallsFirst,
            table.nBalls,
            m_Ball0.data() + nSprings,
            m_Ball1.data() + nSprings,
            m_K.data() + nSprings,
            m_D.data() + nSprings,
            m_RestLength.data() + nSprings,
            table.nSprings,
            m_Colors.data() + table.nColorsFirst,
            table.nColors};
}

void CSpringClusters::PrefetchBalls(int nCluster, const CBasicBall* pPool) const
{
    const TTable& table =
        m_Tables[static_cast<std::size_t>(m_ClusterTable[static_cast<std::size_t>(nCluster)])];
    const char* pFirst = reinterpret_cast<const char*>(pPool);
    for (int i = 0; i < table.nBalls; ++i)
        __builtin_prefetch(pFirst + m_BallOffsets[static_cast<std::size_t>(table.nBallsFirst + i)]);
}
