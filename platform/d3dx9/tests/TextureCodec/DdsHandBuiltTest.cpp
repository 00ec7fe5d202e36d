/*
 * DDS files with hand-written pixel data are read and compared with texels worked out on paper, so
 * the reader is checked without relying on a writer of its own format. Each test fills a DdsFields
 * header, appends the data in file order and passes the result of BuildDdsFile to Read.
 * LevelTexels then gives one level as 0xAARRGGBB values, whatever the stored format. Where several
 * blocks, slices or faces follow each other, each carries its own number as a value, so a wrong
 * offset shows up as a wrong texel.
 */
#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/tests/TextureCodec/DdsTestFiles.h"
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace d3dxtex;
using namespace textest;

// A failed read is recorded as a test failure, but the image is still returned and the calling
// test continues with it.
TextureImage Read(const std::vector<std::uint8_t>& file)
{
    TextureImage image;
    EXPECT_TRUE(IsOk(ReadDds(file, image)));
    return image;
}

// Only the size and the pixel format are set; every other field keeps the default of DdsFields, so
// a test adds flags, depth or mip count itself.
DdsFields MaskFields(std::uint32_t flags, std::uint32_t bits, std::uint32_t r, std::uint32_t g,
                     std::uint32_t b, std::uint32_t a, std::uint32_t width, std::uint32_t height)
{
    DdsFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixelFormatFlags = flags;
    fields.bitCount = bits;
    fields.masks[0] = r;
    fields.masks[1] = g;
    fields.masks[2] = b;
    fields.masks[3] = a;
    return fields;
}

// The data bytes are in file order, lowest byte of a texel first, while texels holds the expected
// values row by row as 0xAARRGGBB.
struct MaskCase
{
    const char* name;
    DdsFields fields;
    std::vector<std::uint8_t> data;
    D3DFORMAT format;
    std::vector<std::uint32_t> texels;
};

TEST(DdsHandBuilt, MaskFormatsDecodeToTheirTexels)
{
    // Narrow channels widen by repeating their top bits. The R5G6B5 bytes 0x10, 0x84 form 0x8410,
    // which is red 16, green 32, blue 16, and these become 0x84, 0x82, 0x84. The A4R4G4B4 bytes
    // 0x5A, 0x1F form 0x1F5A and give 0x11FF55AA. Formats without alpha read as opaque, luminance
    // fills all three colours, and an alpha-only texel has black colour.
    const MaskCase cases[] = {
        {"A8R8G8B8",
         ArgbFields(2, 1),
         {0x30, 0x20, 0x10, 0x80, 0xFF, 0x00, 0x00, 0xFF},
         D3DFMT_A8R8G8B8,
         {0x80102030u, 0xFF0000FFu}},
        // An alpha mask without the alpha flag does not count.
        {"X8R8G8B8",
         MaskFields(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 1, 1),
         {0x30, 0x20, 0x10, 0x00},
         D3DFMT_X8R8G8B8,
         {0xFF102030u}},
        {"A8B8G8R8",
         MaskFields(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 1, 1),
         {0x30, 0x20, 0x10, 0x80},
         D3DFMT_A8B8G8R8,
         {0x80302010u}},
        {"R8G8B8",
         MaskFields(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, 2, 1),
         {1, 2, 3, 4, 5, 6},
         D3DFMT_R8G8B8,
         {0xFF030201u, 0xFF060504u}},
        {"R5G6B5",
         MaskFields(0x40, 16, 0xF800, 0x7E0, 0x1F, 0, 2, 1),
         {0x1F, 0xF8, 0x10, 0x84},
         D3DFMT_R5G6B5,
         {0xFFFF00FFu, 0xFF848284u}},
        {"A1R5G5B5",
         MaskFields(0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 2, 1),
         {0x1F, 0x80, 0x00, 0x7C},
         D3DFMT_A1R5G5B5,
         {0xFF0000FFu, 0x00FF0000u}},
        {"A4R4G4B4",
         MaskFields(0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, 1, 1),
         {0x5A, 0x1F},
         D3DFMT_A4R4G4B4,
         {0x11FF55AAu}},
        {"L8",
         MaskFields(0x20000, 8, 0xFF, 0, 0, 0, 2, 2),
         {0x00, 0x40, 0x80, 0xFF},
         D3DFMT_L8,
         {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu}},
        {"A8L8", MaskFields(0x20001, 16, 0xFF, 0, 0, 0xFF00, 1, 1), {0x40, 0x90}, D3DFMT_A8L8, {0x90404040u}},
        {"A8", MaskFields(0x2, 8, 0, 0, 0, 0xFF, 2, 1), {0x7F, 0xFF}, D3DFMT_A8, {0x7F000000u, 0xFF000000u}},
    };
    for (const MaskCase& c : cases)
    {
        const TextureImage image = Read(BuildDdsFile(c.fields, c.data));
        ASSERT_EQ(image.format, c.format) << c.name;
        EXPECT_EQ(image.levels.size(), 1u) << c.name;
        EXPECT_EQ(LevelTexels(image), c.texels) << c.name << ": " << Hex(LevelTexels(image));
    }
}

TEST(DdsHandBuilt, Dxt1BlockDecodesToItsPalette)
{
    // Red over blue, each row indices 0, 1, 2, 3.
    const std::vector<std::uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    DdsFields fields = FourCCFields(FourCC("DXT1"), 4, 4);
    fields.flags |= 0x80000; // linear size
    // One 4 x 4 DXT1 block takes 8 bytes, which is the whole level.
    fields.pitch = 8;
    const TextureImage image = Read(BuildDdsFile(fields, block));
    ASSERT_EQ(image.format, D3DFMT_DXT1);
    // The first colour 0xF800 is greater than the second, 0x001F, which selects the palette of
    // four opaque colours. Index 2 is two thirds red and one third blue, giving AA and 55, and
    // index 3 is the reverse. The byte 0xE4 holds the indices 0, 1, 2, 3 from its lowest bits up.
    const std::vector<std::uint32_t> row = {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu};
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < 4; ++i)
    {
        expected.insert(expected.end(), row.begin(), row.end());
    }
    EXPECT_EQ(LevelTexels(image), expected) << Hex(LevelTexels(image));
}

TEST(DdsHandBuilt, Dxt5MipChainSplitsIntoWholeBlocks)
{
    // 8 x 6 with 4 levels: 2 x 2 blocks, then 1 block each for 4 x 3, 2 x 1 and 1 x 1.
    DdsFields fields = FourCCFields(FourCC("DXT5"), 8, 6);
    fields.flags |= 0x20000;
    fields.mipCount = 4;
    std::vector<std::uint8_t> data;
    // Seven blocks make up the chain: 0 to 3 for the top level, then 4, 5 and 6 for one level
    // each. A height of 6 still needs two block rows.
    for (std::uint8_t block = 0; block < 7; ++block)
    {
        // Alpha a0 = a1 = block number * 10, every index 0; colour white.
        const std::uint8_t alpha = static_cast<std::uint8_t>(block * 10);
        // With both alpha end points equal, index 0 gives that alpha to all 16 texels, so a
        // texel's alpha tells which block it came from.
        data.insert(data.end(), {alpha, alpha, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    }
    const TextureImage image = Read(BuildDdsFile(fields, data));
    ASSERT_EQ(image.mipLevels, 4u);
    const UINT widths[] = {8, 4, 2, 1};
    const UINT heights[] = {6, 3, 1, 1};
    // Each side halves and rounds down but never falls below 1, so height 6 gives 3, 1 and 1.
    for (UINT mip = 0; mip < 4; ++mip)
    {
        EXPECT_EQ(image.Level(0, mip).width, widths[mip]);
        EXPECT_EQ(image.Level(0, mip).height, heights[mip]);
    }
    // The index is row * 8 + column. Row 4, column 0 lies in block 2 with alpha 20, or 0x14; row
    // 5, column 7 lies in block 3 with alpha 30, or 0x1E.
    const std::vector<std::uint32_t> top = LevelTexels(image, 0, 0);
    EXPECT_EQ(top[0], 0x00FFFFFFu);         // block 0
    EXPECT_EQ(top[4], 0x0AFFFFFFu);         // block 1, top right
    EXPECT_EQ(top[4 * 8], 0x14FFFFFFu);     // block 2, second block row
    EXPECT_EQ(top[5 * 8 + 7], 0x1EFFFFFFu); // block 3, last texel of the level
    // Only the 4 x 3 texels inside the level are returned, not the fourth row of its block. Block
    // 4 has alpha 40, or 0x28, and the last level takes block 6 with 60, or 0x3C.
    EXPECT_EQ(LevelTexels(image, 0, 1), std::vector<std::uint32_t>(12, 0x28FFFFFFu));
    EXPECT_EQ(LevelTexels(image, 0, 3), std::vector<std::uint32_t>{0x3CFFFFFFu});
}

TEST(DdsHandBuilt, VolumeLevelsHoldTheirSlices)
{
    DdsFields fields = ArgbFields(2, 2);
    fields.flags |= 0x800000 | 0x20000;
    fields.depth = 2;
    fields.mipCount = 2;
    fields.caps |= 0x8;
    fields.caps2 = 0x200000;
    std::vector<std::uint8_t> data;
    // The texel number goes into the blue byte, which is stored first. Texels 0 to 3 are the first
    // slice, 4 to 7 the second, and 8 is the next level, whose depth has halved as well.
    for (std::uint8_t texel = 0; texel < 9; ++texel) // 2 x 2 x 2, then 1 x 1 x 1
    {
        data.insert(data.end(), {texel, 0, 0, 0xFF});
    }
    const TextureImage image = Read(BuildDdsFile(fields, data));
    EXPECT_EQ(image.resourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(image.depth, 2u);
    // A slice is 2 rows of 2 texels with 4 bytes each.
    EXPECT_EQ(image.Level(0, 0).slicePitch, 16u);
    EXPECT_EQ(LevelTexels(image, 0, 0),
              (std::vector<std::uint32_t>{0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                                          0xFF000005u, 0xFF000006u, 0xFF000007u}));
    EXPECT_EQ(LevelTexels(image, 0, 1), std::vector<std::uint32_t>{0xFF000008u});
}

TEST(DdsHandBuilt, CubeFacesFollowEachOther)
{
    DdsFields fields = ArgbFields(1, 1);
    fields.caps |= 0x8;
    fields.caps2 = 0x200 | 0xFC00;
    std::vector<std::uint8_t> data;
    // Each face is a single texel with its number in blue, so faces read in another order would
    // fail below.
    for (std::uint8_t face = 0; face < 6; ++face)
    {
        data.insert(data.end(), {face, 0, 0, 0xFF});
    }
    const TextureImage image = Read(BuildDdsFile(fields, data));
    ASSERT_EQ(image.resourceType, D3DRTYPE_CUBETEXTURE);
    ASSERT_EQ(image.faceCount, 6u);
    for (UINT face = 0; face < 6; ++face)
    {
        EXPECT_EQ(LevelTexels(image, face, 0), std::vector<std::uint32_t>{0xFF000000u | face});
    }
}

TEST(DdsHandBuilt, FloatFormatsByNumberAndMipCountOnlyWithItsFlag)
{
    DdsFields fields = FourCCFields(114, 2, 1); // D3DFMT_R32F
    fields.mipCount = 2;                        // ignored: no mip-count flag
    // The two floats fill the 2 x 1 level exactly. If the count of 2 were honoured, a second level
    // would need 4 more bytes and the read would fail. The value -2 lies outside 0 to 1, so the
    // byte comparison would also catch clamping.
    const float values[2] = {0.5f, -2.0f};
    std::vector<std::uint8_t> data(sizeof values);
    std::memcpy(data.data(), values, sizeof values);
    const TextureImage image = Read(BuildDdsFile(fields, data));
    EXPECT_EQ(image.format, D3DFMT_R32F);
    EXPECT_EQ(image.mipLevels, 1u);
    EXPECT_EQ(image.levels[0].bytes, data);

    // A count of 0 with the flag means one level.
    DdsFields zero = ArgbFields(1, 1);
    zero.flags |= 0x20000;
    EXPECT_EQ(Read(BuildDdsFile(zero, {1, 2, 3, 4})).mipLevels, 1u);

    // Bytes after the last level are ignored.
    EXPECT_EQ(Read(BuildDdsFile(ArgbFields(1, 1), {1, 2, 3, 4, 5, 6})).levels[0].bytes,
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

} // namespace
