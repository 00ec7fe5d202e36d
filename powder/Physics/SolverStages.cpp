#include "powder/Physics/SolverStages.h"

#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/SolverBatches.h"
#include "powder/Physics/SolverBatchesWide.h"
#include "powder/Physics/SpringStreams.h"

#include <algorithm>

TWorkStage CSolverStages::Prepare(CPowderPhysics& world, TPhysicsStages& colourStages)
{
    world.PadSolverArrays();
    Refresh(world);
    // The stages point at these entries: the list is complete before the first is taken.
    m_ColorStages.clear();
    for (int c = 0; c + 1 < static_cast<int>(m_LargeSpringColors.size()); ++c)
        m_ColorStages.push_back({this, m_LargeSpringColors[c], m_LargeSpringColors[c + 1], true});
    for (int c = 0; c + 1 < static_cast<int>(m_LargeElementColors.size()); ++c)
        m_ColorStages.push_back({this, m_LargeElementColors[c], m_LargeElementColors[c + 1], false});
    for (TColorBlocks& color : m_ColorStages)
    {
        const auto nRecords = static_cast<std::uint32_t>(color.nEnd - color.nFirst);
        if (nRecords > 0)
            colourStages.push_back(
                PhysicsStage(color, BlocksOf(nRecords, static_cast<std::uint32_t>(m_nBlockRecords))));
    }
    return PhysicsStage(m_ClusterStage, static_cast<std::uint32_t>(m_Blocks.size()));
}

void CSolverStages::SolveHere(CPowderPhysics& world)
{
    world.PadSolverArrays();
    Refresh(world);
    // The blocks of several small clusters keep the kernels' lanes full where one body's records
    // would leave a short remainder for the narrower paths.
    for (std::uint32_t nBlock = 0; nBlock < static_cast<std::uint32_t>(m_Blocks.size()); ++nBlock)
        m_ClusterStage(nBlock);
    // The large clusters' lists in colour order, each whole.
    SolveSprings(m_LargeSprings, m_LargeSpringStream, 0, static_cast<int>(m_LargeSprings.size()));
    SolveAreaRecords(m_LargeElements.data(), static_cast<int>(m_LargeElements.size()));
}

void CSolverStages::TClusterBlocks::operator()(std::uint32_t nBlock) const
{
    pStages->SolveBlock(nBlock);
}

// Clusters share no ball, so solving them one by one, some whole and some from the lists, gives each ball
// its forces in the order of the lists: its springs', then its elements'.
void CSolverStages::SolveBlock(std::uint32_t nBlock) const
{
    const TRange& block = m_Blocks[nBlock];
    const TSpringClusterKernel pfnCluster = CWideSolverBatches::Get().pfnSpringCluster;
    if (!pfnCluster || !m_pStreamBalls)
    {
        // A block's clusters are consecutive: their springs lie together, and so do their elements.
        SolveSprings(m_Springs, m_SpringStream, block.nSpringFirst, block.nSpringEnd - block.nSpringFirst);
        SolveAreaRecords(m_Elements.data() + block.nElementFirst, block.nElementEnd - block.nElementFirst);
        return;
    }
    // Runs of clusters without tables are solved from the lists together, in batches as long as the
    // block's records allow.
    int nSpringList = block.nSpringFirst;
    int nElementList = block.nElementFirst;
    const int nEnd = m_BlockClusterEnd[nBlock];
    for (int c = m_BlockClusterFirst[nBlock]; c < nEnd; ++c)
    {
        // A cluster's lanes wait for all its balls at once: the balls of the one after next are asked
        // for while this one is solved.
        if (c + kClustersAhead < nEnd && m_SpringClusters.Leads(c + kClustersAhead))
            m_SpringClusters.PrefetchBalls(c + kClustersAhead, m_pStreamBalls);
        if (!m_SpringClusters.Has(c))
            continue;
        // Mostly the tabled clusters follow each other, with no listed records between them.
        const TRange& cluster = m_Clusters[static_cast<std::size_t>(c)];
        if (cluster.nSpringFirst > nSpringList)
            SolveSprings(m_Springs, m_SpringStream, nSpringList, cluster.nSpringFirst - nSpringList);
        nSpringList = cluster.nSpringEnd;
        if (m_SpringClusters.HasElements(c))
        {
            if (cluster.nElementFirst > nElementList)
                SolveAreaRecords(m_Elements.data() + nElementList, cluster.nElementFirst - nElementList);
            nElementList = cluster.nElementEnd;
        }
        // The clusters that share a table are solved with its first, in this block.
        if (m_SpringClusters.Leads(c))
            SolveCluster(pfnCluster, c);
    }
    SolveSprings(m_Springs, m_SpringStream, nSpringList, block.nSpringEnd - nSpringList);
    SolveAreaRecords(m_Elements.data() + nElementList, block.nElementEnd - nElementList);
}

// A step whose element areas nobody reads leaves the cluster's element records alone: they are read for
// nothing else, and writing them took a line of every few elements into the caches in every step.
void CSolverStages::SolveCluster(TSpringClusterKernel pfnCluster, int nCluster) const
{
    const TSpringClusterView& view = m_SpringClusters.View(nCluster);
    if (m_pWorld->AreAreasWanted() || !view.ppElements)
    {
        pfnCluster(view, m_pStreamBalls);
        return;
    }
    TSpringClusterView withoutAreas = view;
    withoutAreas.ppElements = nullptr;
    pfnCluster(withoutAreas, m_pStreamBalls);
}

void CSolverStages::TColorBlocks::operator()(std::uint32_t nBlock) const
{
    const int nBlockRecords = pStages->m_nBlockRecords;
    const int nStart = nFirst + static_cast<int>(nBlock) * nBlockRecords;
    const int nCount = nEnd - nStart < nBlockRecords ? nEnd - nStart : nBlockRecords;
    if (bSprings)
        pStages->SolveSprings(pStages->m_LargeSprings, pStages->m_LargeSpringStream, nStart, nCount);
    else
        SolveAreaRecords(pStages->m_LargeElements.data() + nStart, nCount);
}

void CSolverStages::Refresh(CPowderPhysics& world)
{
    if (m_pWorld == &world && m_nVersion == world.GetSolverListsVersion() &&
        m_nBuiltBlockRecords == m_nBlockRecords && m_nBuiltLargeClusterRecords == m_nLargeClusterRecords)
        return;
    m_pWorld = &world;
    m_nVersion = world.GetSolverListsVersion();
    m_nBuiltBlockRecords = m_nBlockRecords;
    m_nBuiltLargeClusterRecords = m_nLargeClusterRecords;
    if (!FindClusters(world))
    {
        std::fill(m_SpringCluster.begin(), m_SpringCluster.end(), 0);
        std::fill(m_ElementCluster.begin(), m_ElementCluster.end(), 0);
        m_nClusters = m_SpringCluster.empty() && m_ElementCluster.empty() ? 0 : 1;
    }
    SortByCluster(world);
    CutBlocks();
    GatherLargeClusters(world);
    StreamSprings(world);
    TableSmallClusters(world);
}

void CSolverStages::SolveSprings(const std::vector<CBallSpring*>& records,
                                 const std::vector<TStreamedSpring>& stream, int nFirst, int nCount) const
{
    if (m_pStreamBalls)
        SolveStreamedSprings(TSpringStreamView{stream.data() + nFirst, m_pStreamBalls}, nCount);
    else
        SolveSpringRecords(records.data() + nFirst, nCount);
}

void CSolverStages::StreamSprings(CPowderPhysics& world)
{
    const bool bStreamed = ::StreamSprings(world, m_Springs, m_SpringStream) &&
                           ::StreamSprings(world, m_LargeSprings, m_LargeSpringStream);
    m_pStreamBalls = bStreamed ? world.m_BallPool.GetData() : nullptr;
}

void CSolverStages::TableSmallClusters(CPowderPhysics& world)
{
    // A table is solved whole where its first cluster is: its clusters share a block. A large cluster,
    // solved colour by colour outside the blocks, is a run of its own.
    m_ClusterRuns.resize(m_Clusters.size());
    for (std::size_t c = 0; c < m_ClusterRuns.size(); ++c)
        m_ClusterRuns[c] = static_cast<int>(m_Blocks.size() + c);
    for (std::size_t b = 0; b < m_Blocks.size(); ++b)
    {
        for (int c = m_BlockClusterFirst[b]; c < m_BlockClusterEnd[b]; ++c)
            m_ClusterRuns[static_cast<std::size_t>(c)] = static_cast<int>(b);
    }
    m_SpringClusters.Build(world, m_Springs, m_Elements, m_Clusters, m_ClusterRuns);
}

int CSolverStages::Root(int nBall)
{
    while (m_Parent[static_cast<std::size_t>(nBall)] != nBall)
    {
        // Halving the path keeps the trees flat.
        int& nParent = m_Parent[static_cast<std::size_t>(nBall)];
        nParent = m_Parent[static_cast<std::size_t>(nParent)];
        nBall = nParent;
    }
    return nBall;
}

bool CSolverStages::FindClusters(CPowderPhysics& world)
{
    const int nCapacity = world.m_BallPool.GetCapacity();
    const int nSprings = world.m_Springs.GetSize();
    const int nElements = world.m_Elements.GetSize();
    m_SpringCluster.assign(static_cast<std::size_t>(nSprings), 0);
    m_ElementCluster.assign(static_cast<std::size_t>(nElements), 0);
    m_nClusters = 0;
    m_Parent.resize(static_cast<std::size_t>(nCapacity));
    for (int i = 0; i < nCapacity; ++i)
        m_Parent[static_cast<std::size_t>(i)] = i;
    bool bInPool = true;
    // The pool compares addresses as numbers: a ball from elsewhere is no element of its array.
    auto indexOf = [&](const CBasicBall* pBall)
    {
        const int i = world.m_BallPool.IndexOf(pBall);
        if (i < 0)
        {
            bInPool = false;
            return 0;
        }
        return i;
    };
    auto join = [&](int a, int b)
    {
        a = Root(a);
        b = Root(b);
        // The smaller index becomes the root: the outcome does not depend on the order of joins.
        if (a != b)
            m_Parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    };
    for (const CBallSpring* pSpring : world.m_Springs)
        join(indexOf(pSpring->m_pBall0), indexOf(pSpring->m_pBall1));
    for (const CBallAreaElement* pElement : world.m_Elements)
    {
        const int a = indexOf(pElement->m_pBall0);
        join(a, indexOf(pElement->m_pBall1));
        join(a, indexOf(pElement->m_pBall2));
    }
    if (!bInPool)
        return false;
    // Clusters are numbered in the order the lists first meet them.
    m_ClusterOfRoot.assign(static_cast<std::size_t>(nCapacity), -1);
    auto clusterOf = [&](const CBasicBall* pBall)
    {
        int& nCluster = m_ClusterOfRoot[static_cast<std::size_t>(Root(indexOf(pBall)))];
        if (nCluster < 0)
            nCluster = m_nClusters++;
        return nCluster;
    };
    for (int s = 0; s < nSprings; ++s)
        m_SpringCluster[static_cast<std::size_t>(s)] = clusterOf(world.m_Springs[s]->m_pBall0);
    for (int e = 0; e < nElements; ++e)
        m_ElementCluster[static_cast<std::size_t>(e)] = clusterOf(world.m_Elements[e]->m_pBall0);
    return true;
}

// A stable counting sort by cluster: the world's lists are in colour order, so each cluster's records
// stay in colour order.
void CSolverStages::SortByCluster(CPowderPhysics& world)
{
    m_Clusters.assign(static_cast<std::size_t>(m_nClusters), TRange{0, 0, 0, 0});
    for (int nCluster : m_SpringCluster)
        ++m_Clusters[static_cast<std::size_t>(nCluster)].nSpringEnd;
    for (int nCluster : m_ElementCluster)
        ++m_Clusters[static_cast<std::size_t>(nCluster)].nElementEnd;
    int nSprings = 0;
    int nElements = 0;
    for (TRange& cluster : m_Clusters)
    {
        cluster.nSpringFirst = nSprings;
        cluster.nElementFirst = nElements;
        nSprings += cluster.nSpringEnd;
        nElements += cluster.nElementEnd;
        cluster.nSpringEnd = cluster.nSpringFirst;
        cluster.nElementEnd = cluster.nElementFirst;
    }
    m_Springs.resize(static_cast<std::size_t>(nSprings));
    m_Elements.resize(static_cast<std::size_t>(nElements));
    for (int s = 0; s < world.m_Springs.GetSize(); ++s)
    {
        TRange& cluster = m_Clusters[static_cast<std::size_t>(m_SpringCluster[static_cast<std::size_t>(s)])];
        m_Springs[static_cast<std::size_t>(cluster.nSpringEnd++)] = world.m_Springs[s];
    }
    for (int e = 0; e < world.m_Elements.GetSize(); ++e)
    {
        TRange& cluster = m_Clusters[static_cast<std::size_t>(m_ElementCluster[static_cast<std::size_t>(e)])];
        m_Elements[static_cast<std::size_t>(cluster.nElementEnd++)] = world.m_Elements[e];
    }
}

void CSolverStages::CutBlocks()
{
    m_Blocks.clear();
    m_BlockClusterFirst.clear();
    m_BlockClusterEnd.clear();
    bool bOpen = false;
    for (int c = 0; c < static_cast<int>(m_Clusters.size()); ++c)
    {
        const TRange& cluster = m_Clusters[static_cast<std::size_t>(c)];
        const int nRecords =
            cluster.nSpringEnd - cluster.nSpringFirst + cluster.nElementEnd - cluster.nElementFirst;
        if (nRecords > m_nLargeClusterRecords)
        {
            // Solved colour by colour; the clusters on either side go to separate blocks.
            bOpen = false;
            continue;
        }
        if (bOpen)
        {
            TRange& block = m_Blocks.back();
            block.nSpringEnd = cluster.nSpringEnd;
            block.nElementEnd = cluster.nElementEnd;
        }
        else
        {
            m_Blocks.push_back(cluster);
            m_BlockClusterFirst.push_back(c);
            m_BlockClusterEnd.push_back(c);
        }
        ++m_BlockClusterEnd.back();
        const TRange& block = m_Blocks.back();
        bOpen =
            block.nSpringEnd - block.nSpringFirst + block.nElementEnd - block.nElementFirst < m_nBlockRecords;
    }
}

// The large clusters' records keep the world's list order, which is colour order.
void CSolverStages::GatherLargeClusters(CPowderPhysics& world)
{
    m_LargeSprings.clear();
    m_LargeElements.clear();
    m_LargeSpringColors.clear();
    m_LargeElementColors.clear();
    auto isLarge = [&](int nCluster)
    {
        const TRange& cluster = m_Clusters[static_cast<std::size_t>(nCluster)];
        return cluster.nSpringEnd - cluster.nSpringFirst + cluster.nElementEnd - cluster.nElementFirst >
               m_nLargeClusterRecords;
    };
    const CSolverColors& springColors = world.GetSpringColors();
    for (int c = 0; c < springColors.GetColorCount(); ++c)
    {
        m_LargeSpringColors.push_back(static_cast<int>(m_LargeSprings.size()));
        for (int s = springColors.GetColorStart(c); s < springColors.GetColorEnd(c); ++s)
        {
            if (isLarge(m_SpringCluster[static_cast<std::size_t>(s)]))
                m_LargeSprings.push_back(world.m_Springs[s]);
        }
    }
    const CSolverColors& elementColors = world.GetElementColors();
    for (int c = 0; c < elementColors.GetColorCount(); ++c)
    {
        m_LargeElementColors.push_back(static_cast<int>(m_LargeElements.size()));
        for (int e = elementColors.GetColorStart(c); e < elementColors.GetColorEnd(c); ++e)
        {
            if (isLarge(m_ElementCluster[static_cast<std::size_t>(e)]))
                m_LargeElements.push_back(world.m_Elements[e]);
        }
    }
    if (m_LargeSprings.empty())
        m_LargeSpringColors.clear();
    else
        m_LargeSpringColors.push_back(static_cast<int>(m_LargeSprings.size()));
    if (m_LargeElements.empty())
        m_LargeElementColors.clear();
    else
        m_LargeElementColors.push_back(static_cast<int>(m_LargeElements.size()));
}
