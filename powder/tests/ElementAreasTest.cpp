#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsStep.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Physics/SolverBatchesWide.h"
#include "powder/scenes/CollisionPiles.h"
#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr float kUntouched = std::numeric_limits<float>::quiet_NaN();

std::vector<CBallAreaElement*> ElementsOf(CCollisionScene& world)
{
    DynArray<CBallAreaElement*>& list = world.Scene().m_pPhysics->m_Elements;
    return {list.GetData(), list.GetData() + list.GetSize()};
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Only an update's last step stores the element areas (drawing and the faces read them between
// updates): the steps before it may leave the records alone, and do wherever the cluster kernel solves
// the bodies, and the last one stores each element's signed area at the positions it started from,
// bit for bit. Serial and on a pool of two workers.
TEST(ElementAreas, OnlyTheUpdatesLastStepStoresThem)
{
    const bool bKernel = CWideSolverBatches::Get().pfnSpringCluster != nullptr;
    for (const bool bPool : {false, true})
    {
        CThreadWorkManager pool;
        pool.OverrideProcessorCount(3);
        ASSERT_EQ(1, pool.Initialize(64));
        CCollisionScene world;
        BuildPiles(world, 600, false);
        if (bPool)
        {
            world.Pass().SetWorkManager(&pool);
            world.Scene().m_pPhysicsStep->SetPoolEveryPass(true);
        }
        world.RunFrame();
        const std::vector<CBallAreaElement*> elements = ElementsOf(world);
        ASSERT_GT(elements.size(), 100u);
        for (CBallAreaElement* pElement : elements)
            pElement->m_fArea = kUntouched;
        const int nSubsteps = world.Scene().m_nSubsteps;
        world.Run(nSubsteps - 1);
        if (bKernel)
        {
            for (const CBallAreaElement* pElement : elements)
                ASSERT_TRUE(std::isnan(pElement->m_fArea)) << (bPool ? "pool" : "serial");
        }
        std::vector<float> expected;
        for (const CBallAreaElement* pElement : elements)
            expected.push_back(SignedTriangleArea(pElement->m_pBall0->m_vPos, pElement->m_pBall1->m_vPos,
                                                  pElement->m_pBall2->m_vPos));
        world.Run(1);
        for (std::size_t e = 0; e < elements.size(); ++e)
            ASSERT_TRUE(SameBits(elements[e]->m_fArea, expected[e]))
                << (bPool ? "pool" : "serial") << " element " << e << ": " << elements[e]->m_fArea
                << " against " << expected[e];
        EXPECT_TRUE(world.Scene().m_pPhysics->AreAreasWanted()) << "wanted again between updates";
        pool.Shutdown();
    }
}

} // namespace
