// A colour clear of several rectangles, which the OpenGL device fills in one draw of their quads, must
// write exactly its rectangles, every channel, whatever the render states say; and the next draw must
// still draw with its own states. Into an image of odd size, and into the back buffer as an image
// and in the window (rows bottom first, after a present).

#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
using d3d9test::Ref;

constexpr D3DCOLOR kBefore = d3d9test::kRed;
// Every channel differs from the grey drawn afterwards, alpha too, so that a channel left unwritten
// or blended shows.
constexpr D3DCOLOR kCleared = 0x8040C0E0u;
constexpr D3DCOLOR kGrey = d3d9test::kGrey;
constexpr UINT kImageWidth = 48;
constexpr UINT kImageHeight = 40;

enum class ClearedTarget
{
    BackBufferImage,
    BackBufferInWindow,
    OddSizedImage
};

// Rectangles of every shape, in the corners and at the edges of a 48 x 40 image.
const std::vector<D3DRECT> kRects = {{1, 2, 9, 5},   {20, 3, 21, 30},  {40, 33, 48, 40},
                                     {0, 39, 5, 40}, {30, 10, 31, 11}, {2, 20, 12, 24}};
// A grey quad drawn after the clear over part of the last rectangle: pixels 2 to 11, rows 20 to 23.
constexpr D3DRECT kDrawnAfter = {2, 20, 12, 24};
// Where the quad's wire frame may fall: its edges' lines reach a pixel beyond its pixels.
constexpr D3DRECT kAroundDrawnAfter = {1, 19, 13, 25};

struct TStateCase
{
    const char* name;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    // What the grey quad leaves over the cleared colour with these states; 0 where the pixels about
    // the quad are not looked at (wire frames).
    D3DCOLOR drawnAfter;
};

class GLRectClear : public d3d9test::GLDeviceTest, public ::testing::WithParamInterface<ClearedTarget>
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        declaration_ = d3d9test::ScreenDeclaration(Device());
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer_.Out()));
        if (GetParam() == ClearedTarget::BackBufferInWindow)
        {
            ASSERT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
        }
        if (GetParam() != ClearedTarget::OddSizedImage)
        {
            width_ = height_ = kSize;
            return;
        }
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(kImageWidth, kImageHeight, 1, D3DUSAGE_RENDERTARGET,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, image_.Out(), nullptr));
        ASSERT_EQ(D3D_OK, image_->GetSurfaceLevel(0, imageLevel_.Out()));
        ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, imageLevel_.Get()));
        width_ = kImageWidth;
        height_ = kImageHeight;
    }

    // The whole target to kBefore, the render states reset to their defaults.
    void StartOver(const TStateCase& stateCase)
    {
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                          kBefore, 1.0f, 0));
        for (const auto& [state, value] : stateCase.states)
        {
            DWORD defaultValue = 0;
            ASSERT_EQ(D3D_OK, Device()->GetRenderState(state, &defaultValue));
            defaults_.emplace_back(state, defaultValue);
            ASSERT_EQ(D3D_OK, Device()->SetRenderState(state, value));
        }
    }

    void RestoreDefaults()
    {
        for (const auto& [state, value] : defaults_)
            ASSERT_EQ(D3D_OK, Device()->SetRenderState(state, value));
        defaults_.clear();
    }

    std::vector<D3DCOLOR> Picture() const
    {
        if (GetParam() == ClearedTarget::OddSizedImage)
            return d3d9test::ReadPixels(Device(), imageLevel_.Get());
        return d3d9test::ReadBackBuffer(Device());
    }

    static bool Holds(const D3DRECT& r, UINT x, UINT y)
    {
        const auto px = static_cast<LONG>(x);
        const auto py = static_cast<LONG>(y);
        return px >= r.x1 && px < r.x2 && py >= r.y1 && py < r.y2;
    }

    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DSurface9> backBuffer_;
    Ref<IDirect3DTexture9> image_;
    Ref<IDirect3DSurface9> imageLevel_;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> defaults_;
    UINT width_ = 0;
    UINT height_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Targets, GLRectClear,
                         ::testing::Values(ClearedTarget::BackBufferImage, ClearedTarget::BackBufferInWindow,
                                           ClearedTarget::OddSizedImage),
                         [](const ::testing::TestParamInfo<ClearedTarget>& target)
                         {
                             switch (target.param)
                             {
                             case ClearedTarget::BackBufferImage:
                                 return "BackBufferImage";
                             case ClearedTarget::BackBufferInWindow:
                                 return "BackBufferInWindow";
                             case ClearedTarget::OddSizedImage:
                                 break;
                             }
                             return "OddSizedImage";
                         });

TEST_P(GLRectClear, WritesExactlyItsRectanglesWhateverTheStatesAndLeavesThemToTheNextDraw)
{
    const TStateCase cases[] = {
        {"default states", {}, kGrey},
        {"additive blend",
         {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}},
         0xFFC0FFFFu},
        {"red writes only", {{D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED}}, 0x8080C0E0u},
        {"depth and stencil tests fail",
         {{D3DRS_ZENABLE, D3DZB_TRUE},
          {D3DRS_ZFUNC, D3DCMP_NEVER},
          {D3DRS_STENCILENABLE, TRUE},
          {D3DRS_STENCILFUNC, D3DCMP_NEVER}},
         kCleared},
        {"alpha test fails", {{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHAFUNC, D3DCMP_NEVER}}, kCleared},
        {"clockwise faces culled", {{D3DRS_CULLMODE, D3DCULL_CW}}, kCleared},
        {"wire frames", {{D3DRS_FILLMODE, D3DFILL_WIREFRAME}}, 0},
    };
    for (const TStateCase& stateCase : cases)
    {
        SCOPED_TRACE(stateCase.name);
        StartOver(stateCase);
        ASSERT_EQ(D3D_OK, Device()->Clear(static_cast<DWORD>(kRects.size()), kRects.data(), D3DCLEAR_TARGET,
                                          kCleared, 1.0f, 0));
        ASSERT_EQ(D3D_OK,
                  d3d9test::DrawScreenQuad(Device(), kDrawnAfter.x1 - 0.5f, kDrawnAfter.y1 - 0.5f,
                                           kDrawnAfter.x2 - 0.5f, kDrawnAfter.y2 - 0.5f, 0.5f, kGrey));
        RestoreDefaults();
        const std::vector<D3DCOLOR> pixels = Picture();
        ASSERT_EQ(static_cast<std::size_t>(width_) * height_, pixels.size());
        std::size_t nWrong = 0;
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x)
            {
                const bool bDrawnAfter = Holds(kDrawnAfter, x, y);
                if (stateCase.drawnAfter == 0 && Holds(kAroundDrawnAfter, x, y))
                    continue;
                D3DCOLOR expected = kBefore;
                if (bDrawnAfter)
                    expected = stateCase.drawnAfter;
                else if (std::any_of(kRects.begin(), kRects.end(),
                                     [&](const D3DRECT& r) { return Holds(r, x, y); }))
                    expected = kCleared;
                const D3DCOLOR actual = pixels[static_cast<std::size_t>(y) * width_ + x];
                if (actual != expected && nWrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel " << x << ", " << y << ": " << std::hex << actual
                                  << " for " << expected;
            }
        EXPECT_EQ(0u, nWrong);
    }
}

// Hundreds of rectangles take several draws: a checkerboard of single pixels, each written once.
TEST_P(GLRectClear, CheckerboardOfSinglePixelsCoversEveryOtherPixel)
{
    std::vector<D3DRECT> squares;
    for (LONG y = 0; y < static_cast<LONG>(height_); ++y)
        for (LONG x = (y & 1); x < static_cast<LONG>(width_); x += 2)
            squares.push_back(D3DRECT{x, y, x + 1, y + 1});
    ASSERT_GT(squares.size(), 512u);
    StartOver(TStateCase{"default states", {}, kGrey});
    ASSERT_EQ(D3D_OK, Device()->Clear(static_cast<DWORD>(squares.size()), squares.data(), D3DCLEAR_TARGET,
                                      kCleared, 1.0f, 0));
    const std::vector<D3DCOLOR> pixels = Picture();
    ASSERT_EQ(static_cast<std::size_t>(width_) * height_, pixels.size());
    std::size_t nWrong = 0;
    for (UINT y = 0; y < height_; ++y)
        for (UINT x = 0; x < width_; ++x)
            nWrong +=
                pixels[static_cast<std::size_t>(y) * width_ + x] != (((x + y) & 1) == 0 ? kCleared : kBefore);
    EXPECT_EQ(0u, nWrong);
}

} // namespace
