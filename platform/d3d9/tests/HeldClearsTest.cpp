// The OpenGL backend holds a clear back until its target is next drawn into. Whatever reads, copies,
// writes or draws through the cleared images in between must see them cleared, in the order the
// clears and the other work were asked for.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

using d3d9test::kBlue;
using d3d9test::kGreen;
using d3d9test::kGrey;
using d3d9test::kRed;
using d3d9test::kWhite;
constexpr float kHalf = 32.0f;

class HeldClears : public d3d9test::GLDeviceTest
{
public:
    using GLDeviceTest::Device;

    void SetUp() override
    {
        GLDeviceTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        declaration_ = d3d9test::ScreenDeclaration(Device());
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer_.Out()));
        ASSERT_EQ(D3D_OK, Device()->GetDepthStencilSurface(depth_.Out()));
    }

    Ref<IDirect3DTexture9> MakeTarget()
    {
        Ref<IDirect3DTexture9> texture;
        EXPECT_EQ(D3D_OK, Device()->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_DEFAULT, texture.Out(), nullptr));
        return texture;
    }

    Ref<IDirect3DTexture9> FilledTarget(D3DCOLOR colour)
    {
        Ref<IDirect3DTexture9> texture = MakeTarget();
        EXPECT_EQ(D3D_OK, Device()->ColorFill(Level0(texture.Get()).Get(), nullptr, colour));
        return texture;
    }

    static Ref<IDirect3DSurface9> Level0(IDirect3DTexture9* texture)
    {
        Ref<IDirect3DSurface9> level;
        EXPECT_EQ(D3D_OK, texture->GetSurfaceLevel(0, level.Out()));
        return level;
    }

    D3DCOLOR Pixel(IDirect3DSurface9* surface, UINT x, UINT y) const
    {
        const auto pixels = d3d9test::ReadPixels(Device(), surface);
        return pixels.size() == kSize * kSize ? pixels[y * kSize + x] : 0xDEADBEEFu;
    }

    void Target(IDirect3DSurface9* colour, IDirect3DSurface9* depth)
    {
        ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, colour));
        ASSERT_EQ(D3D_OK, Device()->SetDepthStencilSurface(depth));
    }

    // The whole of `target` cleared to red (after a fill of green that the clear must follow).
    void ClearRed(IDirect3DSurface9* target)
    {
        ASSERT_EQ(D3D_OK, Device()->ColorFill(target, nullptr, kGreen));
        Target(target, depth_.Get());
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0));
        Target(backBuffer_.Get(), depth_.Get());
    }

    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DSurface9> backBuffer_;
    Ref<IDirect3DSurface9> depth_;
};

// One way of reaching a cleared target, and the picture it leaves, with what that shows at the left
// and the right half.
struct ReadPath
{
    std::string name;
    std::function<std::vector<D3DCOLOR>(HeldClears&, IDirect3DTexture9* cleared)> read;
    D3DCOLOR left, right;
};

TEST_F(HeldClears, EveryPathSeesTheClearedPixelsInOrder)
{
    const ReadPath paths[] = {
        {"read back",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         { return d3d9test::ReadPixels(t.Device(), Level0(cleared).Get()); },
         kRed, kRed},
        {"copied from",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         {
             Ref<IDirect3DTexture9> copy = t.FilledTarget(kBlue);
             Ref<IDirect3DSurface9> to = Level0(copy.Get());
             EXPECT_EQ(D3D_OK, t.Device()->StretchRect(Level0(cleared).Get(), nullptr, to.Get(), nullptr,
                                                       D3DTEXF_NONE));
             return d3d9test::ReadPixels(t.Device(), to.Get());
         },
         kRed, kRed},
        {"copied into",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         {
             Ref<IDirect3DTexture9> blue = t.FilledTarget(kBlue);
             Ref<IDirect3DSurface9> from = Level0(blue.Get());
             const RECT half{0, 0, 32, 64};
             EXPECT_EQ(D3D_OK, t.Device()->StretchRect(from.Get(), &half, Level0(cleared).Get(), &half,
                                                       D3DTEXF_NONE));
             return d3d9test::ReadPixels(t.Device(), Level0(cleared).Get());
         },
         kBlue, kRed},
        {"uploaded into",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         {
             Ref<IDirect3DSurface9> memory;
             EXPECT_EQ(D3D_OK, t.Device()->CreateOffscreenPlainSurface(
                                   32, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, memory.Out(), nullptr));
             D3DLOCKED_RECT locked{};
             if (memory && memory->LockRect(&locked, nullptr, 0) == D3D_OK)
             {
                 for (UINT y = 0; y < 64; ++y)
                 {
                     auto* row =
                         reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                     std::fill(row, row + 32, kBlue);
                 }
                 EXPECT_EQ(D3D_OK, memory->UnlockRect());
             }
             EXPECT_EQ(D3D_OK,
                       t.Device()->UpdateSurface(memory.Get(), nullptr, Level0(cleared).Get(), nullptr));
             return d3d9test::ReadPixels(t.Device(), Level0(cleared).Get());
         },
         kBlue, kRed},
        {"sampled",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         {
             EXPECT_EQ(D3D_OK, t.Device()->SetTexture(0, cleared));
             EXPECT_EQ(D3D_OK,
                       d3d9test::DrawScreenQuad(t.Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kWhite));
             EXPECT_EQ(D3D_OK, t.Device()->SetTexture(0, nullptr));
             return d3d9test::ReadBackBuffer(t.Device());
         },
         kRed, kRed},
        {"drawn into without depth",
         [](HeldClears& t, IDirect3DTexture9* cleared)
         {
             // The same colour image in another framebuffer: the clear must land before the draw.
             t.Target(Level0(cleared).Get(), nullptr);
             EXPECT_EQ(D3D_OK,
                       d3d9test::DrawScreenQuad(t.Device(), -0.5f, -0.5f, kHalf - 0.5f, 63.5f, 0.5f, kBlue));
             t.Target(t.backBuffer_.Get(), t.depth_.Get());
             return d3d9test::ReadPixels(t.Device(), Level0(cleared).Get());
         },
         kBlue, kRed},
    };
    for (const ReadPath& path : paths)
    {
        SCOPED_TRACE(path.name);
        Ref<IDirect3DTexture9> texture = MakeTarget();
        ClearRed(Level0(texture.Get()).Get());
        const std::vector<D3DCOLOR> pixels = path.read(*this, texture.Get());
        ASSERT_EQ(kSize * kSize, pixels.size());
        EXPECT_TRUE(ColourNear(pixels[40 * kSize + 8], path.left, 0)) << std::hex << pixels[40 * kSize + 8];
        EXPECT_TRUE(ColourNear(pixels[40 * kSize + 56], path.right, 0))
            << std::hex << pixels[40 * kSize + 56];
    }
}

// Two partial clears of one image through different framebuffers keep their order.
TEST_F(HeldClears, PartialClearsThroughTwoFramebuffersKeepTheirOrder)
{
    Ref<IDirect3DTexture9> texture = MakeTarget();
    Ref<IDirect3DSurface9> image = Level0(texture.Get());
    ClearRed(image.Get());
    Target(image.Get(), nullptr);
    const D3DRECT leftHalf{0, 0, 32, 64};
    ASSERT_EQ(D3D_OK, Device()->Clear(1, &leftHalf, D3DCLEAR_TARGET, kBlue, 1.0f, 0));
    Target(image.Get(), depth_.Get());
    const D3DRECT topHalf{0, 0, 64, 32};
    ASSERT_EQ(D3D_OK, Device()->Clear(1, &topHalf, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWhite, 1.0f, 0));
    Target(backBuffer_.Get(), depth_.Get());
    const auto pixels = d3d9test::ReadPixels(Device(), image.Get());
    ASSERT_EQ(kSize * kSize, pixels.size());
    EXPECT_TRUE(ColourNear(pixels[8 * kSize + 8], kWhite, 0)) << "the later clear wins";
    EXPECT_TRUE(ColourNear(pixels[8 * kSize + 56], kWhite, 0));
    EXPECT_TRUE(ColourNear(pixels[56 * kSize + 8], kBlue, 0));
    EXPECT_TRUE(ColourNear(pixels[56 * kSize + 56], kRed, 0));
}

// A depth clear held for one framebuffer, then drawn against through another that shares the depth
// surface: the draw tests against the last clear's depth.
TEST_F(HeldClears, ADrawThroughAnotherFramebufferTestsAgainstTheHeldDepth)
{
    Ref<IDirect3DTexture9> texture = MakeTarget();
    Ref<IDirect3DSurface9> image = Level0(texture.Get());
    ASSERT_EQ(D3D_OK, Device()->ColorFill(image.Get(), nullptr, kGrey));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    Target(image.Get(), depth_.Get());
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kBlue));
    EXPECT_TRUE(ColourNear(Pixel(image.Get(), 32, 32), kBlue, 0)) << "0.5 is nearer than 1";
}

// A held clear of a colour image and a depth surface still reaches the depth surface when the colour
// image goes before anything is drawn.
TEST_F(HeldClears, ReleasingOneClearedImageKeepsTheClearOfTheOther)
{
    Target(backBuffer_.Get(), depth_.Get());
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey, 0.0f, 0));
    ReadBack();
    {
        Ref<IDirect3DTexture9> texture = MakeTarget();
        Ref<IDirect3DSurface9> image = Level0(texture.Get());
        Target(image.Get(), depth_.Get());
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0));
        Target(backBuffer_.Get(), depth_.Get());
    }
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kBlue));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(32, 32), kBlue, 0)) << "the depth was cleared to 1 with the released image";
}

// A frame as the game draws one: the back buffer's depth cleared first, other targets drawn, then the
// back buffer drawn with depth test and blending over what the frame's clears left.
TEST_F(HeldClears, AFrameDrawsAsIfEveryClearWentFirst)
{
    Ref<IDirect3DTexture9> texture = MakeTarget();
    Ref<IDirect3DSurface9> image = Level0(texture.Get());
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey, 1.0f, 0));
    Target(image.Get(), nullptr);
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, kHalf - 0.5f, 63.5f, 0.5f, kGreen));
    Target(backBuffer_.Get(), depth_.Get());
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture.Get()));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE));
    // Added to the grey clear, in front of the cleared depth.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kWhite));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, nullptr));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(8, 32), 0xFF80FF80u, 1)) << std::hex << At(8, 32);
    EXPECT_TRUE(ColourNear(At(56, 32), 0xFF8080FFu, 1)) << std::hex << At(56, 32);
}

// The driver gets a frame's clears in the batches of the draws that follow them: a target cleared at
// the start and drawn into last costs no batch of its own. Copies are batches of their own, and a
// read-back ends the batch it reads.
TEST_F(HeldClears, ClearsJoinTheBatchOfTheNextDrawIntoTheirTarget)
{
    Ref<IDirect3DTexture9> texture = MakeTarget();
    Ref<IDirect3DSurface9> image = Level0(texture.Get());
    const auto batchesOf = [&](const std::function<void()>& frame)
    {
        const std::uint64_t before = D3D9TestWorkBatches(Device());
        frame();
        return D3D9TestWorkBatches(Device()) - before;
    };
    const auto quad = [&] { EXPECT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 0, 0, 8, 8, 0.5f, kBlue)); };
    EXPECT_EQ(2u, batchesOf(
                      [&]
                      {
                          EXPECT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
                          Target(image.Get(), nullptr);
                          EXPECT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0));
                          quad();
                          Target(backBuffer_.Get(), depth_.Get());
                          quad();
                      }))
        << "the image's batch, then the back buffer's with its depth clear";
    // The back buffer's batch is still open: the first draw of each of these goes on with it.
    EXPECT_EQ(2u, batchesOf(
                      [&]
                      {
                          quad();
                          EXPECT_EQ(D3D_OK, Device()->StretchRect(backBuffer_.Get(), nullptr, image.Get(),
                                                                  nullptr, D3DTEXF_NONE));
                          quad();
                      }))
        << "a copy between two draws into one target";
    EXPECT_EQ(1u, batchesOf(
                      [&]
                      {
                          quad();
                          ReadBack();
                          quad();
                      }))
        << "a read-back between two draws into one target";
}

// After a present the back buffer's picture lives in the window, where draws without depth go.
class HeldWindowClears : public HeldClears
{
public:
    void SetUp() override
    {
        HeldClears::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
    }

    std::uint64_t BatchesOf(const std::function<void()>& work)
    {
        const std::uint64_t before = D3D9TestWorkBatches(Device());
        work();
        return D3D9TestWorkBatches(Device()) - before;
    }

    void ClearBackBuffer(const D3DRECT* rect, D3DCOLOR colour)
    {
        ASSERT_EQ(D3D_OK, Device()->Clear(rect ? 1 : 0, rect, D3DCLEAR_TARGET, colour, 1.0f, 0));
    }
};

// A frame drawn in the window: its clear goes with its first draw, the present is the swap alone, and
// the depth cleared whole and drawn against in no frame keeps its clear held from frame to frame.
TEST_F(HeldWindowClears, AFrameInTheWindowIsItsDrawsBatchAndTheSwap)
{
    // A depth of 0 drawn against, so that the frames' clears must reach it.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 0, 0, 8, 8, 0.5f, kBlue));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(2u, BatchesOf(
                          [&]
                          {
                              ASSERT_EQ(D3D_OK,
                                        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey,
                                                        0.75f, 0));
                              EXPECT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 0, 0, 8, 8, 0.5f, kBlue));
                              EXPECT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
                          }))
            << "frame " << frame;
    }
    // The depth clear kept over the presents still holds for a draw that tests against it.
    ClearBackBuffer(nullptr, kGrey);
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kRed));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(32, 32), kGrey, 0)) << std::hex << At(32, 32) << ": 0.5 is not beyond 0.75";
}

// Clears held for the window, before and after a draw there, reach the image in their order and at
// their rows when the image is next needed; a whole clear leaves nothing of the window's to copy.
TEST_F(HeldWindowClears, TheImageTakesTheWindowsPictureWithItsHeldClearsInOrder)
{
    EXPECT_EQ(1u, BatchesOf(
                      [&]
                      {
                          ClearBackBuffer(nullptr, kGrey);
                          ReadBack();
                      }))
        << "the whole clear done in the image, without a copy from the window";
    EXPECT_TRUE(ColourNear(At(1, 1), kGrey, 0));
    EXPECT_TRUE(ColourNear(At(62, 62), kGrey, 0));

    // The last clear reaches the image still held, or done in the window by a draw there that follows.
    for (const bool drawAfter : {false, true})
    {
        SCOPED_TRACE(drawAfter ? "done in the window" : "held until read");
        ASSERT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
        ClearBackBuffer(nullptr, kGrey);
        ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, kHalf - 0.5f, 63.5f, 0.5f, kBlue));
        const D3DRECT bottomRight{32, 48, 64, 64};
        ClearBackBuffer(&bottomRight, kRed);
        if (drawAfter)
        {
            ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 3.5f, 3.5f, 0.5f, kWhite));
        }
        ReadBack();
        EXPECT_TRUE(ColourNear(At(1, 1), drawAfter ? kWhite : kBlue, 0)) << std::hex << At(1, 1);
        EXPECT_TRUE(ColourNear(At(8, 8), kBlue, 0)) << std::hex << At(8, 8);
        EXPECT_TRUE(ColourNear(At(8, 56), kBlue, 0)) << std::hex << At(8, 56);
        EXPECT_TRUE(ColourNear(At(56, 8), kGrey, 0)) << std::hex << At(56, 8);
        EXPECT_TRUE(ColourNear(At(56, 40), kGrey, 0)) << std::hex << At(56, 40);
        EXPECT_TRUE(ColourNear(At(56, 56), kRed, 0)) << std::hex << At(56, 56);
    }
}

} // namespace
