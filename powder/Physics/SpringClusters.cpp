#include "powder/Physics/SpringClusters.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/PowderPhysics.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_set>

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

// Starts the next colour when one of the element's balls is a corner in this one already.
bool FitsColor(const TAreaClusterColor& color, int nLane, const TElementCorners& anCorner)
{
    const unsigned nUsed = color.awCorner[0] | color.awCorner[1] | color.awCorner[2];
    const unsigned nBits = (1u << anCorner[0]) | (1u << anCorner[1]) | (1u << anCorner[2]);
    return nLane < kClusterLanes && !(nUsed & nBits);
}

TAreaClusterColor AreaColorFrom(int nFirst)
{
    TAreaClusterColor color;
    std::memset(&color, 0, sizeof(color));
    color.nFirst = static_cast<std::uint16_t>(nFirst);
    return color;
}

// The elements' balls by lane; false when one is not in the lanes, is at two corners of an element, or
// there are more elements than the lanes take.
bool CornersOf(const std::vector<CBallAreaElement*>& elements, CClusterLanes& lanes,
               std::vector<TElementCorners>& corners)
{
    const auto nCount = static_cast<int>(elements.size());
    if (nCount <= 0 || nCount > kMaxClusterElements)
        return false;
    corners.resize(elements.size());
    for (std::size_t j = 0; j < elements.size(); ++j)
    {
        const CBallAreaElement& element = *elements[j];
        TElementCorners& corner = corners[j];
        if (!lanes.LaneOf(element.m_pBall0, corner[0]) || !lanes.LaneOf(element.m_pBall1, corner[1]) ||
            !lanes.LaneOf(element.m_pBall2, corner[2]) || corner[0] == corner[1] || corner[1] == corner[2] ||
            corner[0] == corner[2])
            return false;
    }
    return true;
}

// Where a record goes in a group of clusters' tables: its colour within its own cluster, then its
// cluster, then its place in the list.
struct TGroupPlace
{
    int nColor;
    int nRecord;
};

// The records of a group's clusters, each cluster's coloured on its own and the colours laid side by
// side: colour c of every cluster, then colour c + 1 of every cluster. The clusters share no ball, so each
// ball still meets its records in list order, and the colours of several small clusters fill the lanes
// that one cluster's would leave empty.
std::vector<int> SideBySide(std::vector<TGroupPlace>& places)
{
    std::stable_sort(places.begin(), places.end(),
                     [](const TGroupPlace& a, const TGroupPlace& b) { return a.nColor < b.nColor; });
    std::vector<int> order;
    order.reserve(places.size());
    for (const TGroupPlace& place : places)
        order.push_back(place.nRecord);
    return order;
}

// The spring at nLane of the colour pulls ball0 and pushes ball1.
void AddToColor(TSpringClusterColor& color, int nLane, std::uint8_t nBall0, std::uint8_t nBall1)
{
    color.aFirst[nBall0] = static_cast<std::uint8_t>(nLane);
    color.wPulled = static_cast<std::uint16_t>(color.wPulled | (1u << nBall0));
    if (!(color.wPulled & (1u << nBall1)))
        color.aFirst[nBall1] = static_cast<std::uint8_t>(nLane);
    color.aPush[nBall1] = static_cast<std::uint8_t>(nLane);
    color.wPushed = static_cast<std::uint16_t>(color.wPushed | (1u << nBall1));
}

// The group's elements side by side (SideBySide) and their balls by lane; false when they do not fit
// the lanes (CornersOf).
bool ElementsSideBySide(const std::vector<CBallAreaElement*>& elements, const TClusterRecords* pGroup,
                        std::size_t nGroup, CClusterLanes& lanes,
                        std::vector<CBallAreaElement*>& groupElements, std::vector<TElementCorners>& corners)
{
    std::vector<CBallAreaElement*> listed(elements.begin() + pGroup[0].nElementFirst,
                                          elements.begin() + pGroup[nGroup - 1].nElementEnd);
    std::vector<TElementCorners> listedCorners;
    if (!CornersOf(listed, lanes, listedCorners))
        return false;
    std::vector<TGroupPlace> places;
    for (std::size_t k = 0; k < nGroup; ++k)
    {
        TAreaClusterColor color = AreaColorFrom(0);
        int nColor = -1;
        for (int e = pGroup[k].nElementFirst; e < pGroup[k].nElementEnd; ++e)
        {
            const int j = e - pGroup[k].nElementFirst;
            const TElementCorners& corner =
                listedCorners[static_cast<std::size_t>(e - pGroup[0].nElementFirst)];
            if (nColor < 0 || !FitsColor(color, j - color.nFirst, corner))
            {
                color = AreaColorFrom(j);
                ++nColor;
            }
            for (int c = 0; c < 3; ++c)
                color.awCorner[c] = static_cast<std::uint16_t>(color.awCorner[c] | (1u << corner[c]));
            places.push_back({nColor, e - pGroup[0].nElementFirst});
        }
    }
    groupElements.clear();
    corners.clear();
    for (int e : SideBySide(places))
    {
        groupElements.push_back(listed[static_cast<std::size_t>(e)]);
        corners.push_back(listedCorners[static_cast<std::size_t>(e)]);
    }
    return true;
}

} // namespace

void CSpringClusters::Build(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
                            const std::vector<CBallAreaElement*>& elements,
                            const std::vector<TClusterRecords>& clusters, const std::vector<int>& runs)
{
    m_ClusterTable.assign(clusters.size(), -1);
    m_Tables.clear();
    m_BallOffsets.clear();
    m_Ball0.clear();
    m_Ball1.clear();
    m_K.clear();
    m_D.clear();
    m_RestLength.clear();
    m_Colors.clear();
    for (std::vector<std::uint8_t>& corners : m_Corners)
        corners.clear();
    m_AreaK.clear();
    m_RestArea.clear();
    m_Elements.clear();
    m_ElementColors.clear();
    for (std::size_t c = 0; c < clusters.size();)
    {
        const std::size_t nGroup = GroupFrom(world, springs, clusters, runs, c);
        if (Add(world, springs, elements, clusters, c, nGroup))
            std::fill_n(m_ClusterTable.begin() + static_cast<std::ptrdiff_t>(c), nGroup,
                        static_cast<int>(m_Tables.size()) - 1);
        c += nGroup;
    }
    // The tables are complete: their addresses hold until the next build.
    m_Views.clear();
    for (const TTable& table : m_Tables)
    {
        m_Views.push_back(ViewOf(table));
        UseSharedConstants(m_Views.back());
    }
    ShareEqualRuns();
}

std::size_t CSpringClusters::GroupFrom(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
                                       const std::vector<TClusterRecords>& clusters,
                                       const std::vector<int>& runs, std::size_t nFirst)
{
    CClusterLanes lanes(world.m_BallPool);
    int nSprings = 0;
    std::size_t nGroup = 0;
    for (; nFirst + nGroup < clusters.size(); ++nGroup)
    {
        if (!runs.empty() && runs[nFirst + nGroup] != runs[nFirst])
            break;
        const TClusterRecords& records = clusters[nFirst + nGroup];
        const int nCount = records.nSpringEnd - records.nSpringFirst;
        if (nCount <= 0 || nSprings + nCount > kMaxClusterSprings)
            break;
        CClusterLanes withCluster = lanes;
        bool bFits = true;
        for (int s = records.nSpringFirst; bFits && s < records.nSpringEnd; ++s)
        {
            const CBallSpring& spring = *springs[static_cast<std::size_t>(s)];
            std::uint8_t nLane = 0;
            bFits = withCluster.LaneOf(spring.m_pBall0, nLane) && withCluster.LaneOf(spring.m_pBall1, nLane);
        }
        if (!bFits)
            break;
        lanes = withCluster;
        nSprings += nCount;
    }
    return nGroup > 0 ? nGroup : 1;
}

bool CSpringClusters::Add(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
                          const std::vector<CBallAreaElement*>& elements,
                          const std::vector<TClusterRecords>& clusters, std::size_t nFirst,
                          std::size_t nGroup)
{
    const TClusterRecords* pGroup = clusters.data() + nFirst;
    const int nCount = pGroup[nGroup - 1].nSpringEnd - pGroup[0].nSpringFirst;
    if (nCount < kMinClusterSprings || nCount > kMaxClusterSprings)
        return false;
    TTable table{static_cast<int>(m_BallOffsets.size()),   0, static_cast<int>(m_Ball0.size()), nCount,
                 static_cast<int>(m_Colors.size()),        0, static_cast<int>(m_AreaK.size()), 0,
                 static_cast<int>(m_ElementColors.size()), 0};
    // Each cluster's springs coloured on their own, by lane.
    CClusterLanes lanes(world.m_BallPool);
    std::vector<TGroupPlace> places;
    for (std::size_t k = 0; k < nGroup; ++k)
    {
        TSpringClusterColor color = ColorFrom(0);
        int nColor = -1;
        for (int s = pGroup[k].nSpringFirst; s < pGroup[k].nSpringEnd; ++s)
        {
            const CBallSpring& spring = *springs[static_cast<std::size_t>(s)];
            const int j = s - pGroup[k].nSpringFirst;
            std::uint8_t nBall0 = 0;
            std::uint8_t nBall1 = 0;
            if (!lanes.LaneOf(spring.m_pBall0, nBall0) || !lanes.LaneOf(spring.m_pBall1, nBall1))
                return false;
            if (nColor < 0 || !FitsColor(color, j - color.nFirst, nBall0, nBall1))
            {
                color = ColorFrom(j);
                ++nColor;
            }
            AddToColor(color, j - color.nFirst, nBall0, nBall1);
            places.push_back({nColor, s});
        }
    }
    lanes = CClusterLanes(world.m_BallPool);
    for (int s : SideBySide(places))
    {
        const CBallSpring& spring = *springs[static_cast<std::size_t>(s)];
        const int j = static_cast<int>(m_Ball0.size()) - table.nSpringsFirst;
        std::uint8_t nBall0 = 0;
        std::uint8_t nBall1 = 0;
        lanes.LaneOf(spring.m_pBall0, nBall0);
        lanes.LaneOf(spring.m_pBall1, nBall1);
        const bool bSameColor = static_cast<int>(m_Colors.size()) > table.nColorsFirst &&
                                FitsColor(m_Colors.back(), j - m_Colors.back().nFirst, nBall0, nBall1);
        if (!bSameColor)
            m_Colors.push_back(ColorFrom(j));
        TSpringClusterColor& color = m_Colors.back();
        AddToColor(color, j - color.nFirst, nBall0, nBall1);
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
    table.nColors = static_cast<int>(m_Colors.size()) - table.nColorsFirst;
    CClusterLanes withElements = lanes;
    std::vector<CBallAreaElement*> groupElements;
    std::vector<TElementCorners> corners;
    if (ElementsSideBySide(elements, pGroup, nGroup, withElements, groupElements, corners) &&
        AddElements(groupElements, corners, table))
        lanes = withElements;
    lanes.AppendTo(m_BallOffsets);
    table.nBalls = lanes.Count();
    m_Tables.push_back(table);
    return true;
}

bool CSpringClusters::AddElements(const std::vector<CBallAreaElement*>& elements,
                                  const std::vector<TElementCorners>& corners, TTable& table)
{
    const int nCount = static_cast<int>(corners.size());
    for (int j = 0; j < nCount; ++j)
    {
        CBallAreaElement* pElement = elements[static_cast<std::size_t>(j)];
        const TElementCorners& corner = corners[static_cast<std::size_t>(j)];
        const bool bSameColor = static_cast<int>(m_ElementColors.size()) > table.nElementColorsFirst &&
                                FitsColor(m_ElementColors.back(), j - m_ElementColors.back().nFirst, corner);
        if (!bSameColor)
            m_ElementColors.push_back(AreaColorFrom(j));
        TAreaClusterColor& color = m_ElementColors.back();
        for (int e = 0; e < 3; ++e)
        {
            color.aElement[corner[e]] = static_cast<std::uint8_t>(j - color.nFirst);
            color.awCorner[e] = static_cast<std::uint16_t>(color.awCorner[e] | (1u << corner[e]));
            m_Corners[e].push_back(corner[e]);
        }
        m_AreaK.push_back(pElement->m_fK);
        m_RestArea.push_back(pElement->m_fRestArea);
        m_Elements.push_back(pElement);
    }
    while (m_AreaK.size() % kClusterLanes != 0)
    {
        for (std::vector<std::uint8_t>& lane : m_Corners)
            lane.push_back(0);
        m_AreaK.push_back(0.0f);
        m_RestArea.push_back(0.0f);
        m_Elements.push_back(nullptr);
    }
    table.nElements = nCount;
    table.nElementColors = static_cast<int>(m_ElementColors.size()) - table.nElementColorsFirst;
    if (table.nElements < kMinElementsPerColor * table.nElementColors)
    {
        TruncateElements(table);
        table.nElements = 0;
        table.nElementColors = 0;
        return false;
    }
    return true;
}

void CSpringClusters::TruncateElements(const TTable& table)
{
    const auto nElements = static_cast<std::size_t>(table.nElementsFirst);
    for (std::vector<std::uint8_t>& corners : m_Corners)
        corners.resize(nElements);
    m_AreaK.resize(nElements);
    m_RestArea.resize(nElements);
    m_Elements.resize(nElements);
    m_ElementColors.resize(static_cast<std::size_t>(table.nElementColorsFirst));
}

const TSpringClusterView& CSpringClusters::View(int nCluster) const
{
    return m_Views[static_cast<std::size_t>(m_ClusterTable[static_cast<std::size_t>(nCluster)])];
}

TSpringClusterView CSpringClusters::ViewOf(const TTable& table) const
{
    const auto nSprings = static_cast<std::size_t>(table.nSpringsFirst);
    const auto nElements = static_cast<std::size_t>(table.nElementsFirst);
    return {
        m_BallOffsets.data() + table.nBallsFirst,
        table.nBalls,
        m_Ball0.data() + nSprings,
        m_Ball1.data() + nSprings,
        m_K.data() + nSprings,
        m_D.data() + nSprings,
        m_RestLength.data() + nSprings,
        table.nSprings,
        m_Colors.data() + table.nColorsFirst,
        table.nColors,
        {m_Corners[0].data() + nElements, m_Corners[1].data() + nElements, m_Corners[2].data() + nElements},
        m_AreaK.data() + nElements,
        m_RestArea.data() + nElements,
        m_Elements.data() + nElements,
        table.nElements,
        m_ElementColors.data() + table.nElementColorsFirst,
        table.nElementColors};
}

namespace
{

// Whether the n values from p all have the bits of the first.
bool AllSameBits(const float* p, int n)
{
    for (int i = 1; i < n; ++i)
    {
        if (std::memcmp(&p[i], &p[0], sizeof(float)) != 0)
            return false;
    }
    return true;
}

// Records per view as the kernel reads them: whole groups of sixteen.
std::size_t Padded(int nCount)
{
    return static_cast<std::size_t>((nCount + kClusterLanes - 1) / kClusterLanes * kClusterLanes);
}

} // namespace

// A body's springs mostly share one stiffness and one damping: the kernel then takes them from the view
// and the table's own lanes of them are not read (they were a third of what the kernel read of a 12-ball
// body's table, in every step).
void CSpringClusters::UseSharedConstants(TSpringClusterView& view)
{
    if (view.nSprings <= 0 || !AllSameBits(view.pK, view.nSprings) || !AllSameBits(view.pD, view.nSprings))
        return;
    view.fK = view.pK[0];
    view.fD = view.pD[0];
    view.pK = nullptr;
    view.pD = nullptr;
}

// Bodies of one kind give tables alike in all but their balls' addresses: which lanes each spring
// joins, the colours, the constants, often the rest lengths too (a pile of 333 bomb bars holds 60
// ways of joining the lanes and 50 sets of rest lengths). Each view reads the first copy of every run
// that an earlier table holds bit for bit, so that a step reads a few copies that stay in the caches
// beside each body's balls, instead of a whole table per body from memory. The kernel reads the same
// values either way.
void CSpringClusters::ShareEqualRuns()
{
    std::unordered_set<std::string_view> seen;
    const auto Share = [&seen](auto*& p, std::size_t nCount)
    {
        if (!p || nCount == 0)
            return;
        const std::string_view bytes(reinterpret_cast<const char*>(p), nCount * sizeof(*p));
        const auto [it, bNew] = seen.insert(bytes);
        if (!bNew)
            p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(it->data());
    };
    for (TSpringClusterView& view : m_Views)
    {
        const std::size_t nSprings = Padded(view.nSprings);
        const std::size_t nElements = Padded(view.nElements);
        Share(view.pBall0, nSprings);
        Share(view.pBall1, nSprings);
        Share(view.pK, nSprings);
        Share(view.pD, nSprings);
        Share(view.pRestLength, nSprings);
        Share(view.pColors, static_cast<std::size_t>(view.nColors));
        for (const std::uint8_t*& pCorner : view.apCorner)
            Share(pCorner, nElements);
        Share(view.pAreaK, nElements);
        Share(view.pRestArea, nElements);
        Share(view.pElementColors, static_cast<std::size_t>(view.nElementColors));
    }
}

bool CSpringClusters::HasElements(int nCluster) const
{
    return Has(nCluster) &&
           m_Tables[static_cast<std::size_t>(m_ClusterTable[static_cast<std::size_t>(nCluster)])].nElements >
               0;
}

void CSpringClusters::PrefetchBalls(int nCluster, const CBasicBall* pPool) const
{
    const TTable& table =
        m_Tables[static_cast<std::size_t>(m_ClusterTable[static_cast<std::size_t>(nCluster)])];
    const char* pFirst = reinterpret_cast<const char*>(pPool);
    for (int i = 0; i < table.nBalls; ++i)
        __builtin_prefetch(pFirst + m_BallOffsets[static_cast<std::size_t>(table.nBallsFirst + i)]);
}
