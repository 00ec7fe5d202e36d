// Meshes in system memory: vertex sizes by format, the data they hold, and what creation refuses.

#include "platform/d3dx9/Mesh/D3DXMesh.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cstdint>

namespace
{

using d3d9test::Ref;
using d3d9test::TestDevice;

TEST(D3DXMesh, VertexSizesFollowTheFormat)
{
    // A position or a normal takes 12 bytes, a colour 4 and a texture coordinate set 8 by default.
    // Position, normal and one set give 12 + 12 + 8 = 32; position, diffuse and two sets give 12 +
    // 4 + 16 = 32. A size of 0 stands for a refused format, such as one without a position or with
    // nine sets where eight is the limit.
    const struct
    {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 32},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 32},
        {D3DFVF_NORMAL | D3DFVF_TEX1, 0},
        {D3DFVF_XYZ | 0x1000, 0},
        {D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, D3DXGetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
}

TEST(D3DXMesh, AMeshHoldsZeroedDataOfItsShape)
{
    TestDevice device;
    ASSERT_TRUE(device.Created());
    Ref<ID3DXMesh> mesh;
    ASSERT_EQ(D3D_OK, D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                        device.Get(), mesh.Out()));
    EXPECT_EQ(2u, mesh->GetNumFaces());
    EXPECT_EQ(4u, mesh->GetNumVertices());
    EXPECT_EQ(32u, mesh->GetNumBytesPerVertex());
    EXPECT_EQ(D3DXMESH_MANAGED, mesh->GetOptions());
    std::uint8_t* vertices = nullptr;
    ASSERT_EQ(D3D_OK, mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)));
    // Four vertices of 32 bytes each are checked, and the first byte that is not zero ends the
    // test.
    for (int i = 0; i < 4 * 32; ++i)
        ASSERT_EQ(0, vertices[i]);
    mesh->UnlockVertexBuffer();
    std::uint16_t* indices = nullptr;
    ASSERT_EQ(D3D_OK, mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)));
    // Two faces have six indices, so 5 is the last valid one. They are 16 bits wide because
    // D3DXMESH_32BIT was not given.
    indices[5] = 3;
    mesh->UnlockIndexBuffer();
    std::uint16_t* again = nullptr;
    // A second lock shows that the written index outlives the unlock.
    mesh->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&again));
    EXPECT_EQ(3, again[5]);
    mesh->UnlockIndexBuffer();
    Ref<IDirect3DDevice9> owner;
    ASSERT_EQ(D3D_OK, mesh->GetDevice(owner.Out()));
    EXPECT_EQ(device.Get(), owner.Get());
}

TEST(D3DXMesh, CreationRefusesWhatItCannotHold)
{
    TestDevice device;
    ASSERT_TRUE(device.Created());
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_TEX1;
    // The pointer starts as a non-null dummy, so the null check below proves that a failed
    // creation clears it. It must not be dereferenced.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(0x1);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 3, 0, fvf, nullptr, &mesh));
    EXPECT_EQ(nullptr, mesh);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(0, 3, 0, fvf, device.Get(), &mesh));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 0, 0, fvf, device.Get(), &mesh));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 3, 0, D3DFVF_NORMAL, device.Get(), &mesh));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 70000, 0, fvf, device.Get(), &mesh))
        << "16-bit indices reach no further";
    // Three indices per face would make 0x2FFFFFFFD of them, which no longer fits in 32 bits, so
    // the count has to be refused before it wraps to a small size.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(0xFFFFFFFFu, 3, 0, fvf, device.Get(), &mesh));
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateMeshFVF(1, 3, 0, fvf, device.Get(), nullptr));
    // The vertex count refused above is accepted once indices are 32 bits wide. This mesh is held
    // by a raw pointer and needs its own Release.
    ASSERT_EQ(D3D_OK, D3DXCreateMeshFVF(1, 70000, D3DXMESH_32BIT, fvf, device.Get(), &mesh));
    mesh->Release();
}

} // namespace
