// Geometry of render objects: quads and grids as built, meshes copied, and geometry files read only
// when every count, size and index holds.

#include "coreengine/Graphics/Render/RenderGeometryFile.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Mesh/D3DXMesh.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using graphics_test::RenderTest;

// The tests build geometry from a grid, a quad, a mesh or a file and compare the object's vertices
// and indices with values written out by hand; several also read the device buffers back to see
// that the same data was uploaded. The refusal tests first give the object good geometry, then
// check after a failed call that it is still there. GeometryFile makes the byte images for the
// file tests, and its header counts are independent of the data that follows, so a header can be
// made to lie.
struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<CRenderObject, DeleteObject>;

// Expected position and first texture coordinates of a vertex. Normals are left out, so the tests
// check them separately.
struct Corner
{
    float x, y, z, u, v;
};

// Compares in order, so the vertex numbering is tested along with the values, and expects the
// colour to have all bits set. ASSERT_EQ leaves just this function, before any vertex past the end
// could be read; the calling test goes on.
void ExpectCorners(const CRenderObject& object, const std::vector<Corner>& corners)
{
    ASSERT_EQ(corners.size(), object.GetVertexCount());
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        const TRenderVertex& vertex = object.GetVertices()[i];
        EXPECT_FLOAT_EQ(corners[i].x, vertex.x) << "vertex " << i;
        EXPECT_FLOAT_EQ(corners[i].y, vertex.y) << "vertex " << i;
        EXPECT_FLOAT_EQ(corners[i].z, vertex.z) << "vertex " << i;
        EXPECT_FLOAT_EQ(corners[i].u, vertex.u0) << "vertex " << i;
        EXPECT_FLOAT_EQ(corners[i].v, vertex.v0) << "vertex " << i;
        EXPECT_EQ(0xFFFFFFFFu, vertex.color) << "vertex " << i;
    }
}

// Copies three indices per triangle, so that lists can be compared and printed as whole vectors.
std::vector<std::uint16_t> IndicesOf(const CRenderObject& object)
{
    return std::vector<std::uint16_t>(object.GetIndices(),
                                      object.GetIndices() + object.GetTriangleCount() * 3);
}

// Writes the lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void AppendU32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A geometry file: header fields as given, then `vertices` vertices whose x is their number, then
// the indices.
std::string GeometryFile(std::uint32_t n, std::uint32_t t, std::uint32_t dataSize, unsigned vertices,
                         const std::vector<std::uint16_t>& indices)
{
    std::string bytes;
    // The header is four 32-bit values, 16 bytes in all, with the data right behind it. The counts
    // and size are written as given, without checking them against the vertices and indices.
    AppendU32(bytes, kRenderGeometryMagic);
    AppendU32(bytes, n);
    AppendU32(bytes, t);
    AppendU32(bytes, dataSize);
    for (unsigned i = 0; i < vertices; ++i)
    {
        // Starting from a fresh vertex gives the remaining fields defined values. Vertex 2 gets x
        // = 2 and u0 = 0.5, which is what the file tests look for.
        TRenderVertex vertex = kFreshRenderVertex;
        vertex.x = static_cast<float>(i);
        vertex.u0 = 0.25f * static_cast<float>(i);
        bytes.append(reinterpret_cast<const char*>(&vertex), sizeof(vertex));
    }
    for (std::uint16_t index : indices)
    {
        // Low byte first, as in the header fields; an index takes two bytes.
        bytes.push_back(static_cast<char>(index & 0xFF));
        bytes.push_back(static_cast<char>(index >> 8));
    }
    return bytes;
}

TEST_F(RenderTest, RenderObjectsGridOfTwoByTwoIsTwoTrianglesOverTheFourCorners)
{
    ObjectPtr grid(new CRenderObject());
    // A grid takes a centre and half edges: x runs from 10 - 4 = 6 to 14 and y from 20 - 2 = 18 to
    // 22. CreateQuad, in contrast, takes full edges.
    ASSERT_EQ(1, grid->CreateGrid(2, 2, D3DXVECTOR3(10, 20, 3), D3DXVECTOR3(4, 0, 0), D3DXVECTOR3(0, 2, 0)));
    // Four vertices and two triangles have the shape of a pooled quad, but the grid's index order
    // is not the shared 0 1 2 0 2 3, so the object needs an index buffer of its own.
    EXPECT_FALSE(grid->IsPooledQuad());
    ExpectCorners(*grid, {{6, 18, 3, 0, 1}, {14, 18, 3, 1, 1}, {6, 22, 3, 0, 0}, {14, 22, 3, 1, 0}});
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}), IndicesOf(*grid));
    EXPECT_FLOAT_EQ(1.0f, grid->GetVertices()[0].nz);
    EXPECT_EQ(IndicesOf(*grid), graphics_test::ReadIndices(grid->GetIndexBuffer(), 6));
}

TEST_F(RenderTest, RenderObjectsGridOfThreeByTwoNumbersItsCellsRowByRow)
{
    ObjectPtr grid(new CRenderObject());
    ASSERT_EQ(1, grid->CreateGrid(3, 2, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)));
    EXPECT_EQ(6u, grid->GetVertexCount());
    // With three columns the vertex one row up is 3 further on. The cell at vertex 0 gives 0 1 3
    // and 1 4 3; its neighbour at vertex 1 gives 1 2 4 and 2 5 4.
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4}), IndicesOf(*grid));
    // u is the column divided by the columns less one, here 1 / 2.
    EXPECT_FLOAT_EQ(0.5f, grid->GetVertices()[1].u0);
}

TEST_F(RenderTest, RenderObjectsGridWithOneRowOrColumnIsRefusedAndChangesNothing)
{
    ObjectPtr object(new CRenderObject());
    ASSERT_EQ(1, object->CreateGrid(2, 2, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)));
    // A cell needs two vertices in both directions, so a count of 0 or 1 either way has nothing to
    // draw. The four vertices and two triangles of the earlier 2 by 2 grid must survive each
    // refusal.
    for (const auto& [columns, rows] : std::vector<std::pair<unsigned, unsigned>>{{1, 5}, {5, 1}, {0, 0}})
    {
        EXPECT_EQ(0, object->CreateGrid(columns, rows, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0),
                                        D3DXVECTOR3(0, 1, 0)))
            << columns << " x " << rows;
        EXPECT_EQ(4u, object->GetVertexCount());
        EXPECT_EQ(2u, object->GetTriangleCount());
    }
}

TEST_F(RenderTest, RenderObjectsQuadOfFullEdgesSpansHalfAnEdgeEachWay)
{
    ObjectPtr quad(new CRenderObject());
    ASSERT_EQ(1, quad->CreateQuad(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0)));
    // Half of each edge of 2 is 1, so the corners lie at -1 and 1. They go round the outline
    // instead of row by row, and v grows along the second edge, whereas in a grid it falls.
    ExpectCorners(*quad, {{-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, 1, 0, 1, 1}, {1, -1, 0, 1, 0}});
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(0.0f, quad->GetVertices()[i].nx);
        EXPECT_FLOAT_EQ(1.0f, quad->GetVertices()[i].nz);
    }
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}), IndicesOf(*quad));
    // Reads the vertex buffer as well, since the object's own copy could be right while the upload
    // was not.
    const auto uploaded = graphics_test::ReadUploadedVertices(*quad, 4);
    ASSERT_EQ(4u, uploaded.size());
    EXPECT_FLOAT_EQ(1.0f, uploaded[2].y);
}

TEST_F(RenderTest, RenderObjectsMeshIsCopiedWithItsPositionsTransformed)
{
    LPD3DXMESH mesh = nullptr;
    // Position, normal and one texture coordinate pair take 12 + 12 + 8 = 32 bytes, the eight
    // floats of a row in the source table below. The size check guards the memcpy against a
    // different layout.
    ASSERT_EQ(D3D_OK, D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                        D3DDevice(), &mesh));
    ASSERT_EQ(32u, mesh->GetNumBytesPerVertex());
    float* vertices = nullptr;
    ASSERT_EQ(D3D_OK, mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)));
    const float source[3][8] = {
        {0, 0, 0, 0, 0, -1, 0.0f, 0.5f}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
    std::memcpy(vertices, source, sizeof(source));
    mesh->UnlockVertexBuffer();
    std::uint16_t* indices = nullptr;
    ASSERT_EQ(D3D_OK, mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&indices)));
    indices[0] = 0;
    indices[1] = 2;
    indices[2] = 1;
    mesh->UnlockIndexBuffer();
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, 5, 6, 7);
    const D3DXMESHDATA holder{D3DXMESHTYPE_MESH, mesh};

    ObjectPtr object(new CRenderObject());
    ASSERT_EQ(1, object->CreateFromMesh(&holder, &translation));
    // The translation by 5, 6, 7 moves the positions and leaves the texture coordinates alone.
    ExpectCorners(*object, {{5, 6, 7, 0.0f, 0.5f}, {6, 6, 7, 1, 0}, {5, 7, 7, 0, 1}});
    // The mesh's normals have z = -1, so a value of 1 shows that they are not taken over as they
    // stand.
    EXPECT_FLOAT_EQ(1.0f, object->GetVertices()[1].nz);
    EXPECT_EQ((std::vector<std::uint16_t>{0, 2, 1}), IndicesOf(*object));

    indices[1] = 3;
    EXPECT_EQ(0, object->CreateFromMesh(&holder, &translation)) << "an index outside the mesh";
    EXPECT_EQ(3u, object->GetVertexCount());
    mesh->Release();
}

// One damaged file; the name is printed when a check fails. The bytes may contain zeros, so the
// length comes from the string's size and not from a terminator.
struct GeometryFileCase
{
    const char* name;
    std::string bytes;
};

TEST_F(RenderTest, RenderObjectsGeometryFilesAreReadWholeOrNotAtAll)
{
    const std::vector<std::uint16_t> triangle = {0, 1, 2};
    // Three vertices of 44 bytes and three indices of 2 bytes: 132 + 6 = 138.
    const std::uint32_t exactSize = 3 * 44 + 6;
    // Counts whose 32-bit product wraps onto the size of the data that is there.
    const std::uint32_t wrappingVertices = 1u + (1u << 30);
    // In 32 bits, (1 + 2^30) * 44 wraps to 44, which with 6 bytes of indices is the 50 given as
    // exactSize - 88. Likewise (1 + 2^31) * 6 wraps to 6, giving 138 again. Both files would pass
    // a size check done in 32 bits, and the reader would then run far past the data, so the sizes
    // have to be worked out in a wider type or the counts bounded first.
    const std::uint32_t wrappingTriangles = 1u + (1u << 31);
    std::string truncated = GeometryFile(3, 1, exactSize, 3, triangle);
    // Ten bytes end in the middle of the third header field.
    truncated.resize(10);
    // Each entry breaks one thing and leaves the rest as in the good file, so that a refusal
    // points to a single check. The size must match exactly: one byte too many is refused just
    // like one too few.
    const std::vector<GeometryFileCase> refused = {
        {"a byte short", GeometryFile(3, 1, exactSize, 3, triangle).substr(0, 16 + exactSize - 1)},
        {"a byte long", GeometryFile(3, 1, exactSize, 3, triangle) + std::string(1, '\0')},
        {"data size one more", GeometryFile(3, 1, exactSize + 1, 3, triangle)},
        {"data size one less", GeometryFile(3, 1, exactSize - 1, 3, triangle)},
        {"vertex count wrapping 32 bits", GeometryFile(wrappingVertices, 1, exactSize - 88, 1, triangle)},
        {"triangle count wrapping 32 bits", GeometryFile(3, wrappingTriangles, exactSize, 3, triangle)},
        {"an index past the vertices", GeometryFile(3, 1, exactSize, 3, {0, 1, 3})},
        {"truncated header", truncated},
        {"wrong magic", "\x3F\x0C\xF0\xC4" + GeometryFile(3, 1, exactSize, 3, triangle).substr(4)},
        {"empty", ""},
    };
    m_Dir.WriteFile("good.geo", GeometryFile(3, 1, exactSize, 3, triangle));
    ObjectPtr object(new CRenderObject());
    ASSERT_EQ(1, object->LoadGeometry("good.geo"));
    // Checks the count before reading vertex 2. A failed ASSERT leaves the lambda alone, so the
    // loop goes on to the next bad file, and the label says which step came before.
    const auto expectGoodGeometry = [&](const char* after)
    {
        ASSERT_EQ(3u, object->GetVertexCount()) << after;
        ASSERT_EQ(1u, object->GetTriangleCount()) << after;
        EXPECT_FLOAT_EQ(2.0f, object->GetVertices()[2].x) << after;
        EXPECT_FLOAT_EQ(0.5f, object->GetVertices()[2].u0) << after;
        EXPECT_EQ(triangle, IndicesOf(*object)) << after;
    };
    expectGoodGeometry("the good file");
    EXPECT_EQ(triangle, graphics_test::ReadIndices(object->GetIndexBuffer(), 3));

    for (const GeometryFileCase& bad : refused)
    {
        m_Dir.WriteFile("bad.geo", bad.bytes);
        EXPECT_EQ(0, object->LoadGeometry("bad.geo")) << bad.name;
        expectGoodGeometry(bad.name);
        // The parser is also asked directly, with null for both outputs, so that the refusal is
        // seen to come from the parser and not just from LoadGeometry.
        EXPECT_FALSE(ParseRenderGeometryFile(bad.bytes.data(), bad.bytes.size(), nullptr, nullptr))
            << bad.name;
    }
    EXPECT_EQ(0, object->LoadGeometry("missing.geo"));
    expectGoodGeometry("a missing file");
}

TEST_F(RenderTest, RenderObjectsGeometryFileQuadKeepsIndicesThatDifferFromTheSharedList)
{
    // Four vertices of 44 bytes and six indices of 2 bytes: 176 + 12 = 188.
    const std::uint32_t quadSize = 4 * 44 + 12;
    m_Dir.WriteFile("shared.geo", GeometryFile(4, 2, quadSize, 4, {0, 1, 2, 0, 2, 3}));
    m_Dir.WriteFile("own.geo", GeometryFile(4, 2, quadSize, 4, {0, 1, 3, 1, 2, 3}));
    ObjectPtr object(new CRenderObject());
    ASSERT_EQ(1, object->LoadGeometry("shared.geo"));
    // The file's indices equal the shared quad list, so a pooled quad can stand for it. The
    // vertices still come from the file, as x = 3 in the last one shows.
    EXPECT_TRUE(object->IsPooledQuad());
    EXPECT_FLOAT_EQ(3.0f, object->GetVertices()[3].x);
    ASSERT_EQ(1, object->LoadGeometry("own.geo"));
    // The counts are the same but the quad is split along its other diagonal. Drawing it with the
    // shared indices would change the triangles, so the same object must leave the pool and keep
    // its own list.
    EXPECT_FALSE(object->IsPooledQuad());
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 3, 1, 2, 3}), IndicesOf(*object));
}

} // namespace
