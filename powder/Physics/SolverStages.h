#pragma once

#include "powder/Physics/PhysicsStages.h"
#include "powder/Physics/SpringClusterKernel.h"
#include "powder/Physics/SpringClusters.h"
#include "powder/Physics/SpringViews.h"

#include <cstdint>
#include <vector>

class CBallAreaElement;
class CBallSpring;
class CPowderPhysics;

// The spring and area passes of the physics step, in the order the colours give (SolverColors.h): each
// ball receives its springs' forces colour by colour, then its elements' forces colour by colour, and
// within a colour at most one force. Which records share balls decides what may run at the same time:
//
// - Records are grouped into clusters, the sets of records joined to each other through shared balls
//   (a body, or bodies a merge joined). Clusters share no ball, so each is solved on its own, its
//   springs then its elements, each in colour order, and the clusters are dealt out in blocks of
//   whole clusters: one stage for all of them, with a body's balls at hand in the cache while its
//   records are solved.
// - A cluster too large for one block (a great many bodies joined into one) is solved colour by colour
//   instead: a stage for each colour of its springs, then of its elements, each cut into blocks of
//   consecutive records that write their balls in place, in parallel.
//
// Either way a ball's sum is the same, so the split never changes a bit; on the calling thread the
// same blocks run one after the other (SolveHere), which gives the bits of the whole lists solved in
// list order (CPowderPhysics::SolveSprings, SolveAreaElements). The clusters are worked out again
// only when records joined or left the lists since the last step (or a spring's rest length was
// changed through the world).
//
// The springs are solved from copies of what the pass reads of them, laid out in the order the blocks
// take them (SpringViews.h), made with the clusters; when a spring holds a ball from outside the
// world's pool the records themselves are read instead. Where the processor has sixteen lanes, a small
// cluster's springs, and mostly its elements with them, are solved whole from tables of their own
// (SpringClusters.h), made with the clusters.
class CSolverStages
{
public:
    // Records per block of clusters, and the size from which a cluster is solved colour by colour
    // (also the records per block of its colours).
    static constexpr int kBlockRecords = 512;
    static constexpr int kLargeClusterRecords = 4096;

    // The stage of the clusters solved whole (no blocks when there are none), and the colour stages of
    // the large ones appended to colourStages; the lists are padded first. The stages read this object
    // until they have run.
    TWorkStage Prepare(CPowderPhysics& world, TPhysicsStages& colourStages);
    // Both passes on the calling thread, block by block, then the large clusters.
    void SolveHere(CPowderPhysics& world);

    // Tests: other sizes (0 keeps the default); neither changes a result.
    void SetBlockRecords(int nRecords) { m_nBlockRecords = nRecords > 0 ? nRecords : kBlockRecords; }
    void SetLargeClusterRecords(int nRecords)
    {
        m_nLargeClusterRecords = nRecords > 0 ? nRecords : kLargeClusterRecords;
    }

private:
    // Records [first, end) of the cluster-ordered lists.
    using TRange = TClusterRecords;
    struct TClusterBlocks
    {
        CSolverStages* pStages;
        void operator()(std::uint32_t nBlock) const;
    };
    // One colour of the large clusters' springs or elements.
    struct TColorBlocks
    {
        CSolverStages* pStages;
        int nFirst;
        int nEnd;
        bool bSprings;
        void operator()(std::uint32_t nBlock) const;
    };

    void Refresh(CPowderPhysics& world);
    // Every record's cluster, numbered in the order the lists first meet them; false when a record
    // holds a ball from outside the world's pool (then everything is one cluster).
    bool FindClusters(CPowderPhysics& world);
    int Root(int nBall);
    void SortByCluster(CPowderPhysics& world);
    void CutBlocks();
    void GatherLargeClusters(CPowderPhysics& world);
    // The streams of m_Springs and m_LargeSprings, or none (m_pStreamBalls null).
    void StreamSprings(CPowderPhysics& world);
    // The lanes' tables of the clusters (SpringClusters.h).
    void TableSmallClusters(CPowderPhysics& world);
    // The springs and elements of block nBlock's clusters, each small one whole where the processor can.
    void SolveBlock(std::uint32_t nBlock) const;
    void SolveCluster(TSpringClusterKernel pfnCluster, int nCluster) const;
    static constexpr int kClustersAhead = 2;
    // Springs [first, first + count) of one of the two orders, from the stream where there is one.
    void SolveSprings(const std::vector<CBallSpring*>& records, const std::vector<TStreamedSpring>& stream,
                      int nFirst, int nCount) const;

    const CPowderPhysics* m_pWorld = nullptr;
    std::uint64_t m_nVersion = ~std::uint64_t{0};
    int m_nBlockRecords = kBlockRecords;
    int m_nLargeClusterRecords = kLargeClusterRecords;
    int m_nBuiltBlockRecords = 0;
    int m_nBuiltLargeClusterRecords = 0;

    // Union-find over the world's ball pool, and each record's cluster (springs, then elements).
    std::vector<int> m_Parent;
    std::vector<int> m_ClusterOfRoot;
    int m_nClusters = 0;
    std::vector<int> m_SpringCluster;
    std::vector<int> m_ElementCluster;
    // Records in cluster order, each cluster's in colour order, and where each cluster's begin.
    std::vector<CBallSpring*> m_Springs;
    std::vector<CBallAreaElement*> m_Elements;
    std::vector<TRange> m_Clusters;
    // Blocks of whole clusters (the large ones left out), and the clusters [first, end) of each.
    std::vector<TRange> m_Blocks;
    std::vector<int> m_BlockClusterFirst;
    std::vector<int> m_BlockClusterEnd;
    // Each cluster's run for the tables (CSpringClusters::Build): its block, or a run of its own.
    std::vector<int> m_ClusterRuns;
    // The large clusters' records in colour order, and where each colour begins (the last entry is
    // the count).
    std::vector<CBallSpring*> m_LargeSprings;
    std::vector<CBallAreaElement*> m_LargeElements;
    std::vector<int> m_LargeSpringColors;
    std::vector<int> m_LargeElementColors;
    // What the pass reads of m_Springs and of m_LargeSprings, entry for entry, and the ball pool's first
    // record their offsets count from.
    std::vector<TStreamedSpring> m_SpringStream;
    std::vector<TStreamedSpring> m_LargeSpringStream;
    CBasicBall* m_pStreamBalls = nullptr;
    CSpringClusters m_SpringClusters;
    std::vector<TColorBlocks> m_ColorStages;
    TClusterBlocks m_ClusterStage{this};
};
