#include "powder/Physics/SpringClusters.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/SolverBatches.h"
#include "powder/Physics/SolverBatchesWide.h"
#include "powder/Physics/SolverStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Small clusters' springs solved whole in sixteen lanes must give every ball the bits the spring pass
// gives it: the same forces, added in the same order.
class SpringClusters : public ::testing::Test
{
protected:
    void TearDown() override { CWideSolverBatches::Set(CWideSolverBatches::Supported()); }

    static TSpringClusterKernel Kernel() { return CWideSolverBatches::Supported().pfnSpringCluster; }

    std::vector<CBasicBall*> Balls(int nCount)
    {
        std::uniform_real_distribution<float> place(-6.0f, 6.0f);
        std::vector<CBasicBall*> balls;
        for (int i = 0; i < nCount; ++i)
        {
            CBasicBall* pBall = world->CreateBall(D3DXVECTOR2(place(random), place(random)), 2.5f, 1.0f);
            pBall->m_vVel = D3DXVECTOR2(place(random), place(random));
            pBall->m_vForce = D3DXVECTOR2(place(random), place(random));
            balls.push_back(pBall);
        }
        return balls;
    }
    // Coincident balls and zero rest lengths come up often; so do repeated pairs and springs whose two
    // ends are one ball, when bAnyPair.
    CBallSpring* RandomSpring(const std::vector<CBasicBall*>& balls, bool bAnyPair)
    {
        std::uniform_int_distribution<std::size_t> pick(0, balls.size() - 1);
        std::uniform_real_distribution<float> constant(0.0f, 50.0f);
        CBasicBall* pBall0 = balls[pick(random)];
        CBasicBall* pBall1 = balls[pick(random)];
        while (!bAnyPair && pBall1 == pBall0 && balls.size() > 1)
            pBall1 = balls[pick(random)];
        const float fRest = pick(random) % 5 == 0 ? 0.0f : constant(random);
        return world->CreateSpring(pBall0, pBall1, fRest, constant(random), constant(random));
    }
    // Elements from shuffles of the balls, consecutive triples of one shuffle sharing no ball, so that
    // colours hold several; a new shuffle every nPerShuffle elements.
    std::vector<CBallAreaElement*> Elements(std::vector<CBasicBall*> balls, int nCount, int nPerShuffle)
    {
        std::uniform_real_distribution<float> constant(-40.0f, 40.0f);
        std::vector<CBallAreaElement*> elements;
        for (int e = 0; e < nCount; ++e)
        {
            const auto nSlot = static_cast<std::size_t>(3 * (e % nPerShuffle));
            if (nSlot == 0)
                std::shuffle(balls.begin(), balls.end(), random);
            elements.push_back(world->CreateAreaElement(balls[nSlot], balls[nSlot + 1], balls[nSlot + 2],
                                                        constant(random), 0.0f));
        }
        return elements;
    }
    std::vector<D3DXVECTOR2> Forces() const
    {
        std::vector<D3DXVECTOR2> forces;
        for (CBasicBall* pBall : world->m_Balls)
            forces.push_back(pBall->m_vForce);
        return forces;
    }
    void SetForces(const std::vector<D3DXVECTOR2>& forces)
    {
        for (int i = 0; i < world->m_Balls.GetSize(); ++i)
            world->m_Balls[i]->m_vForce = forces[static_cast<std::size_t>(i)];
    }
    void Register(const std::vector<CBasicBall*>& balls)
    {
        for (CBasicBall* pBall : balls)
            world->AddBall(pBall);
    }
    static void ExpectSameBits(const std::vector<D3DXVECTOR2>& a, const std::vector<D3DXVECTOR2>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(D3DXVECTOR2)), 0)
                << "ball " << i << ": " << a[i].x << ", " << a[i].y << " against " << b[i].x << ", "
                << b[i].y;
        }
    }

    // The world's springs and elements solved by the stages with the sixteen-lane kernels give every
    // ball the bits of the listed passes, from the same forces.
    void ExpectTheLanesGiveTheListedBits()
    {
        const std::vector<D3DXVECTOR2> start = Forces();
        CSolverStages stages;
        CWideSolverBatches::Set({});
        stages.SolveHere(*world);
        const std::vector<D3DXVECTOR2> listed = Forces();
        SetForces(start);
        CWideSolverBatches::Set(CWideSolverBatches::Supported());
        stages.SolveHere(*world);
        ExpectSameBits(Forces(), listed);
    }

    // The stages as the pool may run them: every block of a stage on its own, here last to first.
    void SolveBackwards(CSolverStages& stages)
    {
        TPhysicsStages colours;
        const TWorkStage clusters = stages.Prepare(*world, colours);
        colours.insert(colours.begin(), clusters);
        for (const TWorkStage& stage : colours)
        {
            for (std::uint32_t nBlock = stage.nBlocks; nBlock-- > 0;)
                stage.pfnFunc(nBlock, nBlock + 1, stage.pUser);
        }
    }

    std::unique_ptr<CPowderPhysics> world = std::make_unique<CPowderPhysics>();
    std::mt19937 random{7};
};

// Lists in any order, not only colour order: whatever order a ball meets its springs in, the lanes add
// them in it, a spring's pull on ball0 before its push on ball1.
TEST_F(SpringClusters, AnyListOfSpringsGivesTheSpringPassBits)
{
    if (!Kernel())
        GTEST_SKIP() << "this processor has no sixteen-lane registers";
    std::uniform_int_distribution<int> ballCount(1, kClusterLanes);
    std::uniform_int_distribution<int> springCount(kMinClusterSprings, kMaxClusterSprings);
    for (int nTrial = 0; nTrial < 60; ++nTrial)
    {
        world = std::make_unique<CPowderPhysics>();
        const std::vector<CBasicBall*> balls = Balls(ballCount(random));
        Register(balls);
        std::vector<CBallSpring*> springs;
        const int nSprings = springCount(random);
        for (int s = 0; s < nSprings; ++s)
            springs.push_back(RandomSpring(balls, true));
        // Every other list's springs share one stiffness and one damping (as most bodies' do), which the
        // kernel then takes from the view.
        const bool bShared = nTrial % 2 == 1;
        if (bShared)
        {
            for (CBallSpring* pSpring : springs)
            {
                pSpring->m_fK = springs[0]->m_fK;
                pSpring->m_fD = springs[0]->m_fD;
            }
        }
        SCOPED_TRACE(testing::Message() << balls.size() << " balls, " << nSprings << " springs"
                                        << (bShared ? ", one stiffness and damping" : ""));
        CSpringClusters clusters;
        clusters.Build(*world, springs, {}, {{0, nSprings, 0, 0}});
        ASSERT_TRUE(clusters.Has(0));
        EXPECT_EQ(clusters.View(0).pK == nullptr, bShared);
        const std::vector<D3DXVECTOR2> start = Forces();
        SolveSpringRecords(springs.data(), nSprings);
        const std::vector<D3DXVECTOR2> listed = Forces();
        SetForces(start);
        Kernel()(clusters.View(0), world->m_BallPool.GetData());
        ExpectSameBits(Forces(), listed);
    }
}

// A cluster's elements after its springs, in the same lanes: each ball takes the elements' edges in the
// order of the list, and each element's area is the one the area pass records. Coincident balls give
// edges too short to push.
TEST_F(SpringClusters, ElementsInTheLanesGiveTheAreaPassBits)
{
    if (!Kernel())
        GTEST_SKIP() << "this processor has no sixteen-lane registers";
    std::uniform_int_distribution<int> ballCount(6, kClusterLanes);
    std::uniform_int_distribution<int> elementCount(1, kMaxClusterElements);
    std::uniform_int_distribution<int> perShuffle(1, 5);
    int nInLanes = 0;
    for (int nTrial = 0; nTrial < 80; ++nTrial)
    {
        world = std::make_unique<CPowderPhysics>();
        const std::vector<CBasicBall*> balls = Balls(ballCount(random));
        Register(balls);
        balls[2]->m_vPos = balls[1]->m_vPos;
        std::vector<CBallSpring*> springs;
        for (int s = 0; s < kMinClusterSprings + nTrial; ++s)
            springs.push_back(RandomSpring(balls, true));
        const int nPerShuffle = std::min(perShuffle(random), static_cast<int>(balls.size()) / 3);
        const std::vector<CBallAreaElement*> elements = Elements(balls, elementCount(random), nPerShuffle);
        const int nSprings = static_cast<int>(springs.size());
        const int nElements = static_cast<int>(elements.size());
        SCOPED_TRACE(testing::Message() << balls.size() << " balls, " << nElements << " elements");
        CSpringClusters clusters;
        clusters.Build(*world, springs, elements, {{0, nSprings, 0, nElements}});
        ASSERT_TRUE(clusters.Has(0));
        if (!clusters.HasElements(0))
            continue;
        ++nInLanes;
        const std::vector<D3DXVECTOR2> start = Forces();
        SolveSpringRecords(springs.data(), nSprings);
        SolveAreaRecords(elements.data(), nElements);
        const std::vector<D3DXVECTOR2> listed = Forces();
        std::vector<float> areas;
        for (CBallAreaElement* pElement : elements)
        {
            areas.push_back(pElement->m_fArea);
            pElement->m_fArea = 0.0f;
        }
        SetForces(start);
        Kernel()(clusters.View(0), world->m_BallPool.GetData());
        ExpectSameBits(Forces(), listed);
        for (int e = 0; e < nElements; ++e)
        {
            const float fArea = elements[static_cast<std::size_t>(e)]->m_fArea;
            EXPECT_EQ(std::memcmp(&fArea, &areas[static_cast<std::size_t>(e)], sizeof(float)), 0)
                << "element " << e;
        }
    }
    EXPECT_GT(nInLanes, 20);
}

// Which clusters the lanes take: at most 16 balls, all of the world's pool, from 33 to 128 springs.
TEST_F(SpringClusters, OnlyClustersThatFitTheLanesGetTables)
{
    struct TCase
    {
        const char* name;
        int nBalls;
        int nSprings;
        bool bOutsider;
        bool bTable;
    };
    const TCase cases[] = {
        {"33 springs", 2, 33, false, true},    {"every pair of 16 balls", 16, 120, false, true},
        {"32 springs", 8, 32, false, false},   {"17 balls", 17, 40, false, false},
        {"129 springs", 6, 129, false, false}, {"a ball outside the pool", 4, 40, true, false},
        {"no springs", 3, 0, false, false},
    };
    std::vector<CBallSpring*> springs;
    std::vector<TClusterRecords> records;
    CBasicBall outsider;
    for (const TCase& c : cases)
    {
        std::vector<CBasicBall*> balls = Balls(c.nBalls);
        records.push_back({static_cast<int>(springs.size()), 0, 0, 0});
        // Every ball takes part, the first springs joining each to the next.
        for (int s = 0; s < c.nSprings; ++s)
        {
            CBallSpring* pSpring = RandomSpring(balls, false);
            if (s + 1 < c.nBalls)
            {
                pSpring->m_pBall0 = balls[static_cast<std::size_t>(s)];
                pSpring->m_pBall1 = balls[static_cast<std::size_t>(s + 1)];
            }
            springs.push_back(pSpring);
        }
        if (c.bOutsider)
            springs.back()->m_pBall1 = &outsider;
        records.back().nSpringEnd = static_cast<int>(springs.size());
    }
    CSpringClusters clusters;
    clusters.Build(*world, springs, {}, records);
    for (std::size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(clusters.Has(static_cast<int>(c)), cases[c].bTable) << cases[c].name;
}

// Which clusters' elements join their springs in the lanes: at most 64, whose balls fit the sixteen lanes
// with the springs', none at two corners of one element, at least two per colour on average.
TEST_F(SpringClusters, OnlyElementsThatFitTheLanesJoinThem)
{
    enum EShape
    {
        kShuffled,
        kFan,
        kTwoCorners,
        kOutsider,
    };
    struct TCase
    {
        const char* name;
        int nBalls;
        int nSprings;
        int nElements;
        EShape shape;
        bool bInLanes;
    };
    const TCase cases[] = {
        {"a body's elements", 12, 66, 10, kShuffled, true},
        {"64 elements", 16, 40, 64, kShuffled, true},
        {"65 elements", 16, 40, 65, kShuffled, false},
        {"a fan around one ball, a colour each", 12, 66, 10, kFan, false},
        {"a ball at two corners", 12, 66, 10, kTwoCorners, false},
        {"a ball outside the pool", 12, 66, 10, kOutsider, false},
        {"springs too few for the lanes", 8, 28, 7, kShuffled, false},
    };
    std::vector<CBallSpring*> springs;
    std::vector<CBallAreaElement*> elements;
    std::vector<TClusterRecords> records;
    CBasicBall outsider;
    for (const TCase& c : cases)
    {
        const std::vector<CBasicBall*> balls = Balls(c.nBalls);
        records.push_back({static_cast<int>(springs.size()), 0, static_cast<int>(elements.size()), 0});
        // Springs join each ball to the next, round and round.
        for (int s = 0; s < c.nSprings; ++s)
        {
            springs.push_back(world->CreateSpring(balls[static_cast<std::size_t>(s % c.nBalls)],
                                                  balls[static_cast<std::size_t>((s + 1) % c.nBalls)], 1.0f,
                                                  1.0f, 1.0f));
        }
        for (CBallAreaElement* pElement : Elements(balls, c.nElements, c.nBalls / 3))
        {
            if (c.shape == kFan)
                pElement->m_pBall0 = balls[0];
            elements.push_back(pElement);
        }
        if (c.shape == kTwoCorners)
            elements.back()->m_pBall2 = elements.back()->m_pBall0;
        if (c.shape == kOutsider)
            elements.back()->m_pBall1 = &outsider;
        records.back().nSpringEnd = static_cast<int>(springs.size());
        records.back().nElementEnd = static_cast<int>(elements.size());
    }
    CSpringClusters clusters;
    clusters.Build(*world, springs, elements, records);
    for (std::size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(clusters.HasElements(static_cast<int>(c)), cases[c].bInLanes) << cases[c].name;
}

// The step's solvers over registered bodies, lanes and list side by side (bodies too large for the
// lanes, or with too few springs, between the others), give the bits of the solvers without the lanes.
TEST_F(SpringClusters, TheSolversGiveTheBitsOfTheListedPass)
{
    if (!Kernel())
        GTEST_SKIP() << "this processor has no sixteen-lane registers";
    for (int nBodyBalls : {12, 8, 20, 16, 3, 12})
    {
        const std::vector<CBasicBall*> balls = Balls(nBodyBalls);
        Register(balls);
        // Coincident balls: a spring without a direction.
        balls[1]->m_vPos = balls[0]->m_vPos;
        for (int s = 0; s < nBodyBalls * 4; ++s)
            world->AddSpring(RandomSpring(balls, false));
        for (int e = 0; e + 2 < nBodyBalls; e += 2)
        {
            world->AddAreaElement(world->CreateAreaElement(
                balls[static_cast<std::size_t>(e)], balls[static_cast<std::size_t>(e + 1)],
                balls[static_cast<std::size_t>(e + 2)], 30.0f, 0.0f));
        }
    }
    ExpectTheLanesGiveTheListedBits();
}

// Consecutive clusters whose balls fit the sixteen lanes together share one table, each colour of their
// springs and of their elements side by side, and still give every ball the bits of the listed passes.
// Bodies are rings around a centre ball: springs between every pair, a fan of elements around the centre.
TEST_F(SpringClusters, ClustersThatFitTogetherShareTheLanes)
{
    if (!Kernel())
        GTEST_SKIP() << "this processor has no sixteen-lane registers";
    struct TCase
    {
        const char* name;
        std::vector<int> bodyBalls;
        std::vector<bool> tabled;
        std::vector<bool> leads;
    };
    const TCase cases[] = {
        {"two bodies of eight", {8, 8}, {true, true}, {true, false}},
        {"six, five and five", {6, 5, 5}, {true, true, true}, {true, false, false}},
        {"four of four: too few springs together",
         {4, 4, 4, 4, 4},
         {false, false, false, false, false},
         {false, false, false, false, false}},
        {"eight, then nine: seventeen balls", {8, 9}, {false, true}, {false, true}},
        {"twelve and three, then eight", {12, 3, 8, 8}, {true, true, true, true}, {true, false, true, false}},
        // Seven elements in six colours: too few a colour for the lanes, so they stay in the list.
        {"eight and four: the elements stay listed", {8, 4}, {true, true}, {true, false}},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        world = std::make_unique<CPowderPhysics>();
        std::vector<CBallSpring*> springs;
        std::vector<CBallAreaElement*> elements;
        std::vector<TClusterRecords> records;
        for (int nBodyBalls : c.bodyBalls)
        {
            const std::vector<CBasicBall*> balls = Balls(nBodyBalls);
            Register(balls);
            records.push_back({static_cast<int>(springs.size()), 0, static_cast<int>(elements.size()), 0});
            for (std::size_t i = 0; i < balls.size(); ++i)
            {
                for (std::size_t j = i + 1; j < balls.size(); ++j)
                {
                    springs.push_back(world->CreateSpring(balls[j], balls[i], 3.0f, 20.0f, 0.5f));
                    world->AddSpring(springs.back());
                }
            }
            for (std::size_t i = 1; i + 1 < balls.size(); ++i)
            {
                elements.push_back(world->CreateAreaElement(balls[0], balls[i], balls[i + 1], 30.0f, 0.0f));
                world->AddAreaElement(elements.back());
            }
            records.back().nSpringEnd = static_cast<int>(springs.size());
            records.back().nElementEnd = static_cast<int>(elements.size());
        }
        CSpringClusters clusters;
        clusters.Build(*world, springs, elements, records);
        for (std::size_t k = 0; k < records.size(); ++k)
        {
            EXPECT_EQ(clusters.Has(static_cast<int>(k)), c.tabled[k]) << "cluster " << k;
            EXPECT_EQ(clusters.Leads(static_cast<int>(k)), c.leads[k]) << "cluster " << k;
        }
        const std::vector<D3DXVECTOR2> start = Forces();
        CSolverStages stages;
        CWideSolverBatches::Set({});
        stages.SolveHere(*world);
        const std::vector<D3DXVECTOR2> listed = Forces();
        std::vector<float> areas;
        for (CBallAreaElement* pElement : elements)
        {
            areas.push_back(pElement->m_fArea);
            pElement->m_fArea = 0.0f;
        }
        CWideSolverBatches::Set(CWideSolverBatches::Supported());
        // However the clusters are dealt out (blocks of one record each, or some clusters solved colour
        // by colour as large ones) and in whatever order the blocks run, each ball gets the same bits: a
        // table never spans two blocks, nor a block and a large cluster.
        for (int nLargeRecords : {0, 20})
        {
            for (int nBlockRecords : {0, 1, 40})
            {
                SCOPED_TRACE(testing::Message()
                             << "blocks of " << nBlockRecords << " records, large from " << nLargeRecords);
                stages.SetBlockRecords(nBlockRecords);
                stages.SetLargeClusterRecords(nLargeRecords);
                for (const bool bBackwards : {false, true})
                {
                    SetForces(start);
                    if (bBackwards)
                        SolveBackwards(stages);
                    else
                        stages.SolveHere(*world);
                    ExpectSameBits(Forces(), listed);
                    for (std::size_t e = 0; e < elements.size(); ++e)
                    {
                        EXPECT_EQ(std::memcmp(&elements[e]->m_fArea, &areas[e], sizeof(float)), 0)
                            << "element " << e;
                    }
                }
            }
        }
    }
}

// Bodies of one kind read one copy of what their tables hold alike (which lanes each spring joins, the
// colours, the constants, equal rest lengths), each its own balls, and still give every ball the bits of
// the listed passes. The last body's springs are longer: its rest lengths are its own.
TEST_F(SpringClusters, AlikeBodiesReadOneCopyOfTheirTables)
{
    if (!Kernel())
        GTEST_SKIP() << "this processor has no sixteen-lane registers";
    constexpr int kBodies = 4;
    std::vector<CBallSpring*> springs;
    std::vector<CBallAreaElement*> elements;
    std::vector<TClusterRecords> records;
    for (int b = 0; b < kBodies; ++b)
    {
        const std::vector<CBasicBall*> balls = Balls(12);
        Register(balls);
        records.push_back({static_cast<int>(springs.size()), 0, static_cast<int>(elements.size()), 0});
        const float fRest = b + 1 < kBodies ? 3.0f : 4.0f;
        for (std::size_t i = 0; i < balls.size(); ++i)
        {
            for (std::size_t j = i + 1; j < balls.size(); ++j)
            {
                springs.push_back(world->CreateSpring(balls[j], balls[i], fRest, 20.0f, 0.5f));
                world->AddSpring(springs.back());
            }
        }
        for (std::size_t i = 1; i + 3 < balls.size(); i += 3)
        {
            elements.push_back(world->CreateAreaElement(balls[i], balls[i + 1], balls[i + 2], 30.0f, 0.0f));
            world->AddAreaElement(elements.back());
        }
        records.back().nSpringEnd = static_cast<int>(springs.size());
        records.back().nElementEnd = static_cast<int>(elements.size());
    }
    CSpringClusters clusters;
    clusters.Build(*world, springs, elements, records);
    const TSpringClusterView& first = clusters.View(0);
    ASSERT_TRUE(clusters.HasElements(0));
    for (int b = 1; b < kBodies; ++b)
    {
        SCOPED_TRACE(b);
        const TSpringClusterView& view = clusters.View(b);
        EXPECT_EQ(view.pBall0, first.pBall0);
        EXPECT_EQ(view.pBall1, first.pBall1);
        EXPECT_EQ(view.pColors, first.pColors);
        EXPECT_EQ(view.apCorner[0], first.apCorner[0]);
        EXPECT_EQ(view.pElementColors, first.pElementColors);
        EXPECT_EQ(view.pRestLength == first.pRestLength, b + 1 < kBodies);
        EXPECT_NE(view.pBallOffsets, first.pBallOffsets);
        EXPECT_NE(view.ppElements, first.ppElements);
    }
    ExpectTheLanesGiveTheListedBits();
}

} // namespace
