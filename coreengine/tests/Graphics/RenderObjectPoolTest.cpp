// The render-object and quad pools on the null device: pooled quads come and go without device
// resources, a full quad pool falls back to buffers of an object's own, full object pools give null,
// and a device loss releases and rebuilds the shared quad buffers once.

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "testkit/graphics/RecordingEffect.h"

#include <memory>
#include <thread>
#include <vector>

namespace
{

using graphics_test::ReadVertices;
using graphics_test::RenderTest;

// The tests watch three limited pools, of render objects, quads and graphics layers, through their
// use counts, the buffers an object reports and the draws the null device logs. An object with
// four vertices and two triangles borrows a quad record, and the record's place in the pool fixes
// its place in the shared vertex buffer. Destroying an ObjectPtr gives back both the object and
// its record, so the order of resets decides which records are free. Two tests bring in a loader
// thread, and the last takes the device through a loss and a reset.
struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<CRenderObject, DeleteObject>;

class RenderObjectsPoolTest : public RenderTest
{
protected:
    // Leaves the geometry allocated but without chosen positions; tests that care about them call
    // CreateQuad afterwards. With a full pool the new gives null, which is reported as a failure
    // and handed back, so the geometry call is skipped.
    ObjectPtr MakeObject(unsigned vertices, unsigned triangles)
    {
        ObjectPtr object(new CRenderObject());
        EXPECT_NE(nullptr, object);
        if (object)
            object->CreateGeometry(vertices, triangles);
        return object;
    }

    static int QuadsInUse() { return gQuadPool.GetUsedCount(); }
    // The record's number is its distance from the start of the pool's array. This holds just for
    // an object with a pooled quad, whose slot points into that array.
    static int QuadIndex(const CRenderObject& object)
    {
        return static_cast<int>(object.GetQuadSlot() - gQuadPool.GetData());
    }
};

TEST_F(RenderObjectsPoolTest, AFourVertexTwoTriangleObjectBorrowsAPooledQuadUntilItIsDestroyed)
{
    // Counts are compared with this starting value and not with zero, so records held elsewhere do
    // not disturb the test.
    const int before = QuadsInUse();
    ObjectPtr quad = MakeObject(4, 2);
    ASSERT_TRUE(quad->IsPooledQuad());
    EXPECT_EQ(before + 1, QuadsInUse());
    // The object works directly on the vertices inside the pool record and keeps no second copy.
    EXPECT_EQ(quad->GetQuadSlot()->vertices, quad->GetVertices());
    EXPECT_EQ(CQuadPoolBuffers::Get().GetVertexBuffer(), quad->GetVertexBuffer());
    // Records lie four vertices apart in the shared buffer, so record 5 starts at vertex 20.
    EXPECT_EQ(static_cast<unsigned>(4 * QuadIndex(*quad)), quad->GetFirstVertex());
    EXPECT_NE(nullptr, quad->GetIndexBuffer());
    quad.reset();
    EXPECT_EQ(before, QuadsInUse());
}

TEST_F(RenderObjectsPoolTest, PooledQuadsDrawFromOneBufferEachFromItsOwnVertices)
{
    auto* effect = new testkit::RecordingEffect({"World"});
    std::vector<ObjectPtr> quads;
    for (int i = 0; i < 3; ++i)
    {
        quads.push_back(MakeObject(4, 2));
        const float x = static_cast<float>(10 * i);
        quads.back()->CreateQuad(D3DXVECTOR3(x, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0));
        quads.back()->SetEffect(effect);
    }
    // Each quad holds a reference of its own by now, so the effect lives on until the last quad
    // goes.
    effect->Release();
    // The first quad moves after the others were written: their vertices stay where they were.
    quads[0]->CreateQuad(D3DXVECTOR3(-50, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0));
    ClearDraws();
    for (const ObjectPtr& quad : quads)
        quad->Render(1);

    const auto draws = Draws(D3D9LogKind::DrawIndexedPrimitive);
    ASSERT_EQ(3u, draws.size());
    // Vertex 2 is the corner at the far end of both edges, half a width of 1 right of the centre.
    // The centres are -50 after the move, then 10 and 20, giving -49, 11 and 21.
    const float rightEdges[] = {-49.0f, 11.0f, 21.0f};
    for (std::size_t i = 0; i < draws.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(D3DPtrOf<IDirect3DVertexBuffer9>(quads[0]->GetVertexBuffer()), draws[i].Streams[0]);
        // Buffer and offset are the same for all three draws, so the base vertex alone picks the
        // quad. The shared indices 0 to 3 can therefore serve any record.
        EXPECT_EQ(0u, draws[i].StreamOffsets[0]);
        ASSERT_EQ(static_cast<INT>(quads[i]->GetFirstVertex()), draws[i].BaseVertexIndex);
        // Reads four vertices from where the draw really started, so a wrong base vertex would
        // bring up another quad's corners.
        const auto drawn =
            ReadVertices(quads[i]->GetVertexBuffer(), 4, static_cast<unsigned>(draws[i].BaseVertexIndex));
        ASSERT_EQ(4u, drawn.size());
        EXPECT_FLOAT_EQ(rightEdges[i], drawn[2].x);
    }
}

// The loader thread makes and moves quads, writing into the shared vertex buffer, while the main
// thread draws other quads from it (run under ThreadSanitizer by the tsan preset).
TEST_F(RenderObjectsPoolTest, QuadsWrittenOnTheLoaderThreadWhileOthersDrawKeepEveryQuadWhole)
{
    auto* effect = new testkit::RecordingEffect({"World"});
    std::vector<ObjectPtr> drawn;
    for (int i = 0; i < 8; ++i)
    {
        drawn.push_back(MakeObject(4, 2));
        drawn.back()->CreateQuad(D3DXVECTOR3(static_cast<float>(i), 0, 0), D3DXVECTOR3(2, 0, 0),
                                 D3DXVECTOR3(0, 2, 0));
        drawn.back()->SetEffect(effect);
    }
    effect->Release();
    std::thread loader(
        [this]
        {
            // The vector belongs to the thread's function, so the quads still in it are also
            // destroyed on the loader thread, before join returns.
            std::vector<ObjectPtr> made;
            for (int round = 0; round < 300; ++round)
            {
                made.push_back(MakeObject(4, 2));
                const float x = static_cast<float>(100 + round);
                // Centres from 100 upwards are far from the drawn quads at 0 to 7, so a write that
                // lands in the wrong record cannot pass for the right value.
                made.back()->CreateQuad(D3DXVECTOR3(x, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0));
                // Keeps the six newest quads and destroys the oldest, so records are given back
                // and taken again all the while the main thread draws.
                if (made.size() > 6)
                    made.erase(made.begin());
            }
        });
    for (int frame = 0; frame < 100; ++frame)
    {
        for (const ObjectPtr& quad : drawn)
            quad->Render(1);
    }
    // The buffer is read back after the loader has finished, so the check sees the final state.
    loader.join();
    for (int i = 0; i < 8; ++i)
    {
        const auto vertices = graphics_test::ReadUploadedVertices(*drawn[static_cast<std::size_t>(i)], 4);
        ASSERT_EQ(4u, vertices.size());
        // Quad i is centred on x = i, so its right edge is at i + 1.
        EXPECT_FLOAT_EQ(static_cast<float>(i) + 1.0f, vertices[2].x) << "quad " << i;
    }
}

// The main thread binds its draw's texture and buffers, then draws; an object the loader thread lets
// go of in between must not take them away.
TEST_F(RenderObjectsPoolTest, AnObjectLetGoOfOnTheLoaderThreadLeavesTheDrawingThreadsBindingsAlone)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              D3DDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    // Three triangles are not the pooled shape, so both objects own their buffers, and destroying
    // one releases real device resources.
    ObjectPtr drawn = MakeObject(4, 3);
    ObjectPtr madeByLoader = MakeObject(4, 3);
    // Two stages are bound, so that clearing just the first or clearing several would both be
    // noticed.
    ASSERT_EQ(D3D_OK, D3DDevice()->SetTexture(0, texture));
    ASSERT_EQ(D3D_OK, D3DDevice()->SetTexture(3, texture));
    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    ASSERT_EQ(1, device->SetStreamSource(0, drawn->GetVertexBuffer(), 0, sizeof(TRenderVertex)));
    ASSERT_EQ(1, device->SetIndices(drawn->GetIndexBuffer()));

    // Joining at once puts the release exactly between binding and checking, so the outcome does
    // not depend on timing.
    std::thread loader([&madeByLoader] { madeByLoader.reset(); });
    loader.join();

    for (DWORD stage : {0u, 3u})
    {
        // The device's Get calls add a reference to what they return, hence the Release after each
        // check; the same goes for the stream and index buffers below.
        IDirect3DBaseTexture9* bound = nullptr;
        ASSERT_EQ(D3D_OK, D3DDevice()->GetTexture(stage, &bound));
        EXPECT_EQ(texture, bound) << "stage " << stage;
        if (bound)
            bound->Release();
    }
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    ASSERT_EQ(D3D_OK, D3DDevice()->GetStreamSource(0, &stream, &offset, &stride));
    EXPECT_NE(nullptr, stream);
    if (stream)
        stream->Release();
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(D3D_OK, D3DDevice()->GetIndices(&indices));
    EXPECT_NE(nullptr, indices);
    if (indices)
        indices->Release();

    // Let go of on the drawing thread, an object unbinds as before.
    drawn.reset();
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(D3D_OK, D3DDevice()->GetTexture(0, &bound));
    // The test bound this texture itself, not the object, yet it is gone: destroying an object on
    // the drawing thread clears the stage whatever was in it.
    EXPECT_EQ(nullptr, bound);
    if (bound)
        bound->Release();
    texture->Release();
}

TEST_F(RenderObjectsPoolTest, OtherGeometryGetsBuffersOfItsOwn)
{
    const int before = QuadsInUse();
    // One triangle more than a quad is enough to stay out of the pool, and the number of records
    // in use does not move.
    ObjectPtr object = MakeObject(4, 3);
    EXPECT_FALSE(object->IsPooledQuad());
    EXPECT_EQ(before, QuadsInUse());
    EXPECT_NE(nullptr, object->GetVertexBuffer());
    EXPECT_NE(nullptr, object->GetIndexBuffer());
    EXPECT_NE(CQuadPoolBuffers::Get().GetIndexBuffer(), object->GetIndexBuffer());
}

TEST_F(RenderObjectsPoolTest, RecreatingAQuadGivesItsRecordBackAndTakesTheFirstFreeOne)
{
    ObjectPtr first = MakeObject(4, 2);
    ObjectPtr second = MakeObject(4, 2);
    ObjectPtr third = MakeObject(4, 2);
    const int firstIndex = QuadIndex(*first);
    const int thirdIndex = QuadIndex(*third);
    // Its own record is the first free one when nothing before it is free.
    ASSERT_EQ(1, third->CreateGeometry(4, 2));
    EXPECT_EQ(thirdIndex, QuadIndex(*third));
    first.reset();
    // If the three held records 0, 1 and 2, record 0 is now free. The third gives back 2 and then
    // takes the lowest free one, 0, while the second keeps 1.
    ASSERT_EQ(1, third->CreateGeometry(4, 2));
    EXPECT_EQ(firstIndex, QuadIndex(*third));
}

TEST_F(RenderObjectsPoolTest, AQuadBeyondThePoolDrawsFromBuffersOfItsOwn)
{
    std::vector<ObjectPtr> quads;
    // Fills up whatever is left of the pool; the vector keeps the quads alive so that no record
    // comes free again.
    while (QuadsInUse() < kQuadPoolSize)
        quads.push_back(MakeObject(4, 2));
    ObjectPtr extra(new CRenderObject());
    // Running out of records is not a failure: CreateQuad still returns 1, and only the source of
    // the buffers differs.
    ASSERT_EQ(1, extra->CreateQuad(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0)));
    EXPECT_FALSE(extra->IsPooledQuad());
    ASSERT_NE(nullptr, extra->GetVertexBuffer());
    auto* effect = new testkit::RecordingEffect({"World"});
    extra->SetEffect(effect);
    effect->Release();
    ClearDraws();
    extra->Render(1);
    const auto draws = Draws(D3D9LogKind::DrawIndexedPrimitive);
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(2u, draws[0].PrimitiveCount);
    EXPECT_EQ(D3DPtrOf<IDirect3DVertexBuffer9>(extra->GetVertexBuffer()), draws[0].Streams[0]);
    EXPECT_EQ(D3DPtrOf<IDirect3DIndexBuffer9>(extra->GetIndexBuffer()), draws[0].Indices);
    // With a buffer of its own the quad starts at vertex 0, and the right edge is again at 1.
    const auto vertices = ReadVertices(extra->GetVertexBuffer(), 4);
    ASSERT_EQ(4u, vertices.size());
    EXPECT_FLOAT_EQ(1.0f, vertices[2].x);
    // The private index buffer must hold the same list as the shared one, or a quad made after the
    // pool filled up would be drawn differently.
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}),
              graphics_test::ReadIndices(extra->GetIndexBuffer(), 6));
}

TEST_F(RenderObjectsPoolTest, FullPoolsGiveNullAndConstructNothing)
{
    std::vector<ObjectPtr> objects;
    for (;;)
    {
        // When the pool is full, operator new returns null, and the language then skips the
        // constructor. Code that creates these objects has to test the pointer, as this loop does
        // to find its end.
        ObjectPtr object(new CRenderObject());
        if (!object)
            break;
        objects.push_back(std::move(object));
    }
    EXPECT_EQ(kRenderObjectPoolSize, gRenderObjectPool.GetUsedCount());
    // The objects made here account for the whole pool, so none was in use when the test began.
    EXPECT_EQ(static_cast<std::size_t>(kRenderObjectPoolSize), objects.size());
    // One object given back makes room for one more. The new one is a temporary and is destroyed
    // at the end of its statement.
    objects.pop_back();
    EXPECT_NE(nullptr, ObjectPtr(new CRenderObject()));

    std::vector<ObjectPtr> layers;
    // Layers are counted against their own limit; nearly all render objects are still held while
    // these are made.
    for (int i = 0; i < kGraphicsLayerPoolSize; ++i)
    {
        layers.emplace_back(new CGraphicsLayer());
        ASSERT_NE(nullptr, layers.back()) << "layer " << i;
    }
    EXPECT_EQ(nullptr, ObjectPtr(new CGraphicsLayer()));
}

TEST_F(RenderObjectsPoolTest, ADeviceLossRebuildsTheQuadBuffersOnceAndEveryObjectRedrawsAsBefore)
{
    std::vector<ObjectPtr> quads;
    for (int i = 0; i < 3; ++i)
    {
        quads.push_back(MakeObject(4, 2));
        const float x = static_cast<float>(i + 1);
        quads.back()->CreateQuad(D3DXVECTOR3(x, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0));
    }
    ObjectPtr grid(new CRenderObject());
    ASSERT_EQ(1, grid->CreateGrid(3, 3, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)));
    // Three quads share the buffers, so a rebuild for each object would raise this count by three
    // instead of one.
    const int builds = CQuadPoolBuffers::Get().GetBuildCount();
    const UINT liveBefore = D3D9TestLiveObjectCount();

    m_Device->OnLostDevice();
    EXPECT_EQ(1, CQuadPoolBuffers::Get().IsReleased());
    // Between loss and reset the objects report no buffer at all, so nothing can draw from one
    // that has been released.
    EXPECT_EQ(nullptr, quads[0]->GetVertexBuffer());
    EXPECT_EQ(nullptr, grid->GetVertexBuffer());
    // The shared vertex and index buffers and the grid's two buffers are gone.
    EXPECT_LE(D3D9TestLiveObjectCount() + 4, liveBefore);
    // The test writes no vertices again: the reset has to refill the new buffers from data that
    // was kept outside the old ones.
    ASSERT_EQ(1, m_Device->OnResetDevice());

    EXPECT_EQ(builds + 1, CQuadPoolBuffers::Get().GetBuildCount());
    // The same number of live objects as before shows that the reset neither leaked a buffer nor
    // left one out.
    EXPECT_EQ(liveBefore, D3D9TestLiveObjectCount());
    for (int i = 0; i < 3; ++i)
    {
        const auto vertices = graphics_test::ReadUploadedVertices(*quads[i], 4);
        ASSERT_EQ(4u, vertices.size());
        // The centres are 1, 2 and 3, so the right edges are 2, 3 and 4; a quad refilled into the
        // wrong place would give a neighbour's value.
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1) + 1.0f, vertices[2].x) << "quad " << i;
    }
    const auto gridVertices = ReadVertices(grid->GetVertexBuffer(), 9);
    ASSERT_EQ(9u, gridVertices.size());
    // Vertex 8 is the last corner of the 3 by 3 grid, one half edge right of the centre at 0.
    EXPECT_FLOAT_EQ(1.0f, gridVertices[8].x);
    EXPECT_EQ(std::vector<std::uint16_t>({0, 1, 3}), graphics_test::ReadIndices(grid->GetIndexBuffer(), 3));
}

} // namespace
