// Programs in GLSL on llvmpipe: instancing from a second stream, uniforms and matrices, sampling
// a render target, event queries and presentation.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

constexpr const char* kInstancedVertex = R"(
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec4 placement;
layout(location = D3D9_COLOR0) in vec4 colour;
out vec4 vColour;
void main()
{
    gl_Position = vec4(placement.xy + corner * placement.z, 0.5, 1.0);
    vColour = colour;
}
)";

constexpr const char* kColourFragment = R"(
in vec4 vColour;
void main() { d3d9_FragColor = vColour; }
)";

template <typename T>
Ref<IDirect3DVertexBuffer9> MakeVertexBuffer(IDirect3DDevice9* device, const T* data, UINT bytes)
{
    Ref<IDirect3DVertexBuffer9> buffer;
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, buffer.Out(),
                                                 nullptr));
    void* bits = nullptr;
    EXPECT_EQ(D3D_OK, buffer->Lock(0, 0, &bits, 0));
    std::memcpy(bits, data, bytes);
    EXPECT_EQ(D3D_OK, buffer->Unlock());
    return buffer;
}

struct Instance
{
    float x, y, size, unused;
    D3DCOLOR colour;
};

// The two triangles of a quad's four corners.
Ref<IDirect3DIndexBuffer9> MakeQuadIndexBuffer(IDirect3DDevice9* device)
{
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    Ref<IDirect3DIndexBuffer9> indexBuffer;
    EXPECT_EQ(D3D_OK, device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_DEFAULT, indexBuffer.Out(), nullptr));
    if (!indexBuffer)
        return indexBuffer;
    void* bits = nullptr;
    EXPECT_EQ(D3D_OK, indexBuffer->Lock(0, 0, &bits, 0));
    std::memcpy(bits, indices, sizeof indices);
    EXPECT_EQ(D3D_OK, indexBuffer->Unlock());
    return indexBuffer;
}

// The corner from stream 0, the Instance record's placement and colour from stream 1.
Ref<IDirect3DVertexDeclaration9> MakeInstanceDeclaration(IDirect3DDevice9* device)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                          {1, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, declaration.Out()));
    return declaration;
}

using GLProgram = d3d9test::GLDeviceTest;

constexpr const char* kTintFragment = R"(
uniform vec4 tint;
void main() { d3d9_FragColor = tint; }
)";

// A program drawing positions only in its "tint", bound with its declaration, and the indices of
// that uniform and of the one that places the vertices.
struct TintProgram
{
    Ref<ID3D9ShaderProgram> program;
    Ref<IDirect3DVertexDeclaration9> declaration;
    INT placement = -1;
    INT tint = -1;
    bool Ready() const { return program && placement >= 0 && tint >= 0; }
};

TintProgram UseTintProgram(IDirect3DDevice9* device, const char* vertex, const char* placement)
{
    TintProgram bound;
    bound.program = d3d9test::BuildProgram(device, vertex, kTintFragment);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    EXPECT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, bound.declaration.Out()));
    EXPECT_EQ(D3D_OK, device->SetVertexDeclaration(bound.declaration.Get()));
    if (!bound.program)
        return bound;
    EXPECT_EQ(D3D_OK, D3D9SetShaderProgram(device, bound.program.Get()));
    bound.placement = bound.program->GetUniformIndex(placement);
    bound.tint = bound.program->GetUniformIndex("tint");
    return bound;
}

TEST_F(GLProgram, InstancedQuadsTakeTheirPlacementFromTheSecondStream)
{
    const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    // The first record is skipped through the stream offset, as a slice of a shared buffer would be.
    const Instance instances[5] = {{0, 0, 2, 0, kWhite},
                                   {-1, 0, 1, 0, kRed},
                                   {0, 0, 1, 0, kGreen},
                                   {-1, -1, 1, 0, kBlue},
                                   {0, -1, 1, 0, kWhite}};
    auto cornerBuffer = MakeVertexBuffer(Device(), corners, sizeof corners);
    auto instanceBuffer = MakeVertexBuffer(Device(), instances, sizeof instances);
    Ref<IDirect3DIndexBuffer9> indexBuffer = MakeQuadIndexBuffer(Device());
    ASSERT_TRUE(indexBuffer);
    Ref<IDirect3DVertexDeclaration9> declaration = MakeInstanceDeclaration(Device());
    ASSERT_TRUE(declaration);
    auto program = d3d9test::BuildProgram(Device(), kInstancedVertex, kColourFragment);
    ASSERT_TRUE(program);

    ASSERT_EQ(D3D_OK, D3D9SetShaderProgram(Device(), program.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSource(0, cornerBuffer.Get(), 0, 8));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSource(1, instanceBuffer.Get(), sizeof(Instance), sizeof(Instance)));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1));
    ASSERT_EQ(D3D_OK, Device()->SetIndices(indexBuffer.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 16), kRed));
    EXPECT_TRUE(ColourNear(At(48, 16), kGreen));
    EXPECT_TRUE(ColourNear(At(16, 48), kBlue));
    EXPECT_TRUE(ColourNear(At(48, 48), kWhite));

    // Back to plain drawing: with frequencies reset, one quad from the first instance record.
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(0, 1));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSourceFreq(1, 1));
    ASSERT_EQ(D3D_OK, Device()->SetStreamSource(1, instanceBuffer.Get(), 0, 0));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(48, 16), kWhite));
    EXPECT_TRUE(ColourNear(At(16, 16), 0xFF000000u));
}

// An instanced draw goes to OpenGL as it is, or (where the driver shades vertices on the calling
// thread) as one plain draw whose vertex stage finds its instance, index and attributes itself. Both
// give the same picture, whatever the index width, first index, base vertex, instance step and
// attribute types.
struct TExpansionCase
{
    const char* name;
    D3DFORMAT indexFormat;
    UINT firstIndex;
    INT baseVertex;
    UINT instanceStep; // each instance record serves this many instances, drawn adding up
    D3DDECLTYPE colourType;
};

constexpr TExpansionCase kExpansionCases[] = {
    {"16-bit indices", D3DFMT_INDEX16, 0, 0, 1, D3DDECLTYPE_D3DCOLOR},
    {"32-bit indices from the sixth, base vertex 3", D3DFMT_INDEX32, 6, 3, 1, D3DDECLTYPE_D3DCOLOR},
    {"two instances a record", D3DFMT_INDEX16, 0, 0, 2, D3DDECLTYPE_D3DCOLOR},
    {"colour as UBYTE4N", D3DFMT_INDEX16, 0, 0, 1, D3DDECLTYPE_UBYTE4N},
};

struct TExpansionInstance
{
    float x, y, size;
    std::uint32_t colour;
};

// The instanced quads drawn on a cleared target and read back; the streams and indices let go after.
std::vector<D3DCOLOR> DrawQuadsAndLetGo(IDirect3DDevice9* device, INT baseVertex, UINT firstIndex)
{
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));
    EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, 4, firstIndex, 2));
    std::vector<D3DCOLOR> picture = d3d9test::ReadBackBuffer(device);
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetIndices(nullptr);
    return picture;
}

std::vector<D3DCOLOR> DrawInstancedQuads(IDirect3DDevice9* device, ID3D9ShaderProgram* program,
                                         const TExpansionCase& c, BOOL expand)
{
    D3D9TestExpandInstances(device, expand);
    // The corners after baseVertex unused ones; the indices after firstIndex unused ones.
    std::vector<float> corners(static_cast<size_t>(c.baseVertex) * 2, 9.0f);
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f})
        corners.push_back(v);
    std::vector<std::uint32_t> indices(c.firstIndex, 0u);
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
        indices.push_back(i);
    // Red, green, blue, white at a third of full strength: in D3DCOLOR's byte order, or in UBYTE4N's
    // (r, g, b, a from the lowest byte).
    const bool bytes = c.colourType == D3DDECLTYPE_UBYTE4N;
    const auto colour = [bytes](std::uint32_t r, std::uint32_t g, std::uint32_t b)
    { return bytes ? (0xFFu << 24) | (b << 16) | (g << 8) | r : (0xFFu << 24) | (r << 16) | (g << 8) | b; };
    const TExpansionInstance instances[5] = {{9, 9, 0, 0},
                                             {-1, 0, 1, colour(0x50, 0, 0)},
                                             {0, 0, 1, colour(0, 0x50, 0)},
                                             {-1, -1, 1, colour(0, 0, 0x50)},
                                             {0, -1, 1, colour(0x50, 0x50, 0x50)}};
    auto cornerBuffer = MakeVertexBuffer(device, corners.data(), static_cast<UINT>(corners.size() * 4));
    auto instanceBuffer = MakeVertexBuffer(device, instances, sizeof instances);
    const bool wide = c.indexFormat == D3DFMT_INDEX32;
    std::vector<BYTE> indexBytes;
    for (std::uint32_t i : indices)
    {
        const BYTE b[4] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i >> 16),
                           static_cast<BYTE>(i >> 24)};
        indexBytes.insert(indexBytes.end(), b, b + (wide ? 4 : 2));
    }
    Ref<IDirect3DIndexBuffer9> indexBuffer;
    EXPECT_EQ(D3D_OK, device->CreateIndexBuffer(static_cast<UINT>(indexBytes.size()), D3DUSAGE_WRITEONLY,
                                                c.indexFormat, D3DPOOL_DEFAULT, indexBuffer.Out(), nullptr));
    void* bits = nullptr;
    EXPECT_EQ(D3D_OK, indexBuffer->Lock(0, 0, &bits, 0));
    std::memcpy(bits, indexBytes.data(), indexBytes.size());
    EXPECT_EQ(D3D_OK, indexBuffer->Unlock());
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                          {1, 12, static_cast<BYTE>(c.colourType), 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, declaration.Out()));
    EXPECT_EQ(D3D_OK, D3D9SetShaderProgram(device, program));
    EXPECT_EQ(D3D_OK, device->SetVertexDeclaration(declaration.Get()));
    EXPECT_EQ(D3D_OK, device->SetStreamSource(0, cornerBuffer.Get(), 0, 8));
    EXPECT_EQ(D3D_OK, device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | (4 * c.instanceStep)));
    EXPECT_EQ(D3D_OK, device->SetStreamSource(1, instanceBuffer.Get(), sizeof(TExpansionInstance),
                                              sizeof(TExpansionInstance)));
    EXPECT_EQ(D3D_OK, device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | c.instanceStep));
    EXPECT_EQ(D3D_OK, device->SetIndices(indexBuffer.Get()));
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE));
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE));
    std::vector<D3DCOLOR> picture = DrawQuadsAndLetGo(device, c.baseVertex, c.firstIndex);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return picture;
}

TEST_F(GLProgram, AnInstancedDrawMadePlainGivesTheSamePicture)
{
    constexpr const char* vertex = R"(
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec3 placement;
layout(location = D3D9_COLOR0) in vec4 colour;
out vec4 vColour;
void main()
{
    gl_Position = vec4(placement.xy + corner * placement.z, 0.5, 1.0);
    vColour = colour;
}
)";
    auto program = d3d9test::BuildProgram(Device(), vertex, kColourFragment);
    ASSERT_TRUE(program);
    for (const TExpansionCase& c : kExpansionCases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<D3DCOLOR> instanced = DrawInstancedQuads(Device(), program.Get(), c, FALSE);
        const std::vector<D3DCOLOR> plain = DrawInstancedQuads(Device(), program.Get(), c, TRUE);
        ASSERT_EQ(instanced.size(), plain.size());
        EXPECT_TRUE(instanced == plain) << "the pictures differ";
        pixels_ = plain;
        const std::uint32_t level = 0x50u * c.instanceStep;
        EXPECT_TRUE(ColourNear(At(16, 16), 0xFF000000u | (level << 16)));
        EXPECT_TRUE(ColourNear(At(48, 16), 0xFF000000u | (level << 8)));
        EXPECT_TRUE(ColourNear(At(16, 48), 0xFF000000u | level));
        EXPECT_TRUE(ColourNear(At(48, 48), 0xFF000000u | (level << 16) | (level << 8) | level));
    }
}

// A grid of n x n instanced quads filling the target, each cell its own colour, drawn with the
// instanced draws made plain where the backend may, or all drawn instanced.
std::vector<D3DCOLOR> DrawInstanceGrid(IDirect3DDevice9* device, ID3D9ShaderProgram* program, int n,
                                       BOOL expand)
{
    D3D9TestExpandInstances(device, expand);
    const float corners[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    const float cell = 2.0f / static_cast<float>(n);
    std::vector<Instance> grid;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
            grid.push_back(Instance{-1.0f + cell * static_cast<float>(column),
                                    -1.0f + cell * static_cast<float>(row), cell, 0.0f,
                                    D3DCOLOR_XRGB(column * 255 / (n - 1), row * 255 / (n - 1), 0x40)});
    auto cornerBuffer = MakeVertexBuffer(device, corners, sizeof corners);
    auto instanceBuffer =
        MakeVertexBuffer(device, grid.data(), static_cast<UINT>(grid.size() * sizeof(Instance)));
    Ref<IDirect3DIndexBuffer9> indexBuffer = MakeQuadIndexBuffer(device);
    Ref<IDirect3DVertexDeclaration9> declaration = MakeInstanceDeclaration(device);
    if (!indexBuffer || !declaration)
        return {};
    EXPECT_EQ(D3D_OK, D3D9SetShaderProgram(device, program));
    EXPECT_EQ(D3D_OK, device->SetVertexDeclaration(declaration.Get()));
    EXPECT_EQ(D3D_OK, device->SetStreamSource(0, cornerBuffer.Get(), 0, 8));
    EXPECT_EQ(D3D_OK, device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<UINT>(n * n)));
    EXPECT_EQ(D3D_OK, device->SetStreamSource(1, instanceBuffer.Get(), 0, sizeof(Instance)));
    EXPECT_EQ(D3D_OK, device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1));
    EXPECT_EQ(D3D_OK, device->SetIndices(indexBuffer.Get()));
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    return DrawQuadsAndLetGo(device, 0, 0);
}

// Up to a limit the instances of a draw are made plain; past it they stay instanced. Either way, at
// the limit and well past it, every instance lands in its own cell with its own colour.
TEST_F(GLProgram, ManyInstancesGiveTheSamePictureMadePlainOrNot)
{
    auto program = d3d9test::BuildProgram(Device(), kInstancedVertex, kColourFragment);
    ASSERT_TRUE(program);
    // 16 x 16 is the limit of instances made plain; 32 x 32 is four times it.
    for (const int n : {16, 32})
    {
        SCOPED_TRACE(n);
        const std::vector<D3DCOLOR> instanced = DrawInstanceGrid(Device(), program.Get(), n, FALSE);
        const std::vector<D3DCOLOR> plain = DrawInstanceGrid(Device(), program.Get(), n, TRUE);
        ASSERT_EQ(instanced.size(), plain.size());
        EXPECT_TRUE(instanced == plain) << "the pictures differ";
        pixels_ = plain;
        const UINT last = kSize - 1;
        // The first cell is at the bottom left (row 0 of clip space is the picture's last row).
        EXPECT_TRUE(ColourNear(At(0, last), D3DCOLOR_XRGB(0, 0, 0x40)));
        EXPECT_TRUE(ColourNear(At(last, last), D3DCOLOR_XRGB(255, 0, 0x40)));
        EXPECT_TRUE(ColourNear(At(0, 0), D3DCOLOR_XRGB(0, 255, 0x40)));
        EXPECT_TRUE(ColourNear(At(last, 0), D3DCOLOR_XRGB(255, 255, 0x40)));
    }
}

TEST_F(GLProgram, UniformsAndRowVectorMatricesReachTheShader)
{
    constexpr const char* vertex = R"(
layout(location = D3D9_POSITION0) in vec4 position;
uniform mat4 transform;
void main() { gl_Position = transform * vec4(position.xyz, 1.0); }
)";
    const TintProgram bound = UseTintProgram(Device(), vertex, "transform");
    ASSERT_TRUE(bound.Ready());
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));

    // A quad over the left half of clip space, drawn once in place and once moved right by a row-vector
    // translation (fourth row), each in its own tint.
    const float quad[4][3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, -1, 0.5f}};
    D3DMATRIX matrix = d3d9test::Identity();
    const float red[4] = {1, 0, 0, 1};
    ASSERT_EQ(D3D_OK, bound.program->SetUniform(static_cast<UINT>(bound.placement), 0, 1, &matrix));
    ASSERT_EQ(D3D_OK, bound.program->SetUniform(static_cast<UINT>(bound.tint), 0, 1, red));
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]));
    matrix._41 = 1.0f;
    matrix._22 = 0.5f;
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(D3D_OK, bound.program->SetUniform(static_cast<UINT>(bound.placement), 0, 1, &matrix));
    ASSERT_EQ(D3D_OK, bound.program->SetUniform(static_cast<UINT>(bound.tint), 0, 1, green));
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 4), kRed));
    EXPECT_TRUE(ColourNear(At(48, 32), kGreen));
    EXPECT_TRUE(ColourNear(At(48, 4), 0xFF000000u)) << "the second quad is half as tall";
}

// A value written again is not uploaded again, yet every variant of the program (with the alpha test
// and without) draws with the value written last, whichever variant drew before and with what.
TEST_F(GLProgram, AUniformWrittenAgainOrBackReachesEveryVariantOfTheProgram)
{
    constexpr const char* vertex = R"(
layout(location = D3D9_POSITION0) in vec4 position;
uniform vec4 offset;
void main() { gl_Position = vec4(position.x + offset.x, position.y, 0.5, 1.0); }
)";
    const TintProgram bound = UseTintProgram(Device(), vertex, "offset");
    ASSERT_TRUE(bound.Ready());
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));

    // A quad an eighth of clip space wide at its left edge, moved right by a quarter per step.
    const float quad[4][3] = {{-1, 1, 0.5f}, {-0.75f, 1, 0.5f}, {-1, -1, 0.5f}, {-0.75f, -1, 0.5f}};
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    struct Step
    {
        BOOL alphaTest;
        const float* colour;
        D3DCOLOR expected;
    };
    const Step steps[] = {{FALSE, red, kRed},     {TRUE, green, kGreen}, {FALSE, green, kGreen},
                          {TRUE, red, kRed},      {TRUE, red, kRed},     {FALSE, red, kRed},
                          {FALSE, green, kGreen}, {TRUE, green, kGreen}};
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        const float place[4] = {0.25f * static_cast<float>(i), 0, 0, 0};
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHATESTENABLE, steps[i].alphaTest));
        ASSERT_EQ(D3D_OK, bound.program->SetUniform(static_cast<UINT>(bound.placement), 0, 1, place));
        // Written twice: the second write holds what the program already has.
        for (int write = 0; write < 2; ++write)
            ASSERT_EQ(D3D_OK,
                      bound.program->SetUniform(static_cast<UINT>(bound.tint), 0, 1, steps[i].colour));
        ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]));
    }
    ReadBack();
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(ColourNear(At(static_cast<UINT>(4 + 8 * i), 32), steps[i].expected)) << "step " << i;
}

TEST_F(GLProgram, RenderTargetIsSampledTheWayUp)
{
    Ref<IDirect3DTexture9> target;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                              D3DPOOL_DEFAULT, target.Out(), nullptr));
    Ref<IDirect3DSurface9> level;
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, level.Out()));
    ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer.Out()));
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));

    // Draw red over the top half of the target, then show the whole target on the screen.
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, level.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetDepthStencilSurface(nullptr));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 15.5f, 7.5f, 0.5f, kRed));
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, backBuffer.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, target.Get()));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kWhite));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, nullptr));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(32, 8), kRed));
    EXPECT_TRUE(ColourNear(At(32, 56), kGreen));
}

// A solid DXT1 colour block (both end points the colour, every index 0), after the alpha block of
// DXT3 and DXT5 (all opaque) when the format has one.
std::vector<BYTE> SolidBlock(D3DFORMAT format, WORD rgb565)
{
    std::vector<BYTE> block;
    if (format == D3DFMT_DXT5)
        block = {255, 255, 0, 0, 0, 0, 0, 0};
    const BYTE colour[8] = {static_cast<BYTE>(rgb565),
                            static_cast<BYTE>(rgb565 >> 8),
                            static_cast<BYTE>(rgb565),
                            static_cast<BYTE>(rgb565 >> 8),
                            0,
                            0,
                            0,
                            0};
    block.insert(block.end(), colour, colour + 8);
    return block;
}

// A DXT texture (held decoded where the driver samples on the processor) shows the colours of its
// blocks, also after one block is written again on its own, and gives back the blocks written.
TEST_F(GLProgram, ADxtTextureShowsItsBlocksAndGivesThemBack)
{
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT));
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT));
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5})
    {
        SCOPED_TRACE(format == D3DFMT_DXT1 ? "DXT1" : "DXT5");
        Ref<IDirect3DTexture9> texture;
        ASSERT_EQ(D3D_OK,
                  Device()->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, texture.Out(), nullptr));
        // Red, green on the first row of blocks; blue, white on the second.
        const WORD colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
        std::vector<BYTE> rows[2];
        for (int b = 0; b < 4; ++b)
        {
            const std::vector<BYTE> block = SolidBlock(format, colours[b]);
            rows[b / 2].insert(rows[b / 2].end(), block.begin(), block.end());
        }
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
        for (int r = 0; r < 2; ++r)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + r * locked.Pitch, rows[r].data(), rows[r].size());
        ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
        // The top-right block alone becomes black.
        const RECT topRight{4, 0, 8, 4};
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, &topRight, 0));
        const std::vector<BYTE> black = SolidBlock(format, 0x0000);
        std::memcpy(locked.pBits, black.data(), black.size());
        ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
        std::copy(black.begin(), black.end(), rows[0].begin() + static_cast<std::ptrdiff_t>(black.size()));

        ASSERT_EQ(D3D_OK,
                  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0));
        ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture.Get()));
        ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kWhite));
        ASSERT_EQ(D3D_OK, Device()->SetTexture(0, nullptr));
        ReadBack();
        EXPECT_TRUE(ColourNear(At(16, 16), kRed));
        EXPECT_TRUE(ColourNear(At(48, 16), 0xFF000000u));
        EXPECT_TRUE(ColourNear(At(16, 48), kBlue));
        EXPECT_TRUE(ColourNear(At(48, 48), kWhite));

        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        for (int r = 0; r < 2; ++r)
        {
            const auto* bits = static_cast<const BYTE*>(locked.pBits) + r * locked.Pitch;
            EXPECT_TRUE(std::equal(rows[r].begin(), rows[r].end(), bits)) << "block row " << r;
        }
        ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    }
}

// A DXT picture far taller than the piece of it decoded at a time (a level's front picture) shows
// every band of block rows where it belongs, the last, shorter piece included.
TEST_F(GLProgram, ATallDxtTextureShowsEveryBandWhereItBelongs)
{
    constexpr UINT kWidth = 512;
    constexpr UINT kHeight = 1000;
    constexpr UINT kBandRows = 40; // texel rows of one colour: bands and decoded pieces do not line up
    const WORD colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const D3DCOLOR shown[4] = {kRed, kGreen, kBlue, kWhite};
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT));
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT));
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED,
                                              texture.Out(), nullptr));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    for (UINT blockRow = 0; blockRow < kHeight / 4; ++blockRow)
    {
        const std::vector<BYTE> block = SolidBlock(D3DFMT_DXT5, colours[blockRow * 4 / kBandRows % 4]);
        for (UINT blockColumn = 0; blockColumn < kWidth / 4; ++blockColumn)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + blockRow * locked.Pitch +
                            blockColumn * block.size(),
                        block.data(), block.size());
    }
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));

    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture.Get()));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kWhite));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, nullptr));
    ReadBack();
    for (UINT y = 0; y < 64; ++y)
    {
        // The texel row sampled at the pixel's centre; rows next to a band's edge are not judged.
        const double texelRow = (y + 0.5) * kHeight / 64.0;
        const double intoBand = texelRow - static_cast<UINT>(texelRow / kBandRows) * kBandRows;
        if (intoBand < 1.0 || intoBand > kBandRows - 1.0)
            continue;
        const UINT band = static_cast<UINT>(texelRow) / kBandRows;
        EXPECT_TRUE(ColourNear(At(32, y), shown[band % 4])) << "screen row " << y << ", band " << band;
    }
}

TEST_F(GLProgram, EventQueryCompletesAndPresentReportsLoss)
{
    Ref<IDirect3DQuery9> query;
    ASSERT_EQ(D3D_OK, Device()->CreateQuery(D3DQUERYTYPE_EVENT, query.Out()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0));
    ASSERT_EQ(D3D_OK, query->Issue(D3DISSUE_END));
    BOOL done = FALSE;
    HRESULT hr = S_FALSE;
    // Bounded by time, not by a number of polls: a fast build polls through any fixed count before a
    // busy software renderer gets to the fence.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hr == S_FALSE && std::chrono::steady_clock::now() < deadline)
    {
        hr = query->GetData(&done, sizeof done, D3DGETDATA_FLUSH);
        if (hr == S_FALSE)
            std::this_thread::yield();
    }
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(TRUE, done);

    EXPECT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
    D3D9TestLoseDevice(Device(), FALSE);
    EXPECT_EQ(D3DERR_DEVICELOST, Device()->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICELOST, query->GetData(&done, sizeof done, 0));
}

TEST_F(GLProgram, CompileErrorsFailWithTheCompilersMessage)
{
    Ref<ID3D9ShaderProgram> program;
    std::string log;
    EXPECT_EQ(D3DERR_INVALIDCALL,
              D3D9CreateShaderProgram(Device(), "void main() { gl_Position = undefinedThing; }",
                                      kColourFragment, program.Out(), &log));
    EXPECT_FALSE(program);
    EXPECT_NE(std::string::npos, log.find("vertex")) << log;
}

} // namespace
