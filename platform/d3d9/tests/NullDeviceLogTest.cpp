// The null device's log: what a draw, clear or copy saw, for the engine's own tests to check.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cstring>

namespace
{
using d3d9test::Ref;

// Each test puts the device into a known state, makes a call and compares the newest log record
// with what was set. The records hold copies of user vertices and states but bare pointers to
// objects, so a test keeps its objects alive while it compares them. Calls that are refused or
// made on a lost device are checked as well, through their result or the log's size.
class NullLog : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(device_.Created()); }
    IDirect3DDevice9* Device() const { return device_.Get(); }
    UINT Size() const { return D3D9TestDrawLogSize(Device()); }
    // Needs at least one record: with an empty log, Size() - 1 wraps round to the largest UINT.
    // The reference points at the log's own entry, not at a copy.
    const D3D9DrawRecord& Last() const { return *D3D9TestDrawLogEntry(Device(), Size() - 1); }

    d3d9test::TestDevice device_;
};

TEST_F(NullLog, UserPointerDrawKeepsItsVerticesStatesAndTarget)
{
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    // Blending is off and the source factor is ONE by default, so the values found in the record
    // must come from these two calls.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 1, 2, 3, 4, 0.5f, 0x11223344u));

    ASSERT_EQ(1u, Size());
    const D3D9DrawRecord& record = Last();
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, record.Kind);
    EXPECT_EQ(D3DPT_TRIANGLESTRIP, record.PrimitiveType);
    EXPECT_EQ(2u, record.PrimitiveCount);
    EXPECT_EQ(sizeof(d3d9test::ScreenVertex), record.VertexStride);
    // A strip of 2 triangles has 2 + 2 = 4 vertices, and the record must hold exactly those bytes.
    ASSERT_EQ(4 * sizeof(d3d9test::ScreenVertex), record.VertexData.size());
    d3d9test::ScreenVertex third{};
    // The record stores plain bytes, so the vertex is copied out instead of being read through a
    // cast pointer. Skipping two vertices lands on the third, the lower left corner: x 1 and y 4.
    // The y shows that the quad is given by its edges, as a height of 4 from y 2 would end at 6.
    std::memcpy(&third, record.VertexData.data() + 2 * sizeof third, sizeof third);
    EXPECT_EQ(1.0f, third.x);
    EXPECT_EQ(4.0f, third.y);
    EXPECT_EQ(0x11223344u, third.colour);
    EXPECT_EQ(TRUE, record.RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), record.RenderStates[D3DRS_SRCBLEND]);
    EXPECT_EQ(declaration.Get(), record.Declaration);
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer.Out()));
    EXPECT_EQ(backBuffer.Get(), record.RenderTarget);

    // Stream 0 is unset after a draw from user memory.
    Ref<IDirect3DVertexBuffer9> stream;
    // Starting from 1 means that the 0 expected for the stride has to be written by the call.
    UINT offset = 1;
    UINT stride = 1;
    ASSERT_EQ(D3D_OK, Device()->GetStreamSource(0, stream.Out(), &offset, &stride));
    EXPECT_FALSE(stream);
    EXPECT_EQ(0u, stride);
}

TEST_F(NullLog, InstancedDrawRecordsStreamsFrequenciesAndCount)
{
    Ref<IDirect3DVertexBuffer9> corners;
    Ref<IDirect3DVertexBuffer9> instances;
    Ref<IDirect3DIndexBuffer9> indices;
    // Four corners of 8 bytes each, matching the FLOAT2 position and the stride of stream 0.
    ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(32, 0, 0, D3DPOOL_DEFAULT, corners.Out(), nullptr));
    // Ten instance records of 64 bytes, 640 bytes in all. The limit on the instance count below
    // follows from this size.
    ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(64 * 10, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                                   instances.Out(), nullptr));
    ASSERT_EQ(D3D_OK,
              Device()->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, indices.Out(), nullptr));
    void* bits = nullptr;
    // Offset and size 0 lock the whole buffer, here 12 bytes for six 16-bit indices.
    ASSERT_EQ(D3D_OK, indices->Lock(0, 0, &bits, 0));
    const WORD quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(bits, quad, sizeof quad);
    ASSERT_EQ(D3D_OK, indices->Unlock());
    // In stream 1 the 4-byte colour at offset 60 ends exactly at byte 64, so the last instance
    // needs its whole record inside the buffer.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                          {1, 60, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration.Out()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSource(0, corners.Get(), 0, 8));
    // The count on the indexed stream is the number of instances, here 7. Stream 1 moves on by one
    // record per instance through its own setting below.
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 7));
    // Starts at record 3, byte 192. Seven records then end at 192 + 7 * 64 = 640, exactly the end
    // of the buffer, so this draw just fits.
    ASSERT_EQ(D3D_OK, Device()->SetStreamSource(1, instances.Get(), 3 * 64, 64));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1));
    ASSERT_EQ(D3D_OK, Device()->SetIndices(indices.Get()));
    ASSERT_EQ(D3D_OK, Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));

    const D3D9DrawRecord& record = Last();
    EXPECT_EQ(D3D9LogKind::DrawIndexedPrimitive, record.Kind);
    EXPECT_EQ(7u, record.InstanceCount);
    EXPECT_EQ(instances.Get(), record.Streams[1]);
    EXPECT_EQ(3u * 64u, record.StreamOffsets[1]);
    EXPECT_EQ(D3DSTREAMSOURCE_INSTANCEDATA | 1u, record.StreamFrequencies[1]);
    EXPECT_EQ(indices.Get(), record.Indices);

    // Eight instances from record 3 would read past the buffer's ten records.
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 8));
    // The new frequency itself was accepted. The range is checked at the draw, where streams,
    // offsets and counts are known together: 192 + 8 * 64 = 704 exceeds 640.
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
}

TEST_F(NullLog, ClearRecordsTheRectanglesItReallyCleared)
{
    // Covers 10 to 30 on both axes.
    const D3DVIEWPORT9 viewport{10, 10, 20, 20, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device()->SetViewport(&viewport));
    const D3DRECT rects[] = {{0, 0, 15, 15}, {40, 40, 50, 50}};
    ASSERT_EQ(D3D_OK, Device()->Clear(2, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 0.25f, 0));
    const D3D9DrawRecord& record = Last();
    EXPECT_EQ(D3D9LogKind::Clear, record.Kind);
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), record.ClearFlags);
    EXPECT_EQ(0xFF102030u, record.Color);
    EXPECT_EQ(0.25f, record.Z);
    // Fatal on failure, because the next lines index the first rectangle. That one is cut to the
    // viewport: its left edge moves from 0 to 10, while its right edge at 15 already lies inside.
    ASSERT_EQ(1u, record.Rects.size()) << "the second rectangle lies outside the viewport";
    EXPECT_EQ(10, record.Rects[0].left);
    EXPECT_EQ(15, record.Rects[0].right);

    // The record above refers into the log, so nothing may read it after this call.
    D3D9TestClearDrawLog(Device());
    EXPECT_EQ(0u, Size());
}

TEST_F(NullLog, LostDeviceDrawsNothingAndLogsNothing)
{
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    D3D9TestLoseDevice(Device(), FALSE);
    // Draw and clear still report success on a lost device, so a caller cannot notice the loss
    // from their results. Only the empty log shows that nothing happened.
    EXPECT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 0, 0, 1, 1, 0.5f, 0));
    EXPECT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0));
    EXPECT_EQ(0u, Size());
}

} // namespace
