// Calls the API refuses, or that the stand-in cannot do, return the API's failure code and change
// nothing; none of them reports success.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <functional>

namespace
{
using d3d9test::Ref;

// One refused call: the lambda receives a fresh device, does its own preparation and returns the
// HRESULT of the call under test.
struct FailureCase
{
    // Also serves as the gtest name of the case, so it must be unique and consist of letters,
    // digits and underscores.
    const char* name;
    HRESULT expected;
    std::function<HRESULT(IDirect3DDevice9*)> call;
};

// The size is fixed at 16x16 with one level, which the rectangles in the cases below rely on. A
// failed creation is recorded but not fatal, and the returned reference is then empty.
Ref<IDirect3DTexture9> Texture(IDirect3DDevice9* device, D3DFORMAT format, D3DPOOL pool, DWORD usage = 0)
{
    Ref<IDirect3DTexture9> texture;
    EXPECT_EQ(D3D_OK, device->CreateTexture(16, 16, 1, usage, format, pool, texture.Out(), nullptr));
    return texture;
}

// The surface comes with its own reference, which the returned Ref releases.
Ref<IDirect3DSurface9> Level(IDirect3DTexture9* texture)
{
    Ref<IDirect3DSurface9> level;
    EXPECT_EQ(D3D_OK, texture->GetSurfaceLevel(0, level.Out()));
    return level;
}

// Appends the end marker, so a case lists just the elements it is about. The declaration is
// released on return even if the call unexpectedly succeeds.
HRESULT CreateDeclaration(IDirect3DDevice9* device, std::initializer_list<D3DVERTEXELEMENT9> elements)
{
    std::vector<D3DVERTEXELEMENT9> list(elements);
    list.push_back(D3DDECL_END());
    Ref<IDirect3DVertexDeclaration9> declaration;
    return device->CreateVertexDeclaration(list.data(), declaration.Out());
}

// Draws a triangle list from a buffer of the given size, with everything but the range in order. A
// vertex takes 28 bytes, so a buffer for three holds 84. Starting at vertex 1, one triangle needs
// vertices 1 to 3 and thus 112 bytes, which must be refused. A count of 0x7FFFFFFF needs
// 6442450941 vertices, more than 32 bits can hold, so the range check must not wrap.
HRESULT DrawWithStream(IDirect3DDevice9* device, UINT bufferBytes, UINT startVertex, UINT primitives)
{
    Ref<IDirect3DVertexBuffer9> buffer;
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(bufferBytes, 0, 0, D3DPOOL_MANAGED, buffer.Out(), nullptr));
    auto declaration = d3d9test::ScreenDeclaration(device);
    device->SetVertexDeclaration(declaration.Get());
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(d3d9test::ScreenVertex));
    const HRESULT hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, startVertex, primitives);
    // The result is saved first, then the stream is unbound so that the device does not keep
    // pointing at a buffer this function is about to release.
    device->SetStreamSource(0, nullptr, 0, 0);
    return hr;
}

// Draws one triangle with the indices 0, 1 and the given one from a buffer of three vertices.
// Indices up to 2 are in range; 3 is the first one past the end.
HRESULT DrawIndexedReaching(IDirect3DDevice9* device, WORD index)
{
    Ref<IDirect3DVertexBuffer9> buffer;
    Ref<IDirect3DIndexBuffer9> indices;
    EXPECT_EQ(D3D_OK, device->CreateVertexBuffer(3 * sizeof(d3d9test::ScreenVertex), 0, 0, D3DPOOL_MANAGED,
                                                 buffer.Out(), nullptr));
    // Six bytes hold exactly the three 16-bit indices written below.
    EXPECT_EQ(D3D_OK,
              device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices.Out(), nullptr));
    WORD* bits = nullptr;
    // An offset and size of 0 lock the whole buffer.
    EXPECT_EQ(D3D_OK, indices->Lock(0, 0, reinterpret_cast<void**>(&bits), 0));
    bits[0] = 0;
    bits[1] = 1;
    bits[2] = index;
    indices->Unlock();
    auto declaration = d3d9test::ScreenDeclaration(device);
    device->SetVertexDeclaration(declaration.Get());
    device->SetStreamSource(0, buffer.Get(), 0, sizeof(d3d9test::ScreenVertex));
    device->SetIndices(indices.Get());
    // Declares vertices 0 to 2 as the range in use, so a larger index contradicts both this range
    // and the size of the buffer.
    const HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    return hr;
}

// Each case tries to keep everything valid except the one thing its name mentions, so that the
// code comes from the rule meant. INVALIDCALL marks a call that breaks a rule, NOTAVAILABLE a
// feature that is not offered. When adding a case, check that no second mistake could cause the
// same code.
const FailureCase kCases[] = {
    {"PalettedFormat", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DTexture9> t;
         return d->CreateTexture(16, 16, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, t.Out(), nullptr);
     }},
    {"RenderTargetInManagedPool", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DTexture9> t;
         // Render targets belong in the default pool; the format and the size are fine.
         return d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(),
                                 nullptr);
     }},
    {"RenderTargetOfAlphaOnlyFormat", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DTexture9> t;
         // The pool is the right one for a render target here, which leaves the format as the
         // reason.
         return d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT, t.Out(),
                                 nullptr);
     }},
    {"MoreLevelsThanTheChain", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DTexture9> t;
         // A 16x16 texture has the five levels 16, 8, 4, 2 and 1, so six are one too many.
         return d->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Out(), nullptr);
     }},
    {"SharedHandle", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DTexture9> t;
         HANDLE shared = nullptr;
         // The handle is null, but passing its address is what asks for sharing.
         return d->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.Out(), &shared);
     }},
    {"MultisampledRenderTarget", D3DERR_NOTAVAILABLE,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DSurface9> s;
         return d->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE, s.Out(),
                                      nullptr);
     }},
    {"DepthSurfaceOfColourFormat", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DSurface9> s;
         // A depth surface needs a depth format, and A8R8G8B8 is a colour format.
         return d->CreateDepthStencilSurface(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, s.Out(),
                                             nullptr);
     }},
    {"IndexBufferOfVertexFormat", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DIndexBuffer9> b;
         // Index buffers take INDEX16 or INDEX32.
         return d->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, b.Out(), nullptr);
     }},
    {"OcclusionQuery", D3DERR_NOTAVAILABLE,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DQuery9> q;
         return d->CreateQuery(D3DQUERYTYPE_OCCLUSION, q.Out());
     }},
    {"PackedDeclarationType", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) {
         return CreateDeclaration(d, {{0, 0, D3DDECLTYPE_UDEC3, 0, D3DDECLUSAGE_NORMAL, 0}});
     }},
    {"UsageWithoutAttribute", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) {
         return CreateDeclaration(d, {{0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_PSIZE, 0}});
     }},
    {"RepeatedUsage", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The two elements sit in different streams but share usage and usage index, so a shader
         // input would have two sources.
         return CreateDeclaration(d, {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                      {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}});
     }},
    {"DeclarationWithoutEnd", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // One element more than a declaration may have, and none of them is the end marker. The
         // search for the marker has to stop at the limit, as it would otherwise read past the
         // vector.
         std::vector<D3DVERTEXELEMENT9> elements(MAXD3DDECLLENGTH + 1);
         for (WORD i = 0; i < elements.size(); ++i)
             elements[i] = {0, static_cast<WORD>(i * 4), D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0};
         Ref<IDirect3DVertexDeclaration9> declaration;
         return d->CreateVertexDeclaration(elements.data(), declaration.Out());
     }},
    {"PartialPresent", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The back buffer is 64x64, so this rectangle asks for a part of it.
         const RECT part{0, 0, 8, 8};
         return d->Present(&part, nullptr, nullptr, nullptr);
     }},
    {"PresentInsideScene", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         d->BeginScene();
         // The result is kept so that the scene can be closed before returning.
         const HRESULT hr = d->Present(nullptr, nullptr, nullptr, nullptr);
         d->EndScene();
         return hr;
     }},
    {"SecondBeginScene", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         d->BeginScene();
         const HRESULT hr = d->BeginScene();
         // One EndScene is enough, because the second BeginScene is expected to open nothing.
         d->EndScene();
         return hr;
     }},
    {"FifthRenderTarget", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The texture is a proper render target, so the index is at fault: the four targets have
         // the indices 0 to 3.
         auto texture = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
         // The temporary reference from Level lives until the whole statement ends, so the surface
         // is still held during the call.
         return d->SetRenderTarget(4, Level(texture.Get()).Get());
     }},
    {"SecondRenderTargetThatIsNot", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // Index 1 is valid. The managed texture lacks the render target usage, and slot 0 is
         // tried the same way in the next case.
         auto texture = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
         return d->SetRenderTarget(1, Level(texture.Get()).Get());
     }},
    {"RenderTargetThatIsNot", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         auto texture = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
         return d->SetRenderTarget(0, Level(texture.Get()).Get());
     }},
    {"ClearDepthWithoutDepthSurface", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The test device starts with an automatic depth surface, so it has to be unbound before
         // the clear.
         d->SetDepthStencilSurface(nullptr);
         return d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
     }},
    {"ClearDepthOutOfRange", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0); }},
    {"ClearRectanglesWithoutArray", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return d->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
    {"ViewportLargerThanTarget", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // Width and height fit the 64x64 target by themselves, but starting at x 32 the viewport
         // would reach 96.
         const D3DVIEWPORT9 viewport{32, 0, 64, 64, 0.0f, 1.0f};
         return d->SetViewport(&viewport);
     }},
    {"UnknownRenderState", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(3), 0); }},
    {"SystemMemoryTextureBound", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     { return d->SetTexture(0, Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM).Get()); }},
    {"InstanceDataOnStreamZero", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return d->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INSTANCEDATA | 1); }},
    {"BothFrequencyFlags", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     { return d->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | D3DSTREAMSOURCE_INDEXEDDATA | 1); }},
    {"DrawWithoutDeclaration", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The missing declaration must be noticed before the stream, which is not bound either,
         // is read.
         d->SetVertexDeclaration(nullptr);
         return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
     }},
    {"DrawPastTheVertexBuffer", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return DrawWithStream(d, 3 * sizeof(d3d9test::ScreenVertex), 1, 1); }},
    {"DrawWithPrimitiveCountThatOverflows", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     { return DrawWithStream(d, 3 * sizeof(d3d9test::ScreenVertex), 0, 0x7FFFFFFFu); }},
    {"IndexPastTheVertexBuffer", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return DrawIndexedReaching(d, 3); }},
    {"UserIndexPastItsVertices", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The declaration is set so that the refusal comes from the index and not from a missing
         // declaration.
         auto declaration = d3d9test::ScreenDeclaration(d);
         d->SetVertexDeclaration(declaration.Get());
         const d3d9test::ScreenVertex vertices[3]{};
         // Three vertices are passed, so the valid indices are 0 to 2 and the last one here is
         // just outside.
         const WORD indices[3] = {0, 1, 3};
         return d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices,
                                          sizeof vertices[0]);
     }},
    {"SecondLockOfALevel", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         auto texture = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
         D3DLOCKED_RECT locked{};
         texture->LockRect(0, &locked, nullptr, 0);
         // The first lock is still open, so the second on the same level is refused. One
         // UnlockRect then closes the first.
         const HRESULT hr = texture->LockRect(0, &locked, nullptr, 0);
         texture->UnlockRect(0);
         return hr;
     }},
    {"UnlockWithoutLock", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d) { return Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)->UnlockRect(0); }},
    {"LockOutsideTheLevel", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         D3DLOCKED_RECT locked{};
         // Right is exclusive, so 17 reaches one pixel beyond the 16 pixel width; the other three
         // edges lie inside.
         const RECT outside{8, 8, 17, 12};
         return Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)->LockRect(0, &locked, &outside, 0);
     }},
    {"LockSplittingCompressedBlocks", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         D3DLOCKED_RECT locked{};
         // DXT5 stores blocks of 4x4 pixels. Left edge 2 cuts through a block, while 8 and 4 fall
         // on block borders.
         const RECT split{2, 0, 8, 4};
         return Texture(d, D3DFMT_DXT5, D3DPOOL_MANAGED)->LockRect(0, &locked, &split, 0);
     }},
    {"BufferLockPastTheEnd", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DVertexBuffer9> buffer;
         d->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, buffer.Out(), nullptr);
         void* bits = nullptr;
         // Offset 8 plus 12 bytes ends at 20, past the 16 bytes of the buffer, though each number
         // alone would fit.
         return buffer->Lock(8, 12, &bits, 0);
     }},
    {"ReadBackOfDifferentSize", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DSurface9> copy;
         Ref<IDirect3DSurface9> backBuffer;
         // Format and pool suit a read-back, but the copy is 16x16 and the back buffer 64x64.
         d->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Out(), nullptr);
         d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
         return d->GetRenderTargetData(backBuffer.Get(), copy.Get());
     }},
    {"StretchFromSystemMemory", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DSurface9> source;
         Ref<IDirect3DSurface9> backBuffer;
         d->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, source.Out(), nullptr);
         d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
         // StretchRect works between default-pool surfaces, and the source here lives in system
         // memory.
         return d->StretchRect(source.Get(), nullptr, backBuffer.Get(), nullptr, D3DTEXF_NONE);
     }},
    {"StretchOntoItself", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<IDirect3DSurface9> backBuffer;
         d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out());
         // The two rectangles touch without overlapping, so the refusal rests on source and
         // destination being the same surface.
         const RECT left{0, 0, 8, 8};
         const RECT right{8, 0, 16, 8};
         return d->StretchRect(backBuffer.Get(), &left, backBuffer.Get(), &right, D3DTEXF_POINT);
     }},
    {"UpdateSurfaceFromVideoMemory", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // UpdateSurface copies from system memory to the default pool. Here the destination is
         // right and the source pool is wrong.
         auto from = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC);
         auto to = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC);
         return d->UpdateSurface(Level(from.Get()).Get(), nullptr, Level(to.Get()).Get(), nullptr);
     }},
    {"UpdateTextureOfOtherFormat", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         // The pools are right for UpdateTexture and the sizes agree; the formats differ, if only
         // in whether alpha is used.
         auto from = Texture(d, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
         auto to = Texture(d, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
         return d->UpdateTexture(from.Get(), to.Get());
     }},
    {"UniformPastItsArray", D3DERR_INVALIDCALL,
     [](IDirect3DDevice9* d)
     {
         Ref<ID3D9ShaderProgram> program;
         // The array v has two elements, eight floats, while twelve floats are supplied below.
         D3D9CreateShaderProgram(d, "uniform vec4 v[2];\nvoid main(){}", "void main(){}", program.Out());
         const float values[12]{};
         return program->SetUniform(0, 1, 2, values);
     }},
};

// Has no state of its own: it gives the suite its name and its parameter, and the device is made
// in the test body.
class FailurePaths : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(FailurePaths, ReturnTheApiFailureCode)
{
    // Default setup: the null backend, 64x64, with a depth surface and not extended. Every case
    // gets a new device, so bindings left behind by one cannot affect another.
    d3d9test::TestDevice device;
    ASSERT_TRUE(device.Created());
    // Taken before the call, since a refused draw must add nothing to the log as well as return
    // the right code.
    const UINT logBefore = D3D9TestDrawLogSize(device.Get());
    EXPECT_EQ(GetParam().expected, GetParam().call(device.Get()));
    EXPECT_EQ(logBefore, D3D9TestDrawLogSize(device.Get())) << "a refused call draws nothing";
}

// Names the tests after the cases, so a failure shows the refused call and not an index.
INSTANTIATE_TEST_SUITE_P(Calls, FailurePaths, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& test) { return test.param.name; });

// Covers refusals that come before a device exists and so cannot be written as a FailureCase.
TEST(DeviceCreation, RefusesWhatTheApiRefuses)
{
    SetD3D9Backend(D3D9Backend::Null);
    // A version other than D3D_SDK_VERSION gives no interface at all. There is no HRESULT to look
    // at, just the null pointer.
    EXPECT_EQ(nullptr, Direct3DCreate9(31));
    Ref<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(direct3D);
    // Each row starts from parameters that work and spoils one thing. Lambdas called on the spot
    // change a single field inside the initializer.
    const struct
    {
        const char* name;
        DWORD behaviour;
        D3DPRESENT_PARAMETERS parameters;
        HRESULT expected;
    } cases[] = {
        {"no vertex processing", 0, d3d9test::WindowedParameters(64, 64, true), D3DERR_INVALIDCALL},
        {"two kinds of vertex processing",
         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         d3d9test::WindowedParameters(64, 64, true), D3DERR_INVALIDCALL},
        {"full screen in an unknown mode", D3DCREATE_HARDWARE_VERTEXPROCESSING,
         []
         {
             // The size matches none of the adapter's modes, which matters once Windowed is FALSE;
             // a window could have any size.
             auto p = d3d9test::WindowedParameters(1234, 567, true);
             p.Windowed = FALSE;
             return p;
         }(),
         D3DERR_INVALIDCALL},
        {"multisampled back buffer", D3DCREATE_HARDWARE_VERTEXPROCESSING,
         []
         {
             auto p = d3d9test::WindowedParameters(64, 64, true);
             p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
             return p;
         }(),
         D3DERR_NOTAVAILABLE},
        {"depth surface of a colour format", D3DCREATE_HARDWARE_VERTEXPROCESSING,
         []
         {
             auto p = d3d9test::WindowedParameters(64, 64, true);
             // EnableAutoDepthStencil is TRUE in these parameters, so the format is really used
             // and must be a depth format.
             p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
             return p;
         }(),
         D3DERR_INVALIDCALL},
    };
    // Copies each row, because the array is const and CreateDevice takes the parameters by
    // non-const pointer.
    for (auto c : cases)
    {
        Ref<IDirect3DDevice9> device;
        EXPECT_EQ(c.expected, direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, c.behaviour,
                                                     &c.parameters, device.Out()))
            << c.name;
        // Besides the code, a refused creation must leave the output pointer null, so nothing is
        // there to release.
        EXPECT_FALSE(device) << c.name;
    }
}

} // namespace
