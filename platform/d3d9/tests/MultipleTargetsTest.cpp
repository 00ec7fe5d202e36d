// Render targets 1 to 3 beside target 0: binding and unbinding them, clears that reach every bound
// target, one draw writing two targets at once, the write mask of each target and the null device's
// log of the binds.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

// Two fixtures follow the same plan: bind a texture's level 0 as target 1, clear or draw, then
// read pixels back. The first runs on both backends without a shader program and covers the
// binding rules and clears. The second is OpenGL only, because it checks the colours that a
// fragment shader with two outputs really wrote. A separate test reads the same kind of sequence
// from the draw log. In the pixel tests the clear follows the bind and precedes the draw, since it
// is what gives a new texture known contents.
constexpr D3DCOLOR kBlack = 0xFF000000u;
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kGrey = 0xFF808080u;
// Edge length of the target textures. The back buffer has to match it, because ScreenAt compares
// the number of pixels read with kSize * kSize.
constexpr UINT kSize = 64;

class MultipleTargets : public ::testing::TestWithParam<D3D9Backend>
{
protected:
    void SetUp() override
    {
        d3d9test::DeviceSetup setup;
        setup.backend = GetParam();
        device_ = std::make_unique<d3d9test::TestDevice>(setup);
        // A fatal failure in SetUp makes googletest skip the test body, so no test calls into a
        // device that was not created.
        ASSERT_TRUE(device_->Created()) << std::hex << device_->CreationResult();
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }

    // A full-size target texture's level 0.
    Ref<IDirect3DSurface9> MakeTarget()
    {
        // This reference goes when the function returns. The returned level counts on its texture
        // and so keeps it alive for the caller.
        Ref<IDirect3DTexture9> texture;
        EXPECT_EQ(D3D_OK, Device()->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_DEFAULT, texture.Out(), nullptr));
        Ref<IDirect3DSurface9> level;
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // recorded above and then stepped around here. The caller receives an empty Ref in that
        // case.
        if (texture)
        {
            EXPECT_EQ(D3D_OK, texture->GetSurfaceLevel(0, level.Out()));
        }
        return level;
    }

    // Rows are stored one after another, so (5, 60) is element 60 * 64 + 5 = 3845. A read of
    // unexpected size gives 0xDEADBEEF, which no test expects, so it shows up as a colour mismatch
    // instead of an access past the end.
    D3DCOLOR Pixel(IDirect3DSurface9* target, UINT x, UINT y) const
    {
        const auto pixels = d3d9test::ReadPixels(Device(), target);
        return pixels.size() == kSize * kSize ? pixels[y * kSize + x] : 0xDEADBEEFu;
    }

    std::unique_ptr<d3d9test::TestDevice> device_;
};

TEST_P(MultipleTargets, FurtherTargetsBindUnbindAndAreRefusedBeyondThree)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(D3D_OK, Device()->GetDeviceCaps(&caps));
    EXPECT_EQ(4u, caps.NumSimultaneousRTs);

    Ref<IDirect3DSurface9> second = MakeTarget();
    // Deliberately smaller than the 64 x 64 target: a bind that reset the viewport to the whole
    // surface would show as X 0 and Width 64 below.
    const D3DVIEWPORT9 viewport{8, 8, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device()->SetViewport(&viewport));
    // One surface serves all three slots in turn. Each pass unbinds it before the next, so it is
    // never bound twice at once.
    for (DWORD index = 1; index <= 3; ++index)
    {
        ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(index, second.Get())) << index;
        // GetRenderTarget hands out a counted reference, which this Ref gives back at the end of
        // the pass.
        Ref<IDirect3DSurface9> bound;
        ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(index, bound.Out()));
        EXPECT_EQ(second.Get(), bound.Get());
        ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(index, nullptr)) << "a null surface unbinds";
        Ref<IDirect3DSurface9> none;
        EXPECT_EQ(D3DERR_NOTFOUND, Device()->GetRenderTarget(index, none.Out()));
        EXPECT_EQ(nullptr, none.Get());
    }
    D3DVIEWPORT9 after{};
    ASSERT_EQ(D3D_OK, Device()->GetViewport(&after));
    EXPECT_EQ(8u, after.X) << "a further target leaves the viewport alone";
    EXPECT_EQ(16u, after.Width);

    // Indices run from 0 to 3, so 4 is the first one out of range for setting and, below, for
    // getting.
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->SetRenderTarget(4, second.Get()));
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->SetRenderTarget(0, nullptr)) << "target 0 stays bound";
    Ref<IDirect3DSurface9> beyond;
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->GetRenderTarget(4, beyond.Out()));
}

TEST_P(MultipleTargets, ClearReachesEveryBoundTargetAndNoUnboundOne)
{
    Ref<IDirect3DSurface9> second = MakeTarget();
    Ref<IDirect3DSurface9> third = MakeTarget();
    // Gives the unbound surface a known colour that neither clear uses, so a clear that reached it
    // by mistake would be visible.
    ASSERT_EQ(D3D_OK, Device()->ColorFill(third.Get(), nullptr, kGrey));
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, second.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0));
    // The unbind sits between the two clears: the green one must reach the second target and the
    // blue one must not.
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, nullptr));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0));

    EXPECT_TRUE(ColourNear(Pixel(second.Get(), 5, 60), kGreen, 0, true)) << "cleared while bound";
    EXPECT_TRUE(ColourNear(Pixel(third.Get(), 5, 60), kGrey, 0, true)) << "never bound";
    // Target 0 stayed bound throughout and took both clears, so the later blue is what remains.
    EXPECT_TRUE(ColourNear(d3d9test::ReadBackBuffer(Device())[0], kBlue, 0, true));
}

// Runs each test of the fixture once per backend, with BackendName forming the suffix that tells
// the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, MultipleTargets, ::testing::Values(D3D9Backend::Null, D3D9Backend::OpenGL),
                         d3d9test::BackendName);

// The null device logs each bind of a further target, and every clear and draw names the further
// targets bound at the time.
TEST(MultipleTargetsLog, BindsUnbindsAndDrawsNameTheFurtherTargets)
{
    d3d9test::TestDevice device{d3d9test::DeviceSetup{}};
    ASSERT_TRUE(device.Created());
    IDirect3DDevice9* d = device.Get();
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(D3D_OK, d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                       texture.Out(), nullptr));
    Ref<IDirect3DSurface9> second;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, second.Out()));
    auto declaration = d3d9test::ScreenDeclaration(d);
    ASSERT_EQ(D3D_OK, d->SetVertexDeclaration(declaration.Get()));
    // Empties the log after the setup calls, so the entries checked below count from 0 at the
    // first bind.
    D3D9TestClearDrawLog(d);

    ASSERT_EQ(D3D_OK, d->SetRenderTarget(1, second.Get()));
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(d, 0, 0, 8, 8, 0.5f, kRed));
    ASSERT_EQ(D3D_OK, d->SetRenderTarget(1, nullptr));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(d, 0, 0, 8, 8, 0.5f, kRed));
    // Runs after the last draw, so it changes none of the records checked below and can only add
    // an unwanted sixth.
    ASSERT_EQ(D3D_OK, d->SetRenderTarget(0, second.Get())) << "target 0 is not a further target";

    // Six calls leave five records: bind, clear, draw, unbind, draw. Rebinding target 0 adds none.
    ASSERT_EQ(5u, D3D9TestDrawLogSize(d));
    const D3D9DrawRecord* bind = D3D9TestDrawLogEntry(d, 0);
    EXPECT_EQ(D3D9LogKind::SetRenderTarget, bind->Kind);
    EXPECT_EQ(1u, bind->RenderTargetIndex);
    EXPECT_EQ(second.Get(), bind->RenderTarget);
    // The extra targets are numbered from 0 without target 0, so element 0 is render target 1.
    EXPECT_EQ(second.Get(), D3D9TestDrawLogEntry(d, 1)->ExtraRenderTargets[0]) << "the clear";
    EXPECT_EQ(second.Get(), D3D9TestDrawLogEntry(d, 2)->ExtraRenderTargets[0]) << "the first draw";
    // An unbind has the same kind as a bind and is told apart only by its null surface.
    const D3D9DrawRecord* unbind = D3D9TestDrawLogEntry(d, 3);
    EXPECT_EQ(D3D9LogKind::SetRenderTarget, unbind->Kind);
    EXPECT_EQ(nullptr, unbind->RenderTarget);
    EXPECT_EQ(nullptr, D3D9TestDrawLogEntry(d, 4)->ExtraRenderTargets[0]) << "the second draw";
}

// Positions pass through as clip coordinates, so the tests need no matrices. D3D9_POSITION0 must
// be supplied when the source is compiled; it ties the input to usage POSITION, index 0 in the
// vertex declaration.
constexpr const char* kClipQuadVertex = R"(
layout(location = D3D9_POSITION0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// Red into target 0, blue with half alpha into target 1.
constexpr const char* kTwoOutputFragment = R"(
layout(location = 1) out vec4 second;
void main()
{
    d3d9_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
    second = vec4(0.0, 0.0, 1.0, 0.5);
}
)";

// Prepares everything a two-output draw needs except the binding of target 1, which each test does
// itself so that it controls when the target is attached.
class MultipleTargetsGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d9test::DeviceSetup setup;
        setup.backend = D3D9Backend::OpenGL;
        device_ = std::make_unique<d3d9test::TestDevice>(setup);
        ASSERT_TRUE(device_->Created()) << std::hex << device_->CreationResult();
        program_ = d3d9test::BuildProgram(Device(), kClipQuadVertex, kTwoOutputFragment);
        ASSERT_TRUE(program_);
        // One float3 at offset 0 makes a 12-byte vertex, which must agree with the rows of the
        // quad in DrawLeftHalf.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
        ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration_.Out()));
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        ASSERT_EQ(D3D_OK, D3D9SetShaderProgram(Device(), program_.Get()));
        // With culling off, the winding of the strip's triangles cannot decide whether they
        // appear.
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
        // The tests clear colour only. With the depth test on, the result would depend on whatever
        // the depth buffer held.
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, FALSE));
        Ref<IDirect3DTexture9> texture;
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_DEFAULT, texture.Out(), nullptr));
        ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, second_.Out()));
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }

    // The left half of the screen.
    HRESULT DrawLeftHalf() const
    {
        // Clip x from -1 to 0 covers columns 0 to 31 of 64, so the tests probe column 10 for drawn
        // pixels and column 50 for untouched ones. Four strip vertices make the two triangles
        // requested.
        const float quad[4][3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, -1, 0.5f}};
        return Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    }

    D3DCOLOR SecondAt(UINT x, UINT y) const
    {
        const auto pixels = d3d9test::ReadPixels(Device(), second_.Get());
        return pixels.size() == kSize * kSize ? pixels[y * kSize + x] : 0xDEADBEEFu;
    }
    // Reads the back buffer, which is target 0 in these tests because none of them rebinds it.
    D3DCOLOR ScreenAt(UINT x, UINT y) const
    {
        const auto pixels = d3d9test::ReadBackBuffer(Device());
        return pixels.size() == kSize * kSize ? pixels[y * kSize + x] : 0xDEADBEEFu;
    }

    // Declared first and so destroyed last: the program, declaration and surface below are
    // released while the device still exists.
    std::unique_ptr<d3d9test::TestDevice> device_;
    Ref<ID3D9ShaderProgram> program_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DSurface9> second_;
};

TEST_F(MultipleTargetsGL, OneDrawWritesBothTargets)
{
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, second_.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_EQ(D3D_OK, DrawLeftHalf());

    EXPECT_TRUE(ColourNear(ScreenAt(10, 32), kRed, 2, true));
    EXPECT_TRUE(ColourNear(ScreenAt(50, 32), kBlack, 2, true));
    // Alpha 0.5 is 127.5 of 255, so it may be stored as 0x7F or 0x80, which the tolerance of 2
    // allows. Blending is off, so the alpha is stored as it is and the blue stays at full
    // strength.
    EXPECT_TRUE(ColourNear(SecondAt(10, 32), 0x800000FFu, 2, true));
    EXPECT_TRUE(ColourNear(SecondAt(50, 32), kBlack, 2, true));
}

TEST_F(MultipleTargetsGL, EachTargetKeepsItsOwnWriteMask)
{
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, second_.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0));
    // Target 0 writes everything; target 1 keeps its alpha and its blue.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE1,
                                               D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN));
    ASSERT_EQ(D3D_OK, DrawLeftHalf());
    EXPECT_TRUE(ColourNear(ScreenAt(10, 32), kRed, 2, true));
    // Over grey 0xFF808080 the draw replaces red and green with 0, while alpha FF and blue 80
    // survive from the clear, giving 0xFF000080.
    EXPECT_TRUE(ColourNear(SecondAt(10, 32), 0xFF000080u, 2, true));

    // Now the other way round: target 0 writes nothing, target 1 everything.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0));
    // Render states persist, so target 1 still has the red and green mask from above. 0xF turns
    // all four channels back on.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE1, 0xF));
    ASSERT_EQ(D3D_OK, DrawLeftHalf());
    EXPECT_TRUE(ColourNear(ScreenAt(10, 32), kGrey, 2, true));
    EXPECT_TRUE(ColourNear(SecondAt(10, 32), 0x800000FFu, 2, true));
}

TEST_F(MultipleTargetsGL, AnUnboundTargetIsNoLongerDrawnInto)
{
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, second_.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0));
    // The shader still writes its second output in the next draw, but no surface is attached to
    // receive it.
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(1, nullptr));
    ASSERT_EQ(D3D_OK, DrawLeftHalf());
    EXPECT_TRUE(ColourNear(ScreenAt(10, 32), kRed, 2, true));
    // Green is left from the clear. Had the draw still reached this surface, it would read
    // 0x800000FF.
    EXPECT_TRUE(ColourNear(SecondAt(10, 32), kGreen, 2, true));
}

} // namespace
