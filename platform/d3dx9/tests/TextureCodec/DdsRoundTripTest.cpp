/*
 * Sends images through the DDS writer and reader and expects the same image back. The first test
 * calls WriteDds and ReadDds directly, compares storage byte for byte and checks that the image
 * information read from the same file agrees. The second converts a small picture to several
 * formats, goes through the general encode and decode entry points and compares decoded texels.
 * The last gives the writer images it must refuse and checks that the output buffer is left as it
 * was.
 */
#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace d3dxtex;
using textest::IsOk;

// D3DFMT_P8 has to stay out of this list: the writer test at the end expects it to be refused.
constexpr D3DFORMAT kEveryFormat[] = {
    D3DFMT_R8G8B8,      D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,
    D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,    D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4,    D3DFMT_X4R4G4B4,    D3DFMT_A8,
    D3DFMT_A2B10G10R10, D3DFMT_A8B8G8R8,    D3DFMT_X8B8G8R8,
    D3DFMT_G16R16,      D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16,
    D3DFMT_L8,          D3DFMT_A8L8,        D3DFMT_L16,
    D3DFMT_R16F,        D3DFMT_G16R16F,     D3DFMT_A16B16G16R16F,
    D3DFMT_R32F,        D3DFMT_G32R32F,     D3DFMT_A32B32G32R32F,
    D3DFMT_DXT1,        D3DFMT_DXT2,        D3DFMT_DXT3,
    D3DFMT_DXT4,        D3DFMT_DXT5,
};

// A differing level count ends this helper through ASSERT_EQ before the loop can index past the
// shorter list, but the calling test carries on after it.
void ExpectSameImage(const TextureImage& actual, const TextureImage& expected)
{
    EXPECT_EQ(actual.format, expected.format);
    EXPECT_EQ(actual.resourceType, expected.resourceType);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.depth, expected.depth);
    EXPECT_EQ(actual.mipLevels, expected.mipLevels);
    EXPECT_EQ(actual.faceCount, expected.faceCount);
    ASSERT_EQ(actual.levels.size(), expected.levels.size());
    for (std::size_t i = 0; i < actual.levels.size(); ++i)
    {
        EXPECT_EQ(actual.levels[i].width, expected.levels[i].width) << "level " << i;
        EXPECT_EQ(actual.levels[i].rowPitch, expected.levels[i].rowPitch) << "level " << i;
        // Comparing inside EXPECT_TRUE makes a mismatch print the level number rather than two
        // whole byte vectors.
        EXPECT_TRUE(actual.levels[i].bytes == expected.levels[i].bytes) << "level " << i;
    }
}

TEST(DdsRoundTrip, EveryFormatAndShapeComesBackBitForBit)
{
    // The format slot is a placeholder that the loop fills in. A level count of 0 asks for the
    // full chain: 7 x 5 gives 7 x 5, 3 x 2 and 1 x 1, and the volume gives 4 x 4 x 3, 2 x 2 x 1
    // and 1 x 1 x 1.
    const TextureShape shapes[] = {
        {D3DFMT_UNKNOWN, D3DRTYPE_TEXTURE, 1, 1, 1, 1},
        {D3DFMT_UNKNOWN, D3DRTYPE_TEXTURE, 7, 5, 1, 0},       // odd sides, full chain
        {D3DFMT_UNKNOWN, D3DRTYPE_TEXTURE, 16, 4, 1, 2},      // part of a chain
        {D3DFMT_UNKNOWN, D3DRTYPE_VOLUMETEXTURE, 4, 4, 3, 0}, // volume, full chain
        {D3DFMT_UNKNOWN, D3DRTYPE_CUBETEXTURE, 8, 8, 1, 2},
    };
    std::uint32_t seed = 1;
    for (const D3DFORMAT format : kEveryFormat)
    {
        for (TextureShape shape : shapes)
        {
            shape.format = format;
            const TextureImage original = textest::PatternImage(shape, seed++);
            std::vector<std::uint8_t> file;
            ASSERT_TRUE(IsOk(WriteDds(original, file))) << format;
            TextureImage read;
            ASSERT_TRUE(IsOk(ReadDds(file, read))) << "format " << format << " type " << shape.resourceType;
            SCOPED_TRACE(testing::Message() << "format " << format << " type " << shape.resourceType << " "
                                            << shape.width << "x" << shape.height << "x" << shape.depth);
            ExpectSameImage(read, original);

            D3DXIMAGE_INFO info{};
            ASSERT_TRUE(IsOk(GetImageInfoFromFileInMemory(file, info)));
            EXPECT_EQ(info.Width, original.width);
            EXPECT_EQ(info.Height, original.height);
            EXPECT_EQ(info.Depth, original.depth);
            EXPECT_EQ(info.MipLevels, original.mipLevels);
            EXPECT_EQ(info.Format, format);
            EXPECT_EQ(info.ResourceType, shape.resourceType);
            EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
        }
    }
}

TEST(DdsRoundTrip, WrittenTexelsDecodeToTheTexelsGiven)
{
    // Channels of 0 and 255, which every format below holds exactly.
    const std::vector<std::uint32_t> texels = {0xFF000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFF000000u,
                                               0xFFFFFFFFu, 0xFF000000u, 0x00000000u, 0xFFFFFFFFu};
    const TextureImage source = textest::ArgbImage(4, 2, texels);
    // DXT1 would not fit in this list: its transparent texels decode to 0, so 0x00FFFFFF could not
    // come back. For the DXT formats the 4 x 2 picture covers half of one 4 x 4 block.
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8B8G8R8,
                                   D3DFMT_A16B16G16R16, D3DFMT_A2R10G10B10, D3DFMT_DXT3, D3DFMT_DXT5})
    {
        TextureImage stored;
        ASSERT_TRUE(IsOk(ConvertTextureImage(source, format, stored)));
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(IsOk(EncodeImageFile(stored, D3DXIFF_DDS, file)));
        TextureImage read;
        D3DXIMAGE_INFO info{};
        ASSERT_TRUE(IsOk(DecodeImageFile(file, read, &info)));
        EXPECT_EQ(info.Format, format);
        EXPECT_EQ(textest::LevelTexels(read), texels) << "format " << format;
    }
}

TEST(DdsWriter, RefusesImagesWhoseStorageDisagreesWithTheirShape)
{
    TextureImage image = textest::PatternImage({D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, 4, 4, 1, 0}, 9);
    // Recognisable content shows whether a refused write touches the buffer; the comparison at the
    // end covers all three calls.
    std::vector<std::uint8_t> file = {1, 2, 3};
    const std::vector<std::uint8_t> before = file;

    TextureImage shortLevel = image;
    // Level 1 is 2 x 2 texels of 4 bytes, so 15 bytes remain where 16 are needed.
    shortLevel.levels[1].bytes.pop_back();
    EXPECT_EQ(WriteDds(shortLevel, file).error, CodecError::BadImage);

    TextureImage missingLevel = image;
    // A full 4 x 4 chain has three levels; two remain while mipLevels is unchanged.
    missingLevel.levels.pop_back();
    EXPECT_EQ(WriteDds(missingLevel, file).error, CodecError::BadImage);

    TextureImage unknown = image;
    unknown.format = D3DFMT_P8;
    EXPECT_EQ(WriteDds(unknown, file).error, CodecError::UnsupportedFormat);
    EXPECT_EQ(file, before);
}

} // namespace
