#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CBallAreaElement;
class CBallSpring;
class CBasicBall;
class CPowderPhysics;

// A small cluster's springs as sixteen lanes see them (SpringClusterKernel.h): the cluster's balls, at
// most sixteen, each get a lane, and every spring names its two balls by lane. A body of a dozen balls
// then holds its positions, velocities and forces in a handful of registers while its springs are
// solved, instead of every spring reaching its two records through the pool.
//
// The springs keep the cluster's colour order. Within a colour a ball is pulled (it is the spring's ball0)
// by one spring at most and pushed (ball1) by one at most, and a ball both pulled and pushed is pushed by
// a later spring of the colour, or by the same one. So a ball takes its springs' forces in the order of
// the list, the pull of a spring before its push, as the spring pass gives them.
//
// The lanes' loads and stores of a table's balls and each colour's additions cost the same however few
// its springs: measured on piles of 8-ball bodies of 28 springs, one body to a table lost to the spring
// pass, on 12-ball bodies of 66 springs the lanes won, so a table takes them from three groups of sixteen
// springs on. Consecutive clusters whose balls fit the lanes together share a table, their colours side by
// side: two of those 8-ball bodies to a table beat the spring and area passes by a fifth.
inline constexpr int kClusterLanes = 16;
inline constexpr int kMinClusterSprings = 33;
inline constexpr int kMaxClusterSprings = 128;
// A tabled cluster's area elements join its springs in the lanes when their balls fit there too and none
// is at two corners of one element: the forces then stay in the registers from the springs to the
// elements. The elements keep the cluster's list order in colours of their own, in which a ball is a
// corner of at most one element; a ball takes each element's three edges in order, the push of the edge
// opposite it and the half given back by the edges it ends.
inline constexpr int kMaxClusterElements = 64;
// Each colour's additions wait for the previous colour's: a fan of elements around one ball, a colour
// each, takes longer in the lanes than from the list (measured on 8-ball bodies of 7 elements in 7
// colours, one body to a table), while 12-ball bodies of 10 elements in 3 colours gain, and so do two of
// those 8-ball bodies sharing a table (two elements a colour). The lanes take the elements from two per
// colour on.
inline constexpr int kMinElementsPerColor = 2;

struct TSpringClusterColor
{
    // Lane (place in the colour) of the spring whose force each ball takes first: the one that pulls it,
    // or else the one that pushes it. A ball also pushed after its pull (in both bit sets) takes the
    // push's force second, from aPush. Most colours give each ball one spring at most, and so one
    // addition a colour: the additions wait for each other, one colour after the next.
    std::uint8_t aFirst[kClusterLanes];
    std::uint8_t aPush[kClusterLanes];
    // Bit b: a spring of the colour pulls ball b (wPulled), pushes it (wPushed).
    std::uint16_t wPulled;
    std::uint16_t wPushed;
    // The colour's first spring, counted from the cluster's first.
    std::uint16_t nFirst;
};

struct TAreaClusterColor
{
    // Lane (place in the colour) of the element each ball is a corner of.
    std::uint8_t aElement[kClusterLanes];
    // Bit b of entry e: ball b is corner e of its element in this colour.
    std::uint16_t awCorner[3];
    // The colour's first element, counted from the cluster's first.
    std::uint16_t nFirst;
};

// What the kernel reads of one cluster: its balls as byte offsets from the pool's first record (unused
// lanes repeat lane 0), and its springs' balls by lane and constants, padded to whole groups of sixteen.
struct TSpringClusterView
{
    const std::int32_t* pBallOffsets;
    int nBalls;
    const std::uint8_t* pBall0;
    const std::uint8_t* pBall1;
    const float* pK;
    const float* pD;
    const float* pRestLength;
    int nSprings;
    const TSpringClusterColor* pColors;
    int nColors;
    // The elements' corners by lane and constants, padded likewise, and the records their areas go to
    // (null: the areas are not stored); none when the elements are solved from the list.
    const std::uint8_t* apCorner[3];
    const float* pAreaK;
    const float* pRestArea;
    CBallAreaElement* const* ppElements;
    int nElements;
    const TAreaClusterColor* pElementColors;
    int nElementColors;
    // Null pK and pD: every spring of the cluster has stiffness fK and damping fD (most bodies' springs
    // do), and the kernel reads them from these instead of from lanes of their own.
    float fK = 0.0f;
    float fD = 0.0f;
};

// A cluster's records in the cluster-ordered lists: springs [first, end) and elements [first, end).
struct TClusterRecords
{
    int nSpringFirst;
    int nSpringEnd;
    int nElementFirst;
    int nElementEnd;
};

// An element's balls by lane, corner by corner.
using TElementCorners = std::array<std::uint8_t, 3>;

class CSpringClusters
{
public:
    // Tables for each cluster's records, when its springs fit in the lanes: at most 16 balls, all in the
    // world's pool, from 33 to 128 springs; its elements with them when they fit too. Consecutive clusters
    // whose balls fit the lanes together share one table (two bodies of eight balls fill the sixteen
    // lanes): the springs and elements the table holds are theirs together. Only clusters of one run
    // share a table: runs[c] numbers cluster c's run (none: every cluster is in one run). The solver
    // stages solve each of their blocks on its own, so a table must not span two.
    void Build(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
               const std::vector<CBallAreaElement*>& elements, const std::vector<TClusterRecords>& clusters,
               const std::vector<int>& runs = {});
    // False: the cluster's springs are solved from the list.
    bool Has(int nCluster) const { return m_ClusterTable[static_cast<std::size_t>(nCluster)] >= 0; }
    // True for the first cluster of each table: the kernel solves the table there, the clusters after it
    // in the same table with it.
    bool Leads(int nCluster) const
    {
        const auto c = static_cast<std::size_t>(nCluster);
        return m_ClusterTable[c] >= 0 && (c == 0 || m_ClusterTable[c - 1] != m_ClusterTable[c]);
    }
    // False: the cluster's elements are solved from the list (also when its springs are).
    bool HasElements(int nCluster) const;
    const TSpringClusterView& View(int nCluster) const;
    // Hints that the cluster's balls are about to be read (pPool is the pool's first record).
    void PrefetchBalls(int nCluster, const CBasicBall* pPool) const;

private:
    struct TTable
    {
        int nBallsFirst;
        int nBalls;
        int nSpringsFirst;
        int nSprings;
        int nColorsFirst;
        int nColors;
        int nElementsFirst;
        int nElements;
        int nElementColorsFirst;
        int nElementColors;
    };
    // How many clusters from nFirst on share one table: as many of its run as fit the lanes together (at
    // least one).
    static std::size_t GroupFrom(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
                                 const std::vector<TClusterRecords>& clusters, const std::vector<int>& runs,
                                 std::size_t nFirst);
    // Appends the tables of clusters [nFirst, nFirst + nGroup); false (and nothing appended) when their
    // springs do not fit.
    bool Add(const CPowderPhysics& world, const std::vector<CBallSpring*>& springs,
             const std::vector<CBallAreaElement*>& elements, const std::vector<TClusterRecords>& clusters,
             std::size_t nFirst, std::size_t nGroup);
    // Drops what AddElements appended for elements that did not fit.
    void TruncateElements(const TTable& table);
    TSpringClusterView ViewOf(const TTable& table) const;
    static void UseSharedConstants(TSpringClusterView& view);
    // Points the views at one copy of each run of their tables that several hold bit for bit.
    void ShareEqualRuns();
    // Appends the elements' tables, in the order given, their balls' lanes given; false (and nothing
    // appended) when they do not fit.
    bool AddElements(const std::vector<CBallAreaElement*>& elements,
                     const std::vector<TElementCorners>& corners, TTable& table);

    std::vector<int> m_ClusterTable;
    std::vector<TTable> m_Tables;
    std::vector<std::int32_t> m_BallOffsets;
    std::vector<std::uint8_t> m_Ball0;
    std::vector<std::uint8_t> m_Ball1;
    std::vector<float> m_K;
    std::vector<float> m_D;
    std::vector<float> m_RestLength;
    std::vector<TSpringClusterColor> m_Colors;
    std::vector<std::uint8_t> m_Corners[3];
    std::vector<float> m_AreaK;
    std::vector<float> m_RestArea;
    std::vector<CBallAreaElement*> m_Elements;
    std::vector<TAreaClusterColor> m_ElementColors;
    // Each table's view, made once its tables are complete.
    std::vector<TSpringClusterView> m_Views;
};
