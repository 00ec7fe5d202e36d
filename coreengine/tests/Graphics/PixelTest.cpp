// Pictures drawn through the engine's device on OpenGL (llvmpipe) and read back.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using graphics_test::ColourNear;
using graphics_test::ReadSurfacePixels;
using graphics_test::ScreenTest;
using graphics_test::TextureTarget;

// A pre-transformed vertex with a diffuse colour.
struct ColouredVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class PixelTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        m_Backend = D3D9Backend::OpenGL;
        ScreenTest::SetUp();
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            D3DDECL_END()};
        ASSERT_EQ(1, Wrapper()->CreateVertexDeclaration(elements, &m_pColoured));
    }
    void TearDown() override
    {
        if (m_pColoured)
            m_pColoured->Release();
        ScreenTest::TearDown();
    }

    CWGraphicsDevice* Wrapper() const { return m_Device->GetDeviceWrapper(); }

    void DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2, D3DCOLOR colour)
    {
        const ColouredVertex vertices[] = {
            {x0, y0, 0.5f, 1.0f, colour}, {x1, y1, 0.5f, 1.0f, colour}, {x2, y2, 0.5f, 1.0f, colour}};
        Wrapper()->SetVertexDeclaration(m_pColoured);
        ASSERT_EQ(1, Wrapper()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(ColouredVertex)));
    }

    CWGraphicsVertexDeclaration* m_pColoured = nullptr;
};

TEST_F(PixelTest, AClearAndATriangleReachTheBackBuffer)
{
    const UINT width = m_Device->GetBackBufferDesc().Width;
    const UINT height = m_Device->GetBackBufferDesc().Height;
    ASSERT_EQ(1, Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0));
    ASSERT_EQ(1, Wrapper()->BeginScene());
    // The top-left half of a 100 x 100 square.
    DrawTriangle(0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0xFFFF8000u);
    ASSERT_EQ(1, Wrapper()->EndScene());

    const std::vector<D3DCOLOR> pixels =
        ReadSurfacePixels(Wrapper()->GetD3DDevice(), static_cast<IDirect3DSurface9*>(static_cast<IUnknown*>(
                                                         m_Device->GetBackBufferSurface()->GetD3DPtr())));
    ASSERT_EQ(static_cast<std::size_t>(width) * height, pixels.size());
    const auto at = [&](UINT x, UINT y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_TRUE(ColourNear(at(10, 10), 0xFFFF8000u, 1));
    EXPECT_TRUE(ColourNear(at(90, 90), 0xFF203040u, 1));
    EXPECT_TRUE(ColourNear(at(width - 1, height - 1), 0xFF203040u, 1));
    EXPECT_EQ(S_OK, m_Device->GetContext()->Present());
}

TEST_F(PixelTest, ARenderTargetIsDrawnAndReadBack)
{
    TextureTarget target(*m_Device, 64, 64);
    target.Begin(0);
    ASSERT_EQ(1, Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0));
    Wrapper()->BeginScene();
    DrawTriangle(0.0f, 0.0f, 32.0f, 0.0f, 0.0f, 64.0f, 0xFFFF0000u);
    Wrapper()->EndScene();
    target.End();

    const std::vector<D3DCOLOR> pixels = target.ReadPixels();
    ASSERT_EQ(64u * 64u, pixels.size());
    EXPECT_TRUE(ColourNear(pixels[2 * 64 + 2], 0xFFFF0000u, 1));
    EXPECT_TRUE(ColourNear(pixels[60 * 64 + 60], 0xFF00FF00u, 1));
    EXPECT_TRUE(ColourNear(pixels[2 * 64 + 40], 0xFF00FF00u, 1));
}

// A letterboxed frame is set as the viewport before a picture is copied into part of it: the copy
// lands on the rectangle's own pixels, not on the rectangle scaled into the frame.
TEST_F(PixelTest, AScreenRectangleIsDrawnOnItsOwnPixelsWhateverTheViewport)
{
    TextureTarget source(*m_Device, 8, 8);
    source.WritePixels(std::vector<D3DCOLOR>(64, 0xFFFFFFFFu));
    TextureTarget destination(*m_Device, 64, 64);
    destination.Begin(0);
    Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DVIEWPORT9 frame{0, 16, 64, 32, 0.0f, 1.0f};
    ASSERT_EQ(1, Wrapper()->SetViewport(&frame));
    Wrapper()->BeginScene();
    const TScreenRect rect{8.0f, 20.0f, 24.0f, 40.0f};
    DrawTexturePassThrough(source.GetColorTexture(), 0, &rect, 0xFFFFFFFFu, 0, 0);
    Wrapper()->EndScene();
    destination.End();

    const std::vector<D3DCOLOR> pixels = destination.ReadPixels();
    ASSERT_EQ(64u * 64u, pixels.size());
    int left = 64, right = -1, top = 64, bottom = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (ColourNear(pixels[static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)],
                           0xFFFFFFFFu, 8))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(8, left);
    EXPECT_EQ(23, right);
    EXPECT_EQ(20, top);
    EXPECT_EQ(39, bottom);
}

TEST_F(PixelTest, PassThroughColorCopiesATextureTexelForPixelTimesTheColour)
{
    std::vector<D3DCOLOR> pattern(64 * 64);
    for (UINT y = 0; y < 64; ++y)
    {
        for (UINT x = 0; x < 64; ++x)
            pattern[y * 64 + x] = 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | (((x + y) & 1) ? 0xFCu : 0u);
    }
    TextureTarget source(*m_Device, 64, 64);
    source.WritePixels(pattern);
    TextureTarget destination(*m_Device, 64, 64);
    destination.Begin(0);
    Wrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    Wrapper()->BeginScene();
    DrawTexturePassThrough(source.GetColorTexture(), 0, nullptr, 0xFF808080u, 0, 0);
    Wrapper()->EndScene();
    destination.End();

    const std::vector<D3DCOLOR> pixels = destination.ReadPixels();
    ASSERT_EQ(pattern.size(), pixels.size());
    int wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        const D3DCOLOR p = pattern[i];
        const auto half = [p](int shift)
        { return static_cast<D3DCOLOR>((((p >> shift) & 0xFFu) * 128u + 127u) / 255u) << shift; };
        const D3DCOLOR expected = 0xFF000000u | half(16) | half(8) | half(0);
        if (!ColourNear(pixels[i], expected, 2))
            ++wrong;
    }
    EXPECT_EQ(0, wrong) << "pixels off, e.g. (1, 0): " << std::hex << pixels[1];
}

// The blur of one white pixel against the same separable Gaussian computed here.
TEST_F(PixelTest, TheBlurOfOneWhitePixelIsTheGaussianKernel)
{
    constexpr UINT kSize = 64;
    std::vector<D3DCOLOR> image(kSize * kSize, 0xFF000000u);
    image[30 * kSize + 20] = 0xFFFFFFFFu;
    TextureTarget target(*m_Device, kSize, kSize);
    TextureTarget temporary(*m_Device, kSize, kSize);
    target.WritePixels(image);
    Wrapper()->BeginScene();
    BlurTarget(GetBlurEffect(), &target, &temporary, 1.0f, 0, 3.0f, 1.0f, 1);
    Wrapper()->EndScene();
    const std::vector<D3DCOLOR> blurred = target.ReadPixels();
    ASSERT_EQ(image.size(), blurred.size());

    D3DXVECTOR4 table[kBlurSampleCount] = {};
    ComputeBlurWeights(kSize, kSize, 1.0f, 0.0f, table, 3.0f, 1.0f, 15);
    const auto weight = [&](int offset)
    {
        const int k = std::abs(offset);
        return k > 7 ? 0.0f : table[k].z;
    };
    int worst = 0;
    for (int y = 0; y < static_cast<int>(kSize); ++y)
    {
        for (int x = 0; x < static_cast<int>(kSize); ++x)
        {
            // The horizontal pass is stored in 8 bits before the vertical one reads it.
            const float across = std::round(255.0f * weight(x - 20));
            const float value = std::clamp(across * weight(y - 30), 0.0f, 255.0f);
            const int got = static_cast<int>(blurred[static_cast<std::size_t>(y) * kSize + x] & 0xFFu);
            worst = std::max(worst, std::abs(got - static_cast<int>(std::lround(value))));
        }
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(blurred[30 * kSize + 20] & 0xFFu, 0u);
    EXPECT_EQ(0xFFu, blurred[0] >> 24); // alpha stays whole
}

// The blur of a white column at spreads whose merged kernels take from 2 to 8 fetches a pass (each
// count has a technique of its own) against the kernel worked out here: every tap reads the two texels
// it falls between, weighted by its place between them. Along the column the picture stays whole, so a
// fetch lost in either pass shows at full strength.
TEST_F(PixelTest, TheBlurOfAWhiteColumnIsTheKernelAtEveryFetchCount)
{
    constexpr UINT kSize = 64;
    constexpr int kX = 20;
    struct TCase
    {
        float scale;
        int highQuality;
    };
    const TCase cases[] = {{1.0f, 1}, {0.75f, 1}, {0.6f, 1}, {0.5f, 1}, {0.3f, 1},
                           {0.2f, 1}, {0.1f, 1},  {1.0f, 0}, {0.5f, 0}};
    std::vector<D3DCOLOR> image(kSize * kSize, 0xFF000000u);
    for (UINT y = 0; y < kSize; ++y)
        image[y * kSize + kX] = 0xFFFFFFFFu;
    std::vector<int> counts;
    for (const TCase& c : cases)
    {
        const int taps = c.highQuality ? 15 : 7;
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        ComputeBlurWeights(kSize, kSize, c.scale, 0.0f, table, 3.0f, 1.0f, taps);
        D3DXVECTOR4 fetches[kBlurSampleCount] = {};
        counts.push_back(MergeBlurTaps(table, taps, kSize, kSize, fetches));
        // The kernel's response `distance` texels from the white column, each tap a linear filter's tent.
        const auto response = [&](int distance)
        {
            float sum = 0.0f;
            for (int k = 0; k < taps; ++k)
                sum += table[k].z * std::max(0.0f, 1.0f - std::fabs(static_cast<float>(distance) +
                                                                    table[k].x * static_cast<float>(kSize)));
            return sum;
        };
        TextureTarget target(*m_Device, kSize, kSize);
        TextureTarget temporary(*m_Device, kSize, kSize);
        target.WritePixels(image);
        Wrapper()->BeginScene();
        BlurTarget(GetBlurEffect(), &target, &temporary, c.scale, 0, 3.0f, 1.0f, c.highQuality);
        Wrapper()->EndScene();
        const std::vector<D3DCOLOR> blurred = target.ReadPixels();
        ASSERT_EQ(image.size(), blurred.size());
        int worst = 0;
        for (int y = 0; y < static_cast<int>(kSize); ++y)
            for (int x = 0; x < static_cast<int>(kSize); ++x)
            {
                const long expected = std::lround(std::clamp(255.0f * response(x - kX), 0.0f, 255.0f));
                const auto got = static_cast<long>(blurred[static_cast<std::size_t>(y) * kSize + x] & 0xFFu);
                worst = std::max(worst, static_cast<int>(std::labs(got - expected)));
            }
        EXPECT_LE(worst, 2) << "spread " << c.scale << ", " << counts.back() << " fetches a pass";
    }
    for (int count = 2; count <= 8; ++count)
        EXPECT_NE(std::find(counts.begin(), counts.end(), count), counts.end())
            << count << " fetches untried";
}

// The blur with the downsample folded into its first pass gives the picture the downsample followed by
// the blur gives (which stores the halved picture in 8 bits: 2/255 apart at most), with the long kernel
// and with the short one (whose folded fetches outnumber its taps); a spread too wide to fold cheaply
// takes the two steps themselves.
TEST_F(PixelTest, ABlurReadingASourceTwiceItsSizeGivesTheBlurOfTheDownsampledSource)
{
    constexpr UINT kSource = 64;
    constexpr UINT kHalf = kSource / 2;
    // Bright shapes away from the edges, where both ways read the same clamped black.
    std::vector<D3DCOLOR> image(kSource * kSource, 0xFF000000u);
    for (UINT y = 12; y < 52; ++y)
        for (UINT x = 12; x < 52; ++x)
        {
            const UINT v = (x * 37 + y * 11) % 7 == 0 ? 255u : ((x + 2 * y) % 9) * 20u;
            image[y * kSource + x] = 0xFF000000u | (v << 16) | ((255u - v) << 8) | (v / 2);
        }
    struct TCase
    {
        float scale;
        int highQuality;
        float faintEnds;
    };
    std::vector<bool> folds;
    // The last is the level's glow: its downsample's pass costs more than the fetches folding adds.
    for (const TCase c : {TCase{0.1f, 1, 0.0f}, TCase{0.15f, 0, 0.0f}, TCase{0.625f, 1, 0.0f},
                          TCase{0.625f, 0, 0.0f}, TCase{0.375f, 1, 0.015f}})
    {
        const int highQuality = c.highQuality;
        folds.push_back(FoldsDownsampleIntoBlur(kHalf, kHalf, c.scale, 3.0f, 1.0f, highQuality, c.faintEnds));
        TextureTarget source(*m_Device, kSource, kSource);
        source.WritePixels(image);
        TextureTarget twoSteps(*m_Device, kHalf, kHalf);
        TextureTarget folded(*m_Device, kHalf, kHalf);
        TextureTarget temporary(*m_Device, kHalf, kHalf);
        Wrapper()->BeginScene();
        DownsampleTarget4x4(GetBlurEffect(), &twoSteps, &source, 1);
        BlurTarget(GetBlurEffect(), &twoSteps, &temporary, c.scale, 0, 3.0f, 1.0f, highQuality, 1.0f,
                   c.faintEnds);
        DownsampleAndBlurTarget(GetBlurEffect(), &folded, &temporary, &source, c.scale, 0, 3.0f, 1.0f,
                                highQuality, c.faintEnds);
        Wrapper()->EndScene();
        const std::vector<D3DCOLOR> expected = twoSteps.ReadPixels();
        const std::vector<D3DCOLOR> got = folded.ReadPixels();
        ASSERT_EQ(expected.size(), got.size());
        int apart = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            if (!ColourNear(got[i], expected[i], 2))
                ++apart;
        }
        EXPECT_EQ(0, apart) << "spread " << c.scale << ", high quality " << highQuality
                            << ", e.g. (16, 16): " << std::hex << got[16 * kHalf + 16] << " against "
                            << expected[16 * kHalf + 16];
        EXPECT_NE(expected[16 * kHalf + 16], 0xFF000000u) << "the shapes reach the middle";
    }
    EXPECT_EQ(folds, (std::vector<bool>{true, true, false, false, true}))
        << "the narrow spreads fold, the wide ones not";
}

// A blur pass into a target half its source's size centres each pixel's taps on that pixel's place in
// the source (a texel corner there) and weights them as the kernel does: the same as sampling the
// source bilinearly at every tap, worked out here, along x and along y.
TEST_F(PixelTest, ABlurIntoAHalfSizeTargetSamplesTheSourceAtEachPixelsPlace)
{
    constexpr int kSource = 64;
    constexpr int kHalf = kSource / 2;
    constexpr float kRightAngle = 1.5707964f;
    // A white 3 x 3 block at an odd place, so that the halved pixels straddle its edges.
    std::vector<D3DCOLOR> image(kSource * kSource, 0xFF000000u);
    for (int y = 29; y < 32; ++y)
        for (int x = 21; x < 24; ++x)
            image[static_cast<std::size_t>(y * kSource + x)] = 0xFFFFFFFFu;
    const auto texel = [&](int x, int y)
    {
        x = std::clamp(x, 0, kSource - 1);
        y = std::clamp(y, 0, kSource - 1);
        return static_cast<float>(image[static_cast<std::size_t>(y * kSource + x)] & 0xFFu);
    };
    // Clamped bilinear filtering at texture coordinates (u, v).
    const auto bilinear = [&](float u, float v)
    {
        const float x = u * kSource - 0.5f;
        const float y = v * kSource - 0.5f;
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        return (texel(x0, y0) * (1.0f - fx) + texel(x0 + 1, y0) * fx) * (1.0f - fy) +
               (texel(x0, y0 + 1) * (1.0f - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
    };
    for (const float angle : {0.0f, kRightAngle})
    {
        TextureTarget source(*m_Device, kSource, kSource);
        TextureTarget destination(*m_Device, kHalf, kHalf);
        source.WritePixels(image);
        Wrapper()->BeginScene();
        BlurTargetInto(GetBlurEffect(), &destination, &source, 2.0f, angle, 3.0f, 1.45f);
        Wrapper()->EndScene();
        const std::vector<D3DCOLOR> blurred = destination.ReadPixels();
        ASSERT_EQ(static_cast<std::size_t>(kHalf * kHalf), blurred.size());
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        ComputeBlurWeights(kSource, kSource, 2.0f, angle, table, 3.0f, 1.45f, 7);
        int worst = 0;
        int brightest = 0;
        for (int j = 0; j < kHalf; ++j)
        {
            for (int i = 0; i < kHalf; ++i)
            {
                const float u = static_cast<float>(2 * i + 1) / kSource;
                const float v = static_cast<float>(2 * j + 1) / kSource;
                float expected = 0.0f;
                for (const D3DXVECTOR4& tap : table)
                    expected += tap.z * bilinear(u + tap.x, v + tap.y);
                const int got = static_cast<int>(blurred[static_cast<std::size_t>(j * kHalf + i)] & 0xFFu);
                worst = std::max(worst, std::abs(got - static_cast<int>(std::lround(expected))));
                brightest = std::max(brightest, got);
            }
        }
        EXPECT_LE(worst, 1) << "angle " << angle;
        EXPECT_GT(brightest, 40) << "angle " << angle;
    }
}

} // namespace
