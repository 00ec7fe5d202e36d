#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/SolverStages.h"
#include "powder/Physics/tests/SolverColorsCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Bodies as the shape builders and merges make them, built straight from the records: the colouring
// must hold after every registration and removal, and solving the records of each colour in any order
// and in any blocks must give the bits of the whole lists solved in list order.
class SolverColors : public ::testing::Test
{
protected:
    std::unique_ptr<CPowderPhysics> world = std::make_unique<CPowderPhysics>();
    std::mt19937 random{7};

    std::vector<CBasicBall*> Balls(int n, float x0)
    {
        std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
        std::vector<CBasicBall*> balls;
        for (int i = 0; i < n; ++i)
        {
            const D3DXVECTOR2 p(x0 + 5.0f * static_cast<float>(i % 4) + jitter(random),
                                5.0f * static_cast<float>(i / 4) + jitter(random));
            CBasicBall* pBall = world->CreateBall(p, 2.5f, 1.0f);
            pBall->m_vVel = D3DXVECTOR2(jitter(random) * 40.0f, jitter(random) * 40.0f);
            balls.push_back(pBall);
        }
        return balls;
    }
    void Spring(CBasicBall* a, CBasicBall* b)
    {
        CBallSpring* pSpring = world->CreateSpring(a, b, 4.0f, 4000.0f, 25.0f);
        world->AddSpring(pSpring);
    }
    void Element(CBasicBall* a, CBasicBall* b, CBasicBall* c)
    {
        CBallAreaElement* pElement = world->CreateAreaElement(a, b, c, 500.0f, 0.0f);
        world->AddAreaElement(pElement);
        // A little off its rest area, so that it pushes.
        pElement->m_fRestArea *= 1.1f;
    }

    // A bomb bar: every pair of twelve balls joined.
    void Bar(float x0)
    {
        const std::vector<CBasicBall*> balls = Balls(12, x0);
        for (std::size_t i = 0; i < balls.size(); ++i)
        {
            for (std::size_t j = i + 1; j < balls.size(); ++j)
                Spring(balls[j], balls[i]);
        }
    }
    // A ring of eight around a centre: ring springs to the next two, spokes, and the triangles of the
    // centre and each ring edge.
    void Ring(float x0)
    {
        const std::vector<CBasicBall*> balls = Balls(9, x0);
        CBasicBall* pCentre = balls[8];
        for (int i = 0; i < 8; ++i)
        {
            Spring(balls[static_cast<std::size_t>((i + 1) % 8)], balls[static_cast<std::size_t>(i)]);
            Spring(balls[static_cast<std::size_t>((i + 2) % 8)], balls[static_cast<std::size_t>(i)]);
            Spring(balls[static_cast<std::size_t>(i)], pCentre);
            Element(pCentre, balls[static_cast<std::size_t>(i)],
                    balls[static_cast<std::size_t>((i + 1) % 8)]);
        }
    }
    // A grid of 4 x 3 balls with two triangles per cell and springs along the cells' sides and
    // diagonals.
    void Grid(float x0)
    {
        const std::vector<CBasicBall*> b = Balls(12, x0);
        for (int r = 0; r < 2; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                CBasicBall* p00 = b[static_cast<std::size_t>(r * 4 + c)];
                CBasicBall* p01 = b[static_cast<std::size_t>(r * 4 + c + 1)];
                CBasicBall* p10 = b[static_cast<std::size_t>(r * 4 + c + 4)];
                CBasicBall* p11 = b[static_cast<std::size_t>(r * 4 + c + 5)];
                Spring(p01, p00);
                Spring(p10, p00);
                Spring(p11, p00);
                Element(p00, p01, p11);
                Element(p00, p11, p10);
            }
        }
    }
    // Joints between two bodies' first balls, as a merge adds them.
    void Join(std::size_t nFirstBall, std::size_t nSecondBall)
    {
        CBasicBall* pBase = world->m_BallPool.GetData();
        Spring(pBase + nSecondBall, pBase + nFirstBall);
        Element(pBase + nFirstBall, pBase + nSecondBall, pBase + nSecondBall + 1);
    }

    // Forces of every ball after the given solve, from zero.
    std::vector<float> ForcesAfter(const std::function<void()>& solve)
    {
        CBasicBall* pBase = world->m_BallPool.GetData();
        const int nBalls = world->m_BallPool.GetUsedCount();
        for (int i = 0; i < nBalls; ++i)
            pBase[i].m_vForce = D3DXVECTOR2();
        world->PadSolverArrays();
        solve();
        std::vector<float> forces;
        for (int i = 0; i < nBalls; ++i)
        {
            forces.push_back(pBase[i].m_vForce.x);
            forces.push_back(pBase[i].m_vForce.y);
        }
        return forces;
    }

    // The whole lists solved in list order, straight from the records.
    std::vector<float> ForcesInListOrder()
    {
        return ForcesAfter(
            [&]
            {
                world->SolveSprings(0, world->m_Springs.GetSize());
                world->SolveAreaElements(0, world->m_Elements.GetSize());
            });
    }
    // The step's stages, run one after the other on this thread.
    std::vector<float> ForcesStaged(CSolverStages& stages)
    {
        return ForcesAfter(
            [&]
            {
                TPhysicsStages list;
                const TWorkStage whole = stages.Prepare(*world, list);
                list.insert(list.begin(), whole);
                RunStagesHere(list);
            });
    }

    // Each colour's records in random blocks, the blocks in random order.
    void SolveColoursShuffled(bool bSprings)
    {
        const CSolverColors& colors = bSprings ? world->GetSpringColors() : world->GetElementColors();
        for (int c = 0; c < colors.GetColorCount(); ++c)
        {
            std::vector<std::pair<int, int>> blocks;
            for (int i = colors.GetColorStart(c); i < colors.GetColorEnd(c);)
            {
                const int nEnd = std::min(colors.GetColorEnd(c), i + 1 + static_cast<int>(random() % 70));
                blocks.push_back({i, nEnd});
                i = nEnd;
            }
            std::shuffle(blocks.begin(), blocks.end(), random);
            for (const auto& [nFirst, nEnd] : blocks)
            {
                if (bSprings)
                    world->SolveSprings(nFirst, nEnd);
                else
                    world->SolveAreaElements(nFirst, nEnd);
            }
        }
    }

    void ExpectAnyBlockOrderGivesTheListOrderBits()
    {
        const std::vector<float> listOrder = ForcesInListOrder();
        // The step's own ways: cluster by cluster on one thread, and as stages (whole clusters in
        // blocks, or every cluster colour by colour).
        for (const int nLargeCluster : {0, 1})
        {
            CSolverStages stages;
            stages.SetLargeClusterRecords(nLargeCluster);
            const std::vector<float> clustered = ForcesAfter([&] { stages.SolveHere(*world); });
            EXPECT_EQ(0, std::memcmp(listOrder.data(), clustered.data(), listOrder.size() * sizeof(float)));
            const std::vector<float> staged = ForcesStaged(stages);
            EXPECT_EQ(0, std::memcmp(listOrder.data(), staged.data(), listOrder.size() * sizeof(float)))
                << (nLargeCluster ? "colour by colour" : "whole clusters");
        }
        for (int nTry = 0; nTry < 5; ++nTry)
        {
            const std::vector<float> shuffled = ForcesAfter(
                [&]
                {
                    SolveColoursShuffled(true);
                    SolveColoursShuffled(false);
                });
            ASSERT_EQ(listOrder.size(), shuffled.size());
            EXPECT_EQ(0, std::memcmp(listOrder.data(), shuffled.data(), listOrder.size() * sizeof(float)))
                << "try " << nTry;
        }
    }
};

TEST_F(SolverColors, BodiesBuiltAndJoinedAreColouredAndSolveAlikeInAnyOrder)
{
    Bar(0.0f);
    Ring(40.0f);
    Grid(80.0f);
    Bar(120.0f);
    ASSERT_TRUE(SolverListsColoured(*world));
    // A complete graph of twelve needs at least eleven colours; the greedy choice stays near that.
    EXPECT_GE(world->GetSpringColors().GetColorCount(), 11);
    EXPECT_LE(world->GetSpringColors().GetColorCount(), 21);
    // Joints between the bodies (ball 0 of each body to a ball of the next).
    Join(0, 12);
    Join(12, 21);
    Join(21, 33);
    ASSERT_TRUE(SolverListsColoured(*world));
    ExpectAnyBlockOrderGivesTheListOrderBits();
}

// Records leave in every pattern the bodies' changes make (a burst body's whole lists, a torn spring
// here and there, a split's joints), new ones come: the colouring holds throughout, without a pass
// over the world.
struct TRemovalCase
{
    const char* pszName;
    // Keeps the entry's record when it returns true (the entry's place and a random draw).
    bool (*pfnKeep)(int nIndex, unsigned nDraw);
};

const TRemovalCase kRemovalCases[] = {
    {"burst: every record of the first bodies", [](int nIndex, unsigned) { return nIndex % 5 != 0; }},
    {"torn: one spring in seven", [](int nIndex, unsigned) { return nIndex % 7 != 3; }},
    {"split: a random half", [](int, unsigned nDraw) { return nDraw % 2 == 0; }},
    {"everything", [](int, unsigned) { return false; }},
};

class SolverColorsRemoval : public SolverColors, public ::testing::WithParamInterface<TRemovalCase>
{
};

TEST_P(SolverColorsRemoval, ColouringHoldsAfterRemovalsAndNewRecords)
{
    Bar(0.0f);
    Ring(40.0f);
    Grid(80.0f);
    Join(0, 12);
    const TRemovalCase& removal = GetParam();
    // Removal by record, as the bodies remove them, in list order of a snapshot of the lists.
    std::vector<CBallSpring*> springs(world->m_Springs.begin(), world->m_Springs.end());
    std::vector<CBallAreaElement*> elements(world->m_Elements.begin(), world->m_Elements.end());
    for (std::size_t i = 0; i < springs.size(); ++i)
    {
        if (!removal.pfnKeep(static_cast<int>(i), static_cast<unsigned>(random())))
            world->RemoveSpring(springs[i]);
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        if (!removal.pfnKeep(static_cast<int>(i), static_cast<unsigned>(random())))
            world->RemoveAreaElement(elements[i]);
    }
    ASSERT_TRUE(SolverListsColoured(*world));
    // Entries taken out by place as well.
    while (world->m_Springs.GetSize() > 0 && world->RemoveSpringAt(world->m_Springs.GetSize() / 3) &&
           world->m_Springs.GetSize() % 4 != 0)
    {
    }
    ASSERT_TRUE(SolverListsColoured(*world));
    Bar(160.0f);
    Ring(200.0f);
    Join(0, 50);
    ASSERT_TRUE(SolverListsColoured(*world));
    ExpectAnyBlockOrderGivesTheListOrderBits();
}

INSTANTIATE_TEST_SUITE_P(Patterns, SolverColorsRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const ::testing::TestParamInfo<TRemovalCase>& testInfo)
                         {
                             std::string name;
                             for (const char* p = testInfo.param.pszName; *p && *p != ':'; ++p)
                                 name += *p;
                             return name;
                         });

// The step solves springs and elements from copies it keeps between steps: every change the world is
// told of between two solves must reach them, so a step that solved before gives the bits of the
// records solved afresh, on one thread and as stages, and leaves each element its area.
TEST_F(SolverColors, AStepThatSolvedBeforeSolvesTheRecordsAsTheyAreNow)
{
    Bar(0.0f);
    Ring(40.0f);
    Grid(80.0f);
    Join(0, 12);
    CBasicBall* pBase = world->m_BallPool.GetData();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"rest lengths set",
         [&]
         {
             for (int i = 0; i < world->m_Springs.GetSize(); i += 5)
                 world->SetSpringRestLength(*world->m_Springs[i], 1.0f + 0.25f * static_cast<float>(i));
         }},
        {"a spring torn", [&] { world->RemoveSpring(world->m_Springs[7]); }},
        {"a freed record made again between other balls",
         [&]
         {
             CBallSpring* pFreed = world->m_Springs[3];
             world->RemoveSpring(pFreed);
             CBallSpring* pAgain = world->CreateSpring(pBase + 30, pBase + 2, 6.0f, 900.0f, 3.0f);
             ASSERT_EQ(pFreed, pAgain) << "the pool hands the freed record out again";
             world->AddSpring(pAgain);
         }},
        {"an element freed and one made on other balls",
         [&]
         {
             world->RemoveAreaElement(world->m_Elements[2]);
             world->AddAreaElement(world->CreateAreaElement(pBase + 31, pBase + 1, pBase + 20, 700.0f, 0.0f));
         }},
        {"an element torn", [&] { world->RemoveAreaElement(world->m_Elements[5]); }},
        {"a new body", [&] { Bar(160.0f); }},
    };
    auto areas = [&]
    {
        std::vector<float> all;
        for (CBallAreaElement* pElement : world->m_Elements)
            all.push_back(pElement->m_fArea);
        return all;
    };
    for (const int nLargeCluster : {0, 1})
    {
        CSolverStages stages;
        stages.SetLargeClusterRecords(nLargeCluster);
        for (const auto& [pszChange, change] : changes)
        {
            SCOPED_TRACE(testing::Message() << pszChange << (nLargeCluster ? ", colour by colour" : ""));
            ForcesAfter([&] { stages.SolveHere(*world); });
            change();
            const std::vector<float> records = ForcesInListOrder();
            const std::vector<float> recordAreas = areas();
            for (CBallAreaElement* pElement : world->m_Elements)
                pElement->m_fArea = -1.0f;
            const std::vector<float> reused = ForcesAfter([&] { stages.SolveHere(*world); });
            EXPECT_EQ(0, std::memcmp(records.data(), reused.data(), records.size() * sizeof(float)));
            EXPECT_EQ(recordAreas, areas());
            const std::vector<float> staged = ForcesStaged(stages);
            EXPECT_EQ(0, std::memcmp(records.data(), staged.data(), records.size() * sizeof(float)));
        }
    }
}

TEST_F(SolverColors, ClearingTheListsForgetsEveryColour)
{
    Bar(0.0f);
    Ring(40.0f);
    ASSERT_GT(world->GetSpringColors().GetColorCount(), 0);
    CBallSpring* pSpring = world->m_Springs[0];
    world->ClearSolverLists();
    EXPECT_EQ(0, world->GetSpringColors().GetColorCount());
    EXPECT_EQ(0, world->GetElementColors().GetColorCount());
    EXPECT_EQ(-1, world->GetSpringColors().ColorOf(*pSpring));
    EXPECT_EQ(-1, pSpring->m_nSolverIndex);
}

} // namespace
