// Effects drawn by OpenGL (llvmpipe) and read back: parameter values in the GLSL uniforms, Direct3D's
// texture and pixel conventions, and the "ablur.fx" techniques against values computed here.

#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using d3d9test::ColourNear;
using fxtest::Ref;

// Draws with effects on the OpenGL backend, reads the pixels back and compares them with colours
// worked out on the CPU. The fixture prepares a device with an opaque black target; each test
// loads an effect, sets parameters, draws, and calls ReadBack before looking at pixels through At.
// The blur tests compute their own kernel and texture fetch, so the shader is checked against an
// independent result. Other tests cover downsampling into a smaller target, writes to alpha alone,
// clones, GLSL error messages and the building of each technique.
constexpr UINT kSize = 64;

// Makes an opaque grey and clamps first, so a value such as 300 becomes 255 and does not spill
// into the next channel. 128 gives 0xFF808080.
D3DCOLOR Grey(int value)
{
    const auto v = static_cast<D3DCOLOR>(std::clamp(value, 0, 255));
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// One channel is enough for the images made with Grey, where red, green and blue are equal.
int Red(D3DCOLOR c)
{
    return static_cast<int>((c >> 16) & 0xFFu);
}

class EffectGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.Created()) << std::hex << device_.CreationResult();
        declaration_ = fxtest::QuadDeclaration(Device());
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        // Without depth test and culling, neither the depth of a quad nor its winding can hide it.
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    }

    IDirect3DDevice9* Device() const { return device_.Get(); }

    // Gives back a null reference when creation fails, after recording the messages. Tests
    // therefore assert on the effect before they use it.
    Ref<ID3DXEffect> Load(const std::string& text)
    {
        fxtest::Created created = fxtest::CreateEffect(Device(), text);
        EXPECT_EQ(D3D_OK, created.result) << created.messages;
        return std::move(created.effect);
    }

    Ref<ID3DXEffect> Ablur() { return Load(fxtest::ReadFileText(fxtest::AblurPath())); }

    void ReadBack() { pixels_ = d3d9test::ReadBackBuffer(Device()); }
    // Reads the copy made by the last ReadBack, not the live target. When that copy does not have
    // the expected size, the marker colour comes back in place of a read past the end.
    D3DCOLOR At(UINT x, UINT y) const
    {
        return pixels_.size() == kSize * kSize ? pixels_[y * kSize + x] : 0xDEADBEEFu;
    }

    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::OpenGL)};
    Ref<IDirect3DVertexDeclaration9> declaration_;
    std::vector<D3DCOLOR> pixels_;
};

TEST_F(EffectGL, ParameterValuesReachTheUniformsOfEveryType)
{
    Ref<ID3DXEffect> effect = Load(fxtest::kTintEffect);
    ASSERT_TRUE(effect);
    const D3DXVECTOR4 tint(0.5f, 0.25f, 1.0f, 1.0f);
    // Only the entry at index 2 is not zero, and Mode is set to 2 below. Its 0.25 of red shows in
    // the picture only if the shader picks the right element.
    const D3DXVECTOR4 table[3] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0.25f, 0, 0, 0}};
    // Clip space is 2 units wide, so a shift by 1 is half the target, or 32 pixels. A matrix
    // handed over transposed would not move the quad this way.
    D3DXMATRIX shiftRight(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                          1); // row vectors: translation in row 4
    ASSERT_EQ(D3D_OK, effect->SetVector("Tint", &tint));
    ASSERT_EQ(D3D_OK, effect->SetVectorArray("Table", table, 3));
    ASSERT_EQ(D3D_OK, effect->SetInt("Mode", 2));
    ASSERT_EQ(D3D_OK, effect->SetMatrix("Transform", &shiftRight));

    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
    ASSERT_EQ(D3D_OK, effect->BeginPass(0));
    // The top-left quadrant, moved right by the matrix: white x tint + Table[Mode].
    ASSERT_EQ(D3D_OK, fxtest::DrawPixelRect(Device(), 0, 0, 32, 32, kSize, kSize));
    // The same quadrant moved down by Offset too, at half scale, inverted and blended at alpha 0.5.
    const float down[2] = {0.0f, -1.0f};
    ASSERT_EQ(D3D_OK, effect->SetFloatArray("Offset", down, 2));
    ASSERT_EQ(D3D_OK, effect->SetFloat("Scale", 0.5f));
    ASSERT_EQ(D3D_OK, effect->SetInt("Invert", TRUE));
    // Values set between BeginPass and EndPass reach the device only through CommitChanges;
    // without it the second draw would repeat the first one's values.
    ASSERT_EQ(D3D_OK, effect->CommitChanges());
    ASSERT_EQ(D3D_OK, fxtest::DrawPixelRect(Device(), 0, 0, 32, 32, kSize, kSize));
    ASSERT_EQ(D3D_OK, effect->EndPass());
    ASSERT_EQ(D3D_OK, effect->End());
    ReadBack();
    // White times (0.5, 0.25, 1) plus 0.25 red is (0.75, 0.25, 1), which in bytes is BF 40 FF.
    EXPECT_TRUE(ColourNear(At(48, 16), 0xFFBF40FFu));
    EXPECT_TRUE(ColourNear(At(16, 16), 0xFF000000u));
    // Scaling the tint by 0.5 gives (0.25, 0.125, 0.5), the table entry makes it (0.5, 0.125,
    // 0.5), and inverting gives the colour named in the message. Half of that over black is (0.25,
    // 0.4375, 0.25), or 40 70 40.
    EXPECT_TRUE(ColourNear(At(48, 48), 0xFF407040u)) << "(0.5, 0.875, 0.5) at alpha 0.5 over black";
    EXPECT_TRUE(ColourNear(At(16, 48), 0xFF000000u));
}

TEST_F(EffectGL, ATextureDrawnPixelForPixelKeepsEveryTexel)
{
    // Linear filtering would blend neighbours if texels and pixels were half a pixel apart.
    std::vector<D3DCOLOR> checker(kSize * kSize);
    // Neighbours are black and white in turn, the harshest pattern for this: an offset of half a
    // texel along one axis would turn the picture into an even grey.
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            checker[y * kSize + x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(Device(), kSize, kSize, checker);
    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    ASSERT_EQ(D3D_OK, effect->SetTechnique("PassThroughColor"));
    ASSERT_EQ(D3D_OK, effect->SetTexture("g_tex0", texture.Get()));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), Device(), kSize, kSize));
    ReadBack();
    // Both steps are odd, so the samples alternate between black and white texels.
    for (UINT y = 0; y < kSize; y += 7)
        for (UINT x = 0; x < kSize; x += 5)
            EXPECT_TRUE(ColourNear(At(x, y), checker[y * kSize + x])) << x << ", " << y;
}

TEST_F(EffectGL, PassThroughColorDrawsTheTextureTimesTheColourTheRightWayUp)
{
    // Quadrants of a 4 x 4 texture: red, green / blue, white.
    std::vector<D3DCOLOR> texels(16);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            texels[y * 4 + x] =
                y < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(Device(), 4, 4, texels);
    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    const D3DXVECTOR4 colour(1.0f, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(D3D_OK, effect->SetTechnique("PassThroughColor"));
    ASSERT_EQ(D3D_OK, effect->SetTexture("g_tex0", texture.Get()));
    ASSERT_EQ(D3D_OK, effect->SetVector("Color", &colour));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), Device(), kSize, kSize));
    ReadBack();
    // The sampled pixels lie almost on texel centres. Pixel 8 is at 8.5 / 64 * 4 - 0.5 = 0.03 in
    // texels and pixel 56 at 3.03, so filtering barely mixes in a neighbour. Four different
    // corners reveal a picture that is flipped or mirrored.
    EXPECT_TRUE(ColourNear(At(8, 8), 0xFFFF0000u));
    EXPECT_TRUE(ColourNear(At(56, 8), 0xFF008000u));
    EXPECT_TRUE(ColourNear(At(8, 56), 0xFF0000FFu));
    EXPECT_TRUE(ColourNear(At(56, 56), 0xFFFF80FFu));
}

// The kernel of the screen-space blur for `taps` taps along `angle` over a target `size` wide.
std::vector<D3DXVECTOR4> BlurKernel(int taps, float angle, float size, float sigma)
{
    // Spreads the taps over about 15 texels whatever their number: 7 taps stand about 2.14 texels
    // apart, 15 taps exactly 1.
    const float step = 15.0f / static_cast<float>(taps);
    const float dx = step * std::cos(angle) / size;
    const float dy = step * std::sin(angle) / size;
    // The centre comes first, then the positive side, then the negative one. With 7 taps, half is
    // 4: k from 0 to 3 gives d from 0 to 3, and k from 4 to 6 gives -1 to -3.
    const int half = taps / 2 + 1;
    std::vector<D3DXVECTOR4> kernel(static_cast<size_t>(taps));
    float sum = 0.0f;
    for (int k = 0; k < taps; ++k)
    {
        const int d = k < half ? k : -(k - taps / 2);
        const float fk = static_cast<float>(k < half ? k : k - taps / 2);
        // A Gaussian over the tap number, not over the distance in texels, so sigma counts taps.
        // With 7 taps the same sigma therefore covers a wider stretch of the image than with 15.
        const float weight =
            std::exp(-fk * fk / (2.0f * sigma * sigma)) / std::sqrt(6.2831855f * sigma * sigma);
        kernel[static_cast<size_t>(k)] =
            D3DXVECTOR4(static_cast<float>(d) * dx, static_cast<float>(d) * dy, weight, 0);
        sum += weight;
    }
    // Makes the weights add up to 1, so an evenly coloured image keeps its brightness. The sum
    // must be complete first, hence the second loop.
    for (auto& entry : kernel)
        entry.z /= sum;
    return kernel;
}

// What a linear, clamped fetch of a one-dimensional image gives at texture coordinate u.
double LinearFetch(const std::vector<int>& image, double u)
{
    // Texel centres lie at half positions, so 0.5 is taken off. In a 64-texel image u = 20.5 / 64
    // gives t = 20 and exactly texel 20, while u = 21 / 64 gives 20.5, an even mix of texels 20
    // and 21.
    const double t = u * static_cast<double>(image.size()) - 0.5;
    // Clamps while the index is still a double: left of the first centre the base is -1 or less,
    // and converting that to size_t would be undefined.
    const double base = std::floor(t);
    const double f = t - base;
    const auto at = [&](double i)
    { return image[static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(image.size() - 1)))]; };
    return (1.0 - f) * at(base) + f * at(base + 1.0);
}

// One blur run. `taps` sets both the size of the kernel and the number of vectors handed to the
// effect, and `vertical` chooses the blur angle, the axis of the test image and the line that is
// read back.
struct BlurCase
{
    const char* technique;
    int taps;
    bool vertical;
};

class EffectGLBlur : public EffectGL, public ::testing::WithParamInterface<BlurCase>
{
};

TEST_P(EffectGLBlur, MatchesTheKernelOverAKnownImage)
{
    const BlurCase& c = GetParam();
    std::vector<int> line(kSize);
    // Two white texels form a sharp peak on an uneven ground below 160; i = 5, for example, gives
    // 185 % 160 = 25. The lack of symmetry exposes offsets with the wrong sign.
    for (UINT i = 0; i < kSize; ++i)
        line[i] = (i == 20 || i == 21) ? 255 : static_cast<int>((i * 37u) % 160u);
    std::vector<D3DCOLOR> image(kSize * kSize);
    // The image varies only along the blur axis, which lets the one-dimensional LinearFetch stand
    // in for the real two-dimensional fetch.
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            image[y * kSize + x] = Grey(line[c.vertical ? y : x]);
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(Device(), kSize, kSize, image);
    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    const std::vector<D3DXVECTOR4> kernel =
        BlurKernel(c.taps, c.vertical ? 1.5707964f : 0.0f, static_cast<float>(kSize), 3.0f);
    ASSERT_EQ(D3D_OK, effect->SetTechnique(c.technique));
    ASSERT_EQ(D3D_OK,
              effect->SetVectorArray("arrSampleWeightsOffsets", kernel.data(), static_cast<UINT>(c.taps)));
    ASSERT_EQ(D3D_OK, effect->SetTexture("g_tex0", texture.Get()));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), Device(), kSize, kSize));
    ReadBack();
    for (UINT i = 0; i < kSize; ++i)
    {
        // The centre of pixel i in texture coordinates, the point around which the shader's taps
        // are placed.
        const double centre = (static_cast<double>(i) + 0.5) / kSize;
        double expected = 0.0;
        for (const D3DXVECTOR4& tap : kernel)
            expected += static_cast<double>(tap.z) *
                        LinearFetch(line, centre + static_cast<double>(c.vertical ? tap.y : tap.x));
        // Reads one line across the middle, along the blur axis. Lines beside it hold the same
        // values, because the image is constant in that direction.
        const D3DCOLOR got = c.vertical ? At(31, i) : At(i, 31);
        EXPECT_NEAR(expected, Red(got), 3.0) << "at " << i;
    }
}

// Test names within a suite must be unique. The "Vertical" suffix keeps the two BlurGeneric cases
// apart.
INSTANTIATE_TEST_SUITE_P(
    Techniques, EffectGLBlur,
    ::testing::Values(BlurCase{"BlurGeneric", 7, false}, BlurCase{"BlurGeneric", 7, true},
                      BlurCase{"BlurGenericHQ", 15, false}, BlurCase{"BlurDynamic", 7, false},
                      BlurCase{"BlurDynamicHQ", 15, true}),
    [](const ::testing::TestParamInfo<BlurCase>& tested)
    { return std::string(tested.param.technique) + (tested.param.vertical ? "Vertical" : ""); });

TEST_F(EffectGL, Downsample4x4AveragesEachBlockOfSixteen)
{
    std::vector<D3DCOLOR> image(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            image[y * kSize + x] = Grey(static_cast<int>((x * 29u + y * 53u) % 256u));
    Ref<IDirect3DTexture9> source = fxtest::MakeTexture(Device(), kSize, kSize, image);
    Ref<IDirect3DTexture9> small;
    // Direct3D 9 allows render-target textures only in the default pool.
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                              D3DPOOL_DEFAULT, small.Out(), nullptr));
    Ref<IDirect3DSurface9> level;
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, small->GetSurfaceLevel(0, level.Out()));
    // Keeps the back buffer so that it can be put back once the small target has been read.
    ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer.Out()));
    // Setting render target 0 also resets the viewport to the size of the new target, so the draw
    // below covers 16 x 16 pixels.
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, level.Get()));

    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    // The size of one destination pixel in texture coordinates, which equals four source texels.
    const D3DXVECTOR4 texel(1.0f / 16.0f, 1.0f / 16.0f, 0, 0);
    ASSERT_EQ(D3D_OK, effect->SetTechnique("Downsample4x4"));
    ASSERT_EQ(D3D_OK, effect->SetVectorArray("arrSampleWeightsOffsets", &texel, 1));
    ASSERT_EQ(D3D_OK, effect->SetTexture("g_tex0", source.Get()));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), Device(), 16, 16));
    const std::vector<D3DCOLOR> result = d3d9test::ReadPixels(Device(), level.Get());
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, backBuffer.Get()));
    ASSERT_EQ(256u, result.size());
    for (UINT by = 0; by < 16; ++by)
        for (UINT bx = 0; bx < 16; ++bx)
        {
            // Each result pixel stands for its own 4 x 4 block. For bx = 2 and by = 1 these are
            // the source columns 8 to 11 and rows 4 to 7.
            int sum = 0;
            for (UINT y = 0; y < 4; ++y)
                for (UINT x = 0; x < 4; ++x)
                    sum += Red(image[(by * 4 + y) * kSize + bx * 4 + x]);
            EXPECT_NEAR(sum / 16.0, Red(result[by * 16 + bx]), 2.0) << bx << ", " << by;
        }
}

TEST_F(EffectGL, AlphaCirclesWriteSoftCirclesIntoAlphaOnly)
{
    // Starts with alpha 0 and three different colour values, so both a missing alpha write and a
    // stray colour write can be seen.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699u, 1.0f, 0));
    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    // The centre is in the middle of the target, and the third value is one over the squared
    // radius: 1 / 0.0625 = 16 for a radius of 0.25.
    const D3DXVECTOR4 circle(0.5f, 0.5f, 1.0f / (0.25f * 0.25f), 1.0f);
    ASSERT_EQ(D3D_OK, effect->SetTechnique("AlphaCircles"));
    ASSERT_EQ(D3D_OK, effect->SetInt("g_iNumCircles", 1));
    ASSERT_EQ(D3D_OK, effect->SetVectorArray("g_arrvCircles", &circle, 1));
    // Masks colour writes on the device for this draw, and full writing is switched on again right
    // after it.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect.Get(), Device(), kSize, kSize));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF));
    ReadBack();
    // FE rather than FF, because pixel 32 has its centre at 32.5 / 64, slightly off the circle's
    // middle: 255 * (1 - 0.002) is about 254.5.
    EXPECT_TRUE(ColourNear(At(32, 32), 0xFE336699u, 4, true)) << "full value at the centre, colour untouched";
    EXPECT_TRUE(ColourNear(At(2, 2), 0x00336699u, 2, true)) << "nothing outside the circle";
    // Pixel centres sit at (i + 0.5) / 64; the falloff is 1 - distance^2 / radius^2.
    const double dx = 40.5 / 64.0 - 0.5;
    // Pixel (40, 32) lies about halfway out. The squared distance is about 0.0177, times 16 is
    // 0.283, which leaves an alpha of about 183.
    const double dy = 32.5 / 64.0 - 0.5;
    EXPECT_NEAR(255.0 * (1.0 - (dx * dx + dy * dy) * 16.0), static_cast<double>(At(40, 32) >> 24), 3.0);
}

TEST_F(EffectGL, ACloneDrawsWithItsOwnValuesThroughTheSharedProgram)
{
    Ref<ID3DXEffect> effect = Load(fxtest::kTintEffect);
    ASSERT_TRUE(effect);
    Ref<ID3DXEffect> clone;
    ASSERT_EQ(D3D_OK, effect->CloneEffect(Device(), clone.Out()));
    const D3DXVECTOR4 red(1, 0, 0, 1);
    const D3DXVECTOR4 green(0, 1, 0, 1);
    ASSERT_EQ(D3D_OK, effect->SetVector("Tint", &red));
    ASSERT_EQ(D3D_OK, clone->SetVector("Tint", &green));
    const float right[2] = {1.0f, 0.0f};
    ASSERT_EQ(D3D_OK, clone->SetFloatArray("Offset", right, 2));
    // Going back to the first effect after the clone is the point of the third draw. If the
    // clone's tint stuck, the left half would turn green; if its offset stuck, red would land on
    // the right half.
    for (ID3DXEffect* e : {effect.Get(), clone.Get(), effect.Get()})
    {
        UINT passes = 0;
        ASSERT_EQ(D3D_OK, e->Begin(&passes, 0));
        ASSERT_EQ(D3D_OK, e->BeginPass(0));
        ASSERT_EQ(D3D_OK, fxtest::DrawPixelRect(Device(), 0, 0, 32, 64, kSize, kSize));
        ASSERT_EQ(D3D_OK, e->EndPass());
        ASSERT_EQ(D3D_OK, e->End());
    }
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 32), 0xFFFF0000u));
    EXPECT_TRUE(ColourNear(At(48, 32), 0xFF00FF00u));
}

TEST_F(EffectGL, GlslErrorsNameTheEffectAndTheFileLine)
{
    const std::string text = R"(float4 Tint;
technique T
{
    pass P0
    {
        VertexShader = V;
        PixelShader = P;
    }
}
vertexshader V
%{
void main() { gl_Position = vec4(0.0); }
%}
pixelshader P
%{
uniform vec4 Tint;
void main()
{
    d3d9_FragColor = Tint * undefinedThing;
}
%}
)";
    fxtest::Created created = fxtest::CreateEffect(Device(), text);
    EXPECT_EQ(D3DXERR_INVALIDDATA, created.result);
    EXPECT_FALSE(created.effect);
    EXPECT_NE(std::string::npos, created.messages.find("memory(4): error: pass 0 of technique 'T'"))
        << created.messages;
    // A line followed by a bracket is the form this GLSL compiler uses. A driver that writes its
    // positions differently would need another pattern here.
    EXPECT_NE(std::string::npos, created.messages.find(":19(")) << "the GLSL compiler counts file lines\n"
                                                                << created.messages;
}

TEST_F(EffectGL, EveryAblurTechniqueBuilds)
{
    Ref<ID3DXEffect> effect = Ablur();
    ASSERT_TRUE(effect);
    // GetTechnique gives null past the last index, which ends the loop, so techniques added to the
    // file are covered without a change here.
    for (UINT t = 0; effect->GetTechnique(t); ++t)
    {
        ASSERT_EQ(D3D_OK, effect->SetTechnique(effect->GetTechnique(t)));
        // Drawing runs the passes instead of only selecting the technique. The flag skips saving
        // and restoring device state, which nothing after the draw depends on.
        EXPECT_EQ(D3D_OK,
                  fxtest::DrawFullTarget(effect.Get(), Device(), kSize, kSize, D3DXFX_DONOTSAVESTATE));
    }
}

} // namespace
