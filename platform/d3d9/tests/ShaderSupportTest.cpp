// The pieces under programs and images: finding a program's uniforms in its GLSL, keeping their
// values on the null device, half-precision conversion, and filling rectangles of pixels.

#include "platform/d3d9/core/ImageOps.h"
#include "platform/d3d9/core/UniformScanner.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using d3d9core::UniformInfo;

// Scanning, half conversion and filling are called directly, without a device, while stored
// uniform values are checked through a program on a test device. ScanUniforms adds to the caller's
// list and passes over names already in it, so scanning two shader stages into one list gives a
// merged set with running byte offsets. The remaining tests compare results with tables of exact
// values, chosen at the edges: cut-off source, rounding ties, overflow, and empty or full
// rectangles.
TEST(UniformScanner, FindsDeclaratorsArraysAndSkipsBlocksAndComments)
{
    const std::string source = R"(
// uniform float commentedOut;
/* uniform vec4 alsoCommentedOut; */
uniform mat4 World, View;
uniform highp vec4 Lights[3];
uniform sampler2D BaseTexture;
uniform float Scale = 2.0, Bias;
uniform Block { vec4 insideBlock; } block;
uniform uvec2 unsupportedType;
void main() { float uniformLooking = 1.0; }
)";
    std::vector<UniformInfo> uniforms;
    d3d9core::ScanUniforms(source, uniforms);
    // The commented-out lines, the block, its member and the unsupported type add nothing. The
    // check is fatal because the loop below uses this size to index the six expected rows.
    ASSERT_EQ(6u, uniforms.size());
    // Offsets run on in bytes without gaps. Each matrix takes 64, so Lights starts at 128; its
    // three vec4 take 48 and end at 176; the sampler and each float take 4, giving 180 and 184.
    const struct
    {
        const char* name;
        D3D9UniformType type;
        UINT elements;
        UINT offset;
    } expected[] = {
        {"World", D3D9UniformType::Float4x4, 1, 0},  {"View", D3D9UniformType::Float4x4, 1, 64},
        {"Lights", D3D9UniformType::Float4, 3, 128}, {"BaseTexture", D3D9UniformType::Sampler, 1, 176},
        {"Scale", D3D9UniformType::Float, 1, 180},   {"Bias", D3D9UniformType::Float, 1, 184}};
    for (size_t i = 0; i < uniforms.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, uniforms[i].name);
        EXPECT_EQ(expected[i].type, uniforms[i].type) << uniforms[i].name;
        EXPECT_EQ(expected[i].elements, uniforms[i].elements) << uniforms[i].name;
        EXPECT_EQ(expected[i].offset, uniforms[i].offset) << uniforms[i].name;
    }

    // A uniform both stages declare is one uniform.
    d3d9core::ScanUniforms("uniform mat4 World; uniform vec2 Extra;", uniforms);
    // World is already in the list, so only Extra is new: 6 + 1 = 7.
    ASSERT_EQ(7u, uniforms.size());
    // New names go to the end, so the indices of uniforms found earlier stay as they were.
    EXPECT_EQ("Extra", uniforms.back().name);
}

TEST(UniformScanner, TruncatedSourceEndsTheScanWithoutReadingPastIt)
{
    // Each source stops at a different point: after the keyword, after the type, inside an array
    // size, inside a block, a comment or an initialiser.
    for (const char* source : {"uniform", "uniform vec4", "uniform vec4 a[", "uniform vec4 a[2",
                               "uniform Block {", "/* unterminated", "uniform float x = (1.0"})
    {
        std::vector<UniformInfo> uniforms;
        d3d9core::ScanUniforms(source, uniforms);
        // How many uniforms a broken source gives is left open. The scan must return, and whatever
        // it reports must have a name.
        for (const UniformInfo& u : uniforms)
            EXPECT_FALSE(u.name.empty()) << source;
    }
}

TEST(ShaderProgram, NullDeviceKeepsUniformValuesByName)
{
    d3d9test::TestDevice device;
    ASSERT_TRUE(device.Created());
    auto program =
        d3d9test::BuildProgram(device.Get(), "uniform vec4 Tint;\nuniform mat4 World;\nvoid main() {}",
                               "uniform vec4 Tint;\nuniform int Mode;\nvoid main() {}");
    ASSERT_TRUE(program);
    // Four declarations give three uniforms, because both stages declare Tint.
    EXPECT_EQ(3u, program->GetUniformCount());
    EXPECT_EQ(-1, program->GetUniformIndex("Missing"));
    const INT mode = program->GetUniformIndex("Mode");
    // Checked before the casts below: a missing name gives -1, which as a UINT would be a huge
    // index.
    ASSERT_GE(mode, 0);
    D3D9UniformDesc desc{};
    ASSERT_EQ(D3D_OK, program->GetUniformDesc(static_cast<UINT>(mode), &desc));
    EXPECT_EQ(D3D9UniformType::Int, desc.Type);
    const INT value = 7;
    ASSERT_EQ(D3D_OK, program->SetUniform(static_cast<UINT>(mode), 0, 1, &value));
    // Starts at a value other than the one stored, so the 7 has to come from GetUniform.
    INT read = 0;
    ASSERT_EQ(D3D_OK, program->GetUniform(static_cast<UINT>(mode), 0, 1, &read));
    EXPECT_EQ(7, read);

    ASSERT_EQ(D3D_OK, D3D9SetShaderProgram(device.Get(), program.Get()));
    d3d9test::Ref<ID3D9ShaderProgram> bound;
    ASSERT_EQ(D3D_OK, D3D9GetShaderProgram(device.Get(), bound.Out()));
    EXPECT_EQ(program.Get(), bound.Get());
    EXPECT_EQ(D3DERR_INVALIDCALL, D3D9CreateShaderProgram(device.Get(), "", "void main(){}", bound.Out()));
}

TEST(HalfFloat, ConvertsExactValuesAndRoundsToNearestEven)
{
    // A half has 10 fraction bits, so the step above 1.0 is 2^-10 = 0.0009765625, giving 0x3C01.
    // 1.00048828125 is half a step and ties down to the even 0x3C00, while 1.00146484375 is one
    // and a half steps and ties up to the even 0x3C02. 65504 is the largest finite half, 1e6
    // overflows to infinity, and 5.9604645e-8 is about 2^-24, the smallest value above zero.
    const struct
    {
        float value;
        WORD half;
    } cases[] = {{0.0f, 0x0000},          {1.0f, 0x3C00},          {-2.0f, 0xC000},
                 {0.5f, 0x3800},          {65504.0f, 0x7BFF},      {1e6f, 0x7C00},
                 {5.9604645e-8f, 0x0001}, {1.0009765625f, 0x3C01}, {1.00048828125f, 0x3C00},
                 {1.00146484375f, 0x3C02}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.half, d3d9core::FloatToHalf(c.value)) << c.value;
        // Leaves out only the row that overflows to infinity. The largest finite value, 65504, is
        // still decoded.
        if (c.half != 0x7C00 && std::fabs(c.value) < 65536.0f)
        {
            EXPECT_EQ(d3d9core::HalfToFloat(d3d9core::FloatToHalf(c.value)), d3d9core::HalfToFloat(c.half));
        }
    }
    // A NaN compares unequal even to itself, so it is tested with isnan. Its exact bits are not
    // fixed here.
    EXPECT_TRUE(std::isnan(d3d9core::HalfToFloat(d3d9core::FloatToHalf(std::nanf("")))));
}

// A fill writes its pixel into every byte of the rectangle, whatever the pixel size and whether its
// bytes are all alike, and nothing around it: the rows' padding and the pixels left and right stay.
TEST(FillPixels, WritesThePixelOverTheRectangleAndNothingElse)
{
    // One fill: the pixel's size and bytes, and a rectangle whose right and bottom edges are
    // exclusive.
    struct TCase
    {
        UINT pixelBytes;
        BYTE first;
        bool alike;
        RECT rect;
    };
    // Among the rectangles are the whole image (0,0 to 20,12), a single pixel (1,1 to 2,2) and an
    // empty one whose left and right are both 9, which must write nothing.
    const TCase cases[] = {
        {1, 0x5A, true, {3, 2, 17, 9}},    {2, 0x00, true, {0, 0, 20, 12}}, {4, 0x11, false, {1, 1, 2, 2}},
        {4, 0x00, true, {5, 3, 19, 11}},   {4, 0x80, false, {0, 4, 20, 5}}, {8, 0x33, false, {2, 0, 13, 12}},
        {16, 0x01, false, {7, 6, 18, 10}}, {4, 0x22, false, {9, 9, 9, 12}},
    };
    constexpr UINT kWidth = 20;
    constexpr UINT kHeight = 12;
    // No byte of any test pixel has this value, so a stray or a missing write always shows.
    constexpr BYTE kBackground = 0xEE;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pixelBytes << "-byte pixel, rect " << c.rect.left << ","
                                        << c.rect.top << "-" << c.rect.right << "," << c.rect.bottom);
        // Large enough for the widest pixel in the table, 16 bytes.
        BYTE pixel[16];
        // Unlike bytes count up from the first: 0x11 with four bytes gives 11 12 13 14, so a fill
        // that mixed up the byte order would be caught.
        for (UINT b = 0; b < c.pixelBytes; ++b)
            pixel[b] = static_cast<BYTE>(c.alike ? c.first : c.first + b);
        // Twelve bytes of padding end each row, so a fill that took the row length for the pitch
        // would drift. A 4-byte pixel gives 20 * 4 + 12 = 92.
        const UINT pitch = kWidth * c.pixelBytes + 12;
        std::vector<BYTE> image(static_cast<size_t>(pitch) * kHeight, kBackground);
        d3d9core::FillPixels(image.data(), pitch, c.pixelBytes, c.rect.left, c.rect.top, c.rect.right,
                             c.rect.bottom, pixel);
        int nWrong = 0;
        for (UINT y = 0; y < kHeight; ++y)
        {
            for (UINT x = 0; x < pitch; ++x)
            {
                // x counts bytes, padding included, so the pixel column comes from dividing: byte
                // 13 of a row of 4-byte pixels lies in column 3.
                const UINT px = x / c.pixelBytes;
                const bool inside = x < kWidth * c.pixelBytes && static_cast<LONG>(px) >= c.rect.left &&
                                    static_cast<LONG>(px) < c.rect.right &&
                                    static_cast<LONG>(y) >= c.rect.top &&
                                    static_cast<LONG>(y) < c.rect.bottom;
                // Each row starts on a pixel boundary, so the remainder is the byte's place within
                // its pixel.
                const BYTE expected = inside ? pixel[x % c.pixelBytes] : kBackground;
                // Wrong bytes are counted and checked once per case, so a bad fill gives one
                // failure instead of thousands.
                nWrong += image[static_cast<size_t>(y) * pitch + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(0, nWrong);
    }
}

} // namespace
