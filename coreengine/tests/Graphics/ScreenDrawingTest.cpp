/*
 * Checks screen drawing at three levels: the arithmetic of quads, blur kernels and text flags
 * without a device, the draws that reach the null device's log, and the state left behind. The
 * blur tests compute a tap table, merge it into fewer fetches and compare both by simulating
 * linear sampling on a line of texels. The device tests clear the log, make a call and read the
 * records, so a second call in the same test needs the log cleared again before its draws are
 * counted.
 */
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Effect_DX9.h"
#include "coreengine/Graphics/GraphicsEffectResource.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "coreengine/Graphics/Screen/ScreenTextures.h"
#include "coreengine/Graphics/TextFormatFlags.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "platform/d3d9/D3D9TestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{

using graphics_test::ScreenTest;
using graphics_test::TextureTarget;

TEST(ScreenQuad, AFullScreenQuadIsShiftedByHalfAPixel)
{
    TScreenQuadVertex corners[4];
    BuildScreenQuad({0.0f, 0.0f, 1280.0f, 720.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 1280.0f, 720.0f, corners);
    // The screen is 2 units wide in clip space, so half of one of its 1280 pixels is 1 / 1280. The
    // quad moves left and up by that much, which lines texel centres up with pixel centres in
    // Direct3D 9.
    EXPECT_FLOAT_EQ(-1.0f - 1.0f / 1280.0f, corners[0].x);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 720.0f, corners[0].y);
    EXPECT_FLOAT_EQ(1.0f - 1.0f / 1280.0f, corners[3].x);
    EXPECT_FLOAT_EQ(-1.0f + 1.0f / 720.0f, corners[3].y);
    // Top left, top right, bottom left, bottom right.
    EXPECT_EQ(corners[0].y, corners[1].y);
    EXPECT_EQ(corners[0].x, corners[2].x);
    EXPECT_EQ(1.0f, corners[3].u);
    EXPECT_EQ(1.0f, corners[3].v);
    EXPECT_EQ(1.0f, corners[2].z);
    EXPECT_EQ(1.0f, corners[2].w);
}

TEST(ScreenBlurWeights, SevenTapsAreSymmetricPeakedAndSumToOne)
{
    // An entry holds the offset in x and y and the weight in z. Entry 0 is the centre, the next
    // three go to one side and the last three mirror them.
    D3DXVECTOR4 table[kBlurSampleCount] = {};
    ComputeBlurWeights(256.0f, 128.0f, 1.0f, 0.0f, table, 3.0f, 1.0f, 7);
    float sum = 0.0f;
    for (int k = 0; k < 7; ++k)
    {
        sum += table[k].z;
        EXPECT_LE(table[k].z, table[0].z);
        EXPECT_EQ(0.0f, table[k].y);
    }
    EXPECT_NEAR(1.0f, sum, 1e-6f);
    for (int k = 1; k <= 3; ++k)
    {
        EXPECT_FLOAT_EQ(table[k].x, -table[k + 3].x);
        EXPECT_FLOAT_EQ(table[k].z, table[k + 3].z);
        // Seven taps are spread over the span of fifteen, so they stand 15 / 7 texels apart, here
        // divided by the width of 256.
        EXPECT_FLOAT_EQ(static_cast<float>(k) * 15.0f / 7.0f / 256.0f, table[k].x);
    }
    EXPECT_EQ(0.0f, table[7].z); // the rest of the table is left alone
}

TEST(ScreenBlurWeights, FifteenTapsStepOneTexelAlongTheAngle)
{
    D3DXVECTOR4 table[kBlurSampleCount] = {};
    ComputeBlurWeights(64.0f, 32.0f, 2.0f, 1.5707964f, table, 4.0f, 3.0f, 15);
    // The angle is a quarter turn, so the offsets run along y. The float angle is not exact, hence
    // the tolerance on x.
    EXPECT_NEAR(0.0f, table[7].x, 1e-6f);
    // Entry 7 is the farthest on its side: 7 steps of 2 texels over a height of 32 give 0.4375.
    // Entry 14 mirrors it.
    EXPECT_FLOAT_EQ(7.0f * 2.0f / 32.0f, table[7].y);
    EXPECT_FLOAT_EQ(-table[7].y, table[14].y);
    float sum = 0.0f;
    for (const D3DXVECTOR4& entry : table)
        sum += entry.z;
    EXPECT_NEAR(1.0f, sum, 1e-6f); // the multiplier cancels out
}

// What a linear, clamped fetch of a line of texels gives at texture coordinate u.
double LinearFetch(const std::vector<double>& line, double u)
{
    // Texel centres lie at half positions. With 64 texels, u = 30.5 / 64 gives t = 30 and reads
    // texel 30 alone, while u = 31 / 64 gives 30.5 and mixes texels 30 and 31 equally.
    const double t = u * static_cast<double>(line.size()) - 0.5;
    const double base = std::floor(t);
    const double f = t - base;
    // Clamped while still a double: a negative position turned into size_t first would become a
    // huge index.
    const auto at = [&](double i)
    { return line[static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(line.size() - 1)))]; };
    return (1.0 - f) * at(base) + f * at(base + 1.0);
}

// Merged fetches give every pixel the kernel's own sum, along x and along y, with one fetch for each two
// texels the kernel covers (never more than its taps). 0.375 is the scene glow's spread.
TEST(ScreenBlurWeights, MergedFetchesGiveTheKernelsSumWithFewerFetchesWhereTapsShareTexels)
{
    // At 0.375 the outermost of 15 taps lies 7 * 0.375 = 2.625 texels out, so the kernel touches
    // texels -3 to 3, and seven texels take four fetches. At 2.0 it touches 29, which would take
    // 15, no fewer than the taps.
    const struct
    {
        float scale;
        int taps;
        int mostFetches;
        float angle;
    } cases[] = {{0.1f, 15, 2, 0.0f},         {0.25f, 7, 3, 1.5707964f}, {0.375f, 15, 4, 0.0f},
                 {0.375f, 15, 4, 1.5707964f}, {0.5f, 15, 5, 0.0f},       {1.0f, 7, 7, 1.5707964f},
                 {2.0f, 15, 15, 0.0f},        {4.0f, 7, 7, 0.0f}};
    constexpr int kTexels = 64;
    std::vector<double> line(kTexels);
    // An uneven line with one spike at texel 30, so a weight or offset put in the wrong place
    // changes the sums.
    for (int i = 0; i < kTexels; ++i)
        line[static_cast<size_t>(i)] = static_cast<double>((i * 37) % 160) + (i == 30 ? 400.0 : 0.0);
    for (const auto& c : cases)
    {
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        D3DXVECTOR4 fetches[kBlurSampleCount] = {};
        ComputeBlurWeights(kTexels, kTexels, c.scale, c.angle, table, 3.0f, 1.0f, c.taps);
        const bool alongY = c.angle != 0.0f;
        const auto along = [alongY](const D3DXVECTOR4& entry)
        { return static_cast<double>(alongY ? entry.y : entry.x); };
        const int count = MergeBlurTaps(table, c.taps, kTexels, kTexels, fetches);
        EXPECT_LE(count, c.mostFetches) << "scale " << c.scale;
        EXPECT_GT(count, 0);
        for (int k = 0; k < count; ++k)
            EXPECT_GT(fetches[k].z, 0.0f);
        for (int pixel = 0; pixel < kTexels; ++pixel)
        {
            // Every pixel is checked, edges included, because both sums read the same clamped
            // line.
            const double centre = (pixel + 0.5) / kTexels;
            double kernel = 0.0;
            double merged = 0.0;
            for (int k = 0; k < c.taps; ++k)
                kernel += static_cast<double>(table[k].z) * LinearFetch(line, centre + along(table[k]));
            for (int k = 0; k < count; ++k)
                merged += static_cast<double>(fetches[k].z) * LinearFetch(line, centre + along(fetches[k]));
            EXPECT_NEAR(kernel, merged, 1e-3) << "scale " << c.scale << " pixel " << pixel;
        }
    }
}

// Fetches of a source twice as wide give every pixel of the half-size picture what the kernel gives
// over the 2 x 2 mean of that source, as a downsample would have stored it; a kernel too wide for the
// fetch table asks for the downsample (0). Pixels whose kernel reaches the edge are left out: there the
// clamped source and the clamped mean differ by design.
TEST(ScreenBlurWeights, FetchesOfTheSourceGiveTheKernelOverItsDownsampledPicture)
{
    // Folded in, each small texel costs one fetch, placed midway between its two source texels. At
    // 0.375 that is 7 fetches. At 4.2 the taps reach 29.4 texels out and touch 61 small texels,
    // too many for the table.
    const struct
    {
        float scale;
        int taps;
        bool merged;
    } cases[] = {{0.1f, 15, true}, {0.375f, 15, true}, {0.625f, 15, true},
                 {0.5f, 7, true},  {1.0f, 7, true},    {4.2f, 15, false}};
    constexpr int kSmall = 64;
    // Seven texels is the farthest a merged case reaches (seven taps at 1.0: 3 * 15 / 7, about
    // 6.4), so pixels 12 to 51 stay clear of the clamped ends.
    constexpr int kEdge = 12;
    std::vector<double> source(2 * kSmall);
    for (int i = 0; i < 2 * kSmall; ++i)
        source[static_cast<size_t>(i)] = static_cast<double>((i * 53) % 211) + (i == 61 ? 500.0 : 0.0);
    std::vector<double> small(kSmall);
    // The spike of 500 at source texel 61 adds 250 to small texel 30, the mean of texels 60 and
    // 61.
    for (int i = 0; i < kSmall; ++i)
        small[static_cast<size_t>(i)] =
            0.5 * (source[static_cast<size_t>(2 * i)] + source[static_cast<size_t>(2 * i + 1)]);
    for (const auto& c : cases)
    {
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        D3DXVECTOR4 fetches[kBlurSampleCount] = {};
        ComputeBlurWeights(kSmall, kSmall, c.scale, 0.0f, table, 3.0f, 1.0f, c.taps);
        const int count = MergeDownsampledBlurTaps(table, c.taps, kSmall, kSmall, fetches);
        if (!c.merged)
        {
            EXPECT_EQ(0, count) << "scale " << c.scale;
            continue;
        }
        ASSERT_GT(count, 0) << "scale " << c.scale;
        EXPECT_LE(count, kBlurSampleCount);
        for (int pixel = kEdge; pixel < kSmall - kEdge; ++pixel)
        {
            // The same coordinate serves both pictures: 30.5 / 64 is the centre of small texel 30
            // and falls at 60.5 in the source, halfway between texels 60 and 61.
            const double centre = (pixel + 0.5) / kSmall;
            double kernel = 0.0;
            double merged = 0.0;
            for (int k = 0; k < c.taps; ++k)
                kernel += static_cast<double>(table[k].z) *
                          LinearFetch(small, centre + static_cast<double>(table[k].x));
            for (int k = 0; k < count; ++k)
            {
                EXPECT_EQ(0.0f, fetches[k].y);
                merged += static_cast<double>(fetches[k].z) *
                          LinearFetch(source, centre + static_cast<double>(fetches[k].x));
            }
            EXPECT_NEAR(kernel, merged, 1e-3) << "scale " << c.scale << " pixel " << pixel;
        }
    }
}

// Faint ends left out: the scene glow's kernel (0.375 over 15 taps) spreads over seven texels, its outer
// two carrying about a percent each. Left out, the merged fetches give every pixel the five inner
// texels' response scaled to the full sum, nothing three texels off, and a fetch fewer a pass, both
// plain and with the downsample folded in. A share no texel reaches keeps the whole kernel.
TEST(ScreenBlurWeights, FaintEndsLeftOutTakeFewerFetchesAndKeepTheSum)
{
    // A reach of 3 means seven texels: four fetches plain, seven folded. Leaving out the outer two
    // gives a reach of 2, five texels: three plain, five folded.
    const struct
    {
        float faintEnds;
        int reach;
        int fetches;
        int foldedFetches;
    } cases[] = {{0.0f, 3, 4, 7}, {0.015f, 2, 3, 5}, {0.5f, 3, 4, 7}};
    constexpr int kTexels = 64;
    constexpr int kImpulse = 30;
    for (const auto& c : cases)
    {
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        ComputeBlurWeights(kTexels, kTexels, 0.375f, 1.5707964f, table, 3.0f, 1.0f, 15);
        std::vector<double> line(kTexels, 0.0);
        // With a single lit texel, the response at a pixel is the weight the kernel gives that
        // texel from there, so the kernel can be read off pixel by pixel.
        line[kImpulse] = 1.0;
        const auto response = [&](const D3DXVECTOR4* taps, int count, int pixel)
        {
            double sum = 0.0;
            for (int k = 0; k < count; ++k)
                sum += static_cast<double>(taps[k].z) *
                       LinearFetch(line, (pixel + 0.5) / kTexels + static_cast<double>(taps[k].y));
            return sum;
        };
        D3DXVECTOR4 fetches[kBlurSampleCount] = {};
        const int count = MergeBlurTaps(table, 15, kTexels, kTexels, fetches, c.faintEnds);
        EXPECT_EQ(c.fetches, count) << "faint ends " << c.faintEnds;
        // What the kept texels weigh together. Dividing by it below scales them back up to a sum
        // of one, so leaving out the ends does not darken the picture.
        double kept = 0.0;
        for (int d = -c.reach; d <= c.reach; ++d)
            kept += response(table, 15, kImpulse + d);
        double total = 0.0;
        // One texel past the widest reach on both sides, so weight that strays outside the kernel
        // shows up.
        for (int d = -4; d <= 4; ++d)
        {
            const double merged = response(fetches, count, kImpulse + d);
            const double expected = std::abs(d) <= c.reach ? response(table, 15, kImpulse + d) / kept : 0.0;
            EXPECT_NEAR(expected, merged, 1e-5) << "faint ends " << c.faintEnds << " texel " << d;
            total += merged;
        }
        EXPECT_NEAR(1.0, total, 1e-5) << "faint ends " << c.faintEnds;
        // The table is made again along x, so the folded merge is counted on the other axis from
        // the plain one.
        ComputeBlurWeights(kTexels, kTexels, 0.375f, 0.0f, table, 3.0f, 1.0f, 15);
        EXPECT_EQ(c.foldedFetches,
                  MergeDownsampledBlurTaps(table, 15, kTexels, kTexels, fetches, c.faintEnds))
            << "faint ends " << c.faintEnds;
    }
}

TEST(TextFormat, AlignmentFlagsMapToTheFontRenderers)
{
    // Flags translate bit by bit and add up: 0x1400 is 0x1000 and 0x400, giving 4 + 1 = 5, and
    // 0x1610 adds 2 and 0x10 for 0x17. Bits without a counterpart, as in 0x30001, are dropped.
    const struct
    {
        unsigned engine;
        unsigned font;
    } cases[] = {{0x400, 1},  {0x200, 2},     {0x1000, 4}, {0x10, 0x10},
                 {0x1400, 5}, {0x1610, 0x17}, {0x30001, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.font, ConvertTextFormatFlags(c.engine)) << std::hex << c.engine;
}

class ScreenDrawingTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Cleared after the base SetUp, so that draws made while setting up are not counted as a
        // test's own.
        D3D9TestClearDrawLog(Device());
    }
    IDirect3DDevice9* Device() const { return m_Device->GetDeviceWrapper()->GetD3DDevice(); }
    std::vector<D3D9DrawRecord> Log() const
    {
        std::vector<D3D9DrawRecord> log;
        for (UINT i = 0; i < D3D9TestDrawLogSize(Device()); ++i)
            log.push_back(*D3D9TestDrawLogEntry(Device(), i));
        return log;
    }
};

TEST_F(ScreenDrawingTest, AQuadDrawsEveryPassAndPutsTheStatesBack)
{
    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    // Both states are set to something other than what the quad draws with, so the checks at the
    // end can tell restored from left over.
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    CBaseEffect* effect = GetBlurEffect();
    ASSERT_EQ(1, effect->SetTechniqueByName("PassThroughColor"));
    DrawEffectQuad(effect, {10.0f, 20.0f, 110.0f, 70.0f}, {0.0f, 0.0f, 1.0f, 1.0f});

    const std::vector<D3D9DrawRecord> log = Log();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, log[0].Kind);
    EXPECT_EQ(D3DPT_TRIANGLESTRIP, log[0].PrimitiveType);
    EXPECT_EQ(2u, log[0].PrimitiveCount);
    EXPECT_EQ(sizeof(TScreenQuadVertex), log[0].VertexStride);
    EXPECT_EQ(static_cast<DWORD>(FALSE), log[0].RenderStates[D3DRS_ZENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), log[0].RenderStates[D3DRS_CULLMODE]);
    ASSERT_EQ(4 * sizeof(TScreenQuadVertex), log[0].VertexData.size());
    TScreenQuadVertex drawn[4];
    std::memcpy(drawn, log[0].VertexData.data(), sizeof drawn);
    // The screen is 800 wide: 2 * 10 / 800 - 1 is -0.975, and the half-pixel shift brings it to
    // -0.97625.
    EXPECT_FLOAT_EQ(2.0f * 10.0f / 800.0f - 1.0f - 1.0f / 800.0f, drawn[0].x);

    DWORD z = 0;
    DWORD cull = 0;
    device->GetRenderState(D3DRS_ZENABLE, &z);
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(static_cast<DWORD>(TRUE), z);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), cull);
    CWGraphicsVertexDeclaration* declaration = nullptr;
    device->GetVertexDeclaration(&declaration);
    EXPECT_EQ(m_Device->GetDefaultVertexDeclaration(), declaration);
    // The getter handed out a reference of its own, which has to be given back.
    declaration->Release();
}

TEST_F(ScreenDrawingTest, ShuttingTheDeviceDownTakesBackTheBlurEffectBeforeItsCache)
{
    // Asking for the effect first makes sure the device has one to take back; the count of 1
    // confirms it.
    ASSERT_NE(nullptr, GetBlurEffect());
    EXPECT_EQ(1, m_Device->GetEffectCount());
    m_Device->Shutdown();
    // An effect still held anywhere would stay listed with the device.
    EXPECT_EQ(0, m_Device->GetEffectCount());
    EXPECT_EQ(0, m_Device->GetEffectCacheSize());
}

TEST_F(ScreenDrawingTest, RectanglesStartingOutsideTheTargetDrawNothing)
{
    CBaseEffect* effect = GetBlurEffect();
    // The screen is 800 x 600, so 800 and 600 are the first positions past its edges and already
    // count as outside. A null effect is ignored as well.
    DrawEffectQuad(effect, {800.0f, 0.0f, 900.0f, 10.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    DrawEffectQuad(effect, {0.0f, 600.0f, 10.0f, 700.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    DrawEffectQuad(nullptr, {0.0f, 0.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(Log().empty());
}

TEST_F(ScreenDrawingTest, DownsamplingWithoutTheShaderIsAPlainFilteredCopy)
{
    TextureTarget source(*m_Device, 64, 64);
    TextureTarget target(*m_Device, 16, 16);
    CBaseEffect* effect = GetBlurEffect();
    DownsampleTarget4x4(effect, &target, &source, 0);
    const std::vector<D3D9DrawRecord> log = Log();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(D3D9LogKind::StretchRect, log[0].Kind);
    EXPECT_EQ(D3DTEXF_LINEAR, log[0].Filter);
    // Filled with ones, so the zero checked below must have come from the effect and not from a
    // read that did nothing.
    float table[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ID3DXEffect* d3dx = static_cast<ID3DXEffect*>(
        static_cast<IUnknown*>(static_cast<CEffect_DX9*>(effect)->GetWrapper()->GetD3DPtr()));
    d3dx->GetFloatArray("arrSampleWeightsOffsets", table, 4);
    EXPECT_EQ(0.0f, table[0]); // no parameter was set
    // The plain copy, too, goes through one Begin and one End of the target.
    EXPECT_EQ(1, target.begins);
    EXPECT_EQ(1, target.ends);

    D3D9TestClearDrawLog(Device());
    DownsampleTarget4x4(effect, &target, &source, 1);
    ASSERT_EQ(1u, Log().size());
    EXPECT_EQ(D3D9LogKind::DrawPrimitiveUP, Log()[0].Kind);
    d3dx->GetFloatArray("arrSampleWeightsOffsets", table, 4);
    // The shader path averages a 4 x 4 block, 16 samples of equal weight, as 64 x 64 shrinks to 16
    // x 16.
    EXPECT_EQ(1.0f / 16.0f, table[0]);
}

TEST_F(ScreenDrawingTest, AlphaCirclesWriteOnlyAlphaAndNothingWithoutAList)
{
    TextureTarget target(*m_Device, 32, 32);
    CBaseEffect* effect = GetBlurEffect();
    DrawAlphaCircles(effect, &target, nullptr);
    EXPECT_TRUE(Log().empty());
    // With no list the call returns before the target is begun, so the bound target is not
    // disturbed either.
    EXPECT_EQ(0, target.begins);

    TAlphaCircles circles{1, {D3DXVECTOR4(0.5f, 0.5f, 0.25f, 1.0f)}};
    DrawAlphaCircles(effect, &target, &circles);
    const std::vector<D3D9DrawRecord> log = Log();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(D3DCOLORWRITEENABLE_ALPHA, log[0].RenderStates[D3DRS_COLORWRITEENABLE]);
    DWORD mask = 0;
    m_Device->GetDeviceWrapper()->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
    // All four channel bits are back; a mask left at alpha alone would keep later draws from
    // writing colour.
    EXPECT_EQ(15u, mask);
}

TEST_F(ScreenDrawingTest, TextureSizesAreMeasuredAgainstTheScreen)
{
    CWGraphicsTexture* texture = nullptr;
    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->CreateTexture(360, 180, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                             &texture));
    // A texel measures 800 / 720 pixels both ways. At scale 2, 360 texels are 800 pixels, the full
    // width (1.0); at scale 1, 180 texels are 200 of 600 pixels, a third of the height.
    EXPECT_FLOAT_EQ(2.0f * 360.0f / 720.0f, TextureWidthOnScreen(texture, 2.0f));
    EXPECT_FLOAT_EQ(180.0f * 800.0f / (720.0f * 600.0f), TextureHeightOnScreen(texture, 1.0f));
    EXPECT_EQ(0.0f, TextureWidthOnScreen(nullptr, 2.0f));
    EXPECT_EQ(0.0f, TextureHeightOnScreen(nullptr, 2.0f));

    DrawTextureScaled(texture, 1, 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu);
    const std::vector<D3D9DrawRecord> log = Log();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(static_cast<DWORD>(TRUE), log[0].RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), log[0].RenderStates[D3DRS_SRCBLEND]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), log[0].RenderStates[D3DRS_DESTBLEND]);
    TScreenQuadVertex drawn[4];
    std::memcpy(drawn, log[0].VertexData.data(), sizeof drawn);
    // 360 x 180 texels at 800 / 720 pixels each, centred on the screen.
    const float halfWidth = 360.0f * 800.0f / 720.0f / 2.0f;
    // Half the width is 200 pixels, so the left edge is at 400 - 200 = 200, which is -0.5 in clip
    // space and -0.50125 after the half-pixel shift.
    EXPECT_FLOAT_EQ(2.0f * (400.0f - halfWidth) / 800.0f - 1.0f - 1.0f / 800.0f, drawn[0].x);
    texture->Release();

    D3D9TestClearDrawLog(Device());
    // A null texture is ignored rather than drawn as an empty quad.
    DrawTexturePassThrough(nullptr, 0, nullptr, 0xFFFFFFFFu, 0, 0);
    EXPECT_TRUE(Log().empty());
}

} // namespace
