// The loader thread makes render objects while the main thread makes and drops its own: the shared
// pools stay whole (run under ThreadSanitizer by the tsan preset).

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

void MakeAndDropObjects(int rounds)
{
    std::vector<CRenderObject*> kept;
    for (int i = 0; i < rounds; ++i)
    {
        if (CRenderObject* quad = new CRenderObject())
        {
            quad->CreateQuad(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0));
            kept.push_back(quad);
        }
        if (CGraphicsLayer* layer = new CGraphicsLayer())
            kept.push_back(layer);
        if (CRenderObject* grid = new CRenderObject())
        {
            grid->CreateGrid(3, 3, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0));
            kept.push_back(grid);
        }
        if (kept.size() > 60)
        {
            for (CRenderObject* object : kept)
                delete object;
            kept.clear();
        }
    }
    for (CRenderObject* object : kept)
        delete object;
}

TEST(RenderObjectsPoolThreads, TwoThreadsMakingAndDroppingObjectsLeaveThePoolsWhole)
{
    // Whatever other tests of this program left in use stays so.
    const int objects = gRenderObjectPool.GetUsedCount();
    const int quads = gQuadPool.GetUsedCount();
    std::thread loader(MakeAndDropObjects, 400);
    MakeAndDropObjects(400);
    loader.join();
    EXPECT_EQ(objects, gRenderObjectPool.GetUsedCount());
    EXPECT_EQ(quads, gQuadPool.GetUsedCount());
}

} // namespace
