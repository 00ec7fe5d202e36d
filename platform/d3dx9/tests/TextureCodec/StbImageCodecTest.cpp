/*
 * Checks the encoding and decoding of PNG, JPEG and TGA pictures by sending them both ways through
 * memory: texels go into an image, the image into a byte vector, and the decoder turns those bytes
 * back into an image whose texels are compared as A8R8G8B8 values. PNG and TGA must give back the
 * same texels, while JPEG gets a tolerance. Other cases start from bytes written by hand, or from
 * encoded files that are cut or altered, and expect an error. Failed calls must also leave their
 * output as it was, which several cases check.
 */
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

using namespace d3dxtex;
using namespace textest;

// A smooth picture (JPEG's favourite) with alpha varying across it.
std::vector<std::uint32_t> Gradient(UINT width, UINT height)
{
    // The channels are merged without masking, so each must stay within its byte: at 32 x 24 red
    // runs from 40 to 195 and blue reaches 90 + (31 + 23) * 2 = 198. In a larger picture blue
    // would spill into green once x + y passes 82.
    std::vector<std::uint32_t> texels;
    for (UINT y = 0; y < height; ++y)
    {
        for (UINT x = 0; x < width; ++x)
        {
            const std::uint32_t r = 40 + x * 160 / width;
            const std::uint32_t g = 200 - y * 150 / height;
            const std::uint32_t b = 90 + (x + y) * 2;
            // Alpha runs from 0 in the first column to 255 in the last. The divisor is width - 1,
            // so the width must be at least 2.
            const std::uint32_t a = (x * 255 / (width - 1)) & 0xFFu;
            texels.push_back((a << 24) | (r << 16) | (g << 8) | b);
        }
    }
    return texels;
}

// The largest difference found in one colour channel of one texel. The index runs over a, so b
// must be at least as long; an empty a gives 0.
int MaxColourError(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // Shifts 0, 8 and 16 pick blue, green and red. Alpha is left out, so an opaque JPEG can be
        // compared with a source whose alpha varies.
        for (int shift = 0; shift < 24; shift += 8)
        {
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                             static_cast<int>((b[i] >> shift) & 0xFF)));
        }
    }
    return worst;
}

// Takes the list by value, so the caller's texels keep their own alpha. The result is what an
// X8R8G8B8 image is expected to read back as.
std::vector<std::uint32_t> Opaque(std::vector<std::uint32_t> texels)
{
    for (std::uint32_t& texel : texels)
    {
        texel |= 0xFF000000u;
    }
    return texels;
}

// A failed decode is recorded but does not end the calling test, which carries on with whatever
// image comes back.
TextureImage Decode(const std::vector<std::uint8_t>& file, D3DXIMAGE_INFO& info)
{
    TextureImage image;
    EXPECT_TRUE(IsOk(DecodeImageFile(file, image, &info)));
    return image;
}

TEST(StbImageCodec, JpegDecodesWithinTolerance)
{
    const std::vector<std::uint32_t> texels = Gradient(32, 24);
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(IsOk(WriteJpg(ArgbImage(32, 24, texels), 95, file)));
    EXPECT_TRUE(HasJpegSignature(file));

    D3DXIMAGE_INFO info{};
    const TextureImage image = Decode(file, info);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    EXPECT_EQ(image.format, D3DFMT_X8R8G8B8); // JPEG has no alpha
    // These two checks are fatal because MaxColourError indexes the source by the decoded length,
    // which has to be 32 * 24 = 768 texels.
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 24u);
    const std::vector<std::uint32_t> decoded = LevelTexels(image);
    EXPECT_LE(MaxColourError(decoded, texels), 8);
    EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](std::uint32_t t) { return t >> 24 == 0xFF; }));
}

TEST(StbImageCodec, PngAndTgaAreLossless)
{
    // The sides differ, so a swap of width and height would show.
    const std::vector<std::uint32_t> texels = Gradient(17, 9);
    // The presence of alpha has to survive the file: an A8 source must come back as A8 and an X8
    // source as X8.
    struct Case
    {
        D3DXIMAGE_FILEFORMAT fileFormat;
        D3DFORMAT sourceFormat;
        D3DFORMAT decodedFormat;
    };
    const Case cases[] = {
        {D3DXIFF_PNG, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
        {D3DXIFF_PNG, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
        {D3DXIFF_TGA, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
        {D3DXIFF_TGA, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
    };
    for (const Case& c : cases)
    {
        const TextureImage source = ArgbImage(17, 9, texels, c.sourceFormat);
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(IsOk(EncodeImageFile(source, c.fileFormat, file)));
        D3DXIMAGE_INFO info{};
        // The header query must report the facts by itself, so it is checked before Decode fills
        // the same info again.
        ASSERT_TRUE(IsOk(GetImageInfoFromFileInMemory(file, info)));
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat);
        EXPECT_EQ(info.Width, 17u);
        EXPECT_EQ(info.Height, 9u);
        EXPECT_EQ(info.Depth, 1u);
        EXPECT_EQ(info.MipLevels, 1u);
        EXPECT_EQ(info.Format, c.decodedFormat);
        EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);

        const TextureImage image = Decode(file, info);
        EXPECT_EQ(image.format, c.decodedFormat);
        // With A8 the gradient must return bit for bit, alpha included. With X8 the gradient's
        // alpha is not kept, so each texel is expected with 0xFF there.
        EXPECT_EQ(LevelTexels(image), c.decodedFormat == D3DFMT_A8R8G8B8 ? texels : Opaque(texels))
            << "file format " << c.fileFormat;
    }
}

TEST(StbImageCodec, HandBuiltUncompressedTga)
{
    // 2 x 1, 24 bits, rows stored top first; pixels in blue, green, red order.
    const std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0,  0,    0,    0,    0,    0,    0,    0,
                                           2, 0, 1, 0, 24, 0x20, 0x30, 0x20, 0x10, 0xFF, 0x00, 0x00};
    // The 18 header bytes give type 2, a size of 2 x 1 in little-endian words, 24 bits a pixel and
    // 0x20 for the top row first. The pixel bytes 30 20 10 become 0xFF102030, and FF 00 00 becomes
    // pure blue, 0xFF0000FF.
    D3DXIMAGE_INFO info{};
    const TextureImage image = Decode(tga, info);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
    EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(LevelTexels(image), (std::vector<std::uint32_t>{0xFF102030u, 0xFF0000FFu}));

    // Without its last byte the file holds five of its six pixel bytes. That must be reported as
    // truncation, with the output image still empty.
    TextureImage untouched;
    const std::vector<std::uint8_t> cut(tga.begin(), tga.end() - 1);
    EXPECT_EQ(DecodeImageFile(cut, untouched).error, CodecError::Truncated);
    EXPECT_TRUE(untouched.levels.empty());
}

TEST(StbImageCodec, SavesTheTopLevelOfAnyConvertibleFormat)
{
    // A DXT5 image with mips saves its decompressed top level.
    TextureImage source = ArgbImage(8, 8, Gradient(8, 8));
    TextureImage compressed;
    ASSERT_TRUE(IsOk(ConvertTextureImage(source, D3DFMT_DXT5, compressed)));
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(IsOk(WriteTga(compressed, file)));
    D3DXIMAGE_INFO info{};
    // The comparison is with the texels of the DXT5 image, not with the gradient: block
    // compression is lossy, and only the trip through the TGA has to be exact.
    EXPECT_EQ(LevelTexels(Decode(file, info)), LevelTexels(compressed));

    // A volume saves its first slice.
    TextureImage volume = PatternImage({D3DFMT_A8R8G8B8, D3DRTYPE_VOLUMETEXTURE, 2, 2, 3, 1}, 5);
    ASSERT_TRUE(IsOk(WritePng(volume, file)));
    // The texels come slice after slice, 2 * 2 * 3 = 12 in all, so the first 4 are the slice the
    // PNG should hold.
    const std::vector<std::uint32_t> all = LevelTexels(volume);
    EXPECT_EQ(LevelTexels(Decode(file, info)), std::vector<std::uint32_t>(all.begin(), all.begin() + 4));

    const TextureImage floats = PatternImage({D3DFMT_R32F, D3DRTYPE_TEXTURE, 2, 2, 1, 1}, 6);
    // The vector still holds the PNG here. Both refused calls, one for its source format and one
    // for its file format, must leave those bytes as they are.
    const std::vector<std::uint8_t> before = file;
    EXPECT_EQ(WriteJpg(floats, 90, file).error, CodecError::UnsupportedFormat);
    EXPECT_EQ(EncodeImageFile(source, D3DXIFF_BMP, file).error, CodecError::UnsupportedFormat);
    EXPECT_EQ(file, before);
}

TEST(StbImageCodec, TruncationAtEveryByteIsReported)
{
    // stb_image alone would pad a cut TGA or JPEG with zeros and call it a picture.
    const TextureImage source = ArgbImage(16, 16, Gradient(16, 16));
    for (const D3DXIMAGE_FILEFORMAT fileFormat : {D3DXIFF_PNG, D3DXIFF_JPG, D3DXIFF_TGA})
    {
        std::vector<std::uint8_t> whole;
        ASSERT_TRUE(IsOk(EncodeImageFile(source, fileFormat, whole)));
        // Tries every proper prefix, from no bytes at all to one byte short, so the cut falls in
        // the signature, the header and the pixel data in turn. The full length is left out
        // because it has to decode.
        for (std::size_t length = 0; length < whole.size(); ++length)
        {
            const std::vector<std::uint8_t> cut(whole.begin(),
                                                whole.begin() + static_cast<std::ptrdiff_t>(length));
            // The output starts as an L8 image, a format the A8R8G8B8 source would not come back
            // as, so the format check below shows whether a failed call replaced it.
            TextureImage image = PatternImage({D3DFMT_L8, D3DRTYPE_TEXTURE, 1, 1, 1, 1}, 1);
            const CodecStatus status = DecodeImageFile(cut, image);
            ASSERT_FALSE(status.Ok()) << "file format " << fileFormat << " cut to " << length << " bytes";
            // The right error depends on where the cut falls: a prefix of a few bytes may be too
            // short to be recognised as any format, so three errors are accepted.
            EXPECT_TRUE(status.error == CodecError::Truncated || status.error == CodecError::DecodeFailed ||
                        status.error == CodecError::UnknownFileFormat)
                << CodecErrorName(status.error);
            EXPECT_FALSE(status.message.empty());
            EXPECT_EQ(image.format, D3DFMT_L8) << "a failed decode must leave the image alone";
        }
    }
}

// The JPEG marker that opens a scan header, used below to find the table selectors in an encoded
// file.
constexpr std::uint8_t kStartOfScan[2] = {0xFF, 0xDA};

TEST(StbImageCodec, OversizedUnknownOrHostileFilesAreRefusedBeforeDecoding)
{
    // An uncompressed true-colour TGA of 20000 x 10 pixels: too wide for a texture.
    std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x4E, 10, 0, 32, 8};
    // The width bytes 20 4E read as 0x4E20 = 20000. All 800000 pixel bytes are supplied, so the
    // width and not a truncation is what must be refused.
    tga.resize(tga.size() + 20000 * 10 * 4);
    TextureImage image;
    const CodecStatus tooLarge = DecodeImageFile(tga, image);
    EXPECT_EQ(tooLarge.error, CodecError::TooLarge) << tooLarge.message;

    // The letters BM mark a bitmap, which is recognised but not supported. The empty input and the
    // 40 equal bytes match no format and so give a different error.
    EXPECT_EQ(DecodeImageFile(std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0}, image).error,
              CodecError::UnsupportedFormat);
    EXPECT_EQ(DecodeImageFile(std::vector<std::uint8_t>{}, image).error, CodecError::UnknownFileFormat);
    EXPECT_EQ(DecodeImageFile(std::vector<std::uint8_t>(40, 0xEE), image).error,
              CodecError::UnknownFileFormat);
    EXPECT_TRUE(image.levels.empty());

    // A Huffman table of 272 symbols: stb_image would write past its tables.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x23, 0x00};
    // The segment length 0x0123 = 291 covers its own 2 bytes, 1 table byte, 16 counts and 272
    // symbols. It is consistent, so the fault lies in the counts alone: 16 * 17 = 272 is more than
    // the 256 values a one-byte symbol can have.
    jpeg.insert(jpeg.end(), 16, 17);
    jpeg.insert(jpeg.end(), 272, 0);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    const CodecStatus huffman = DecodeImageFile(jpeg, image);
    EXPECT_EQ(huffman.error, CodecError::DecodeFailed) << huffman.message;

    // A scan that uses an AC table no segment defined: stb_image would read an uninitialised table.
    std::vector<std::uint8_t> undefinedTable;
    ASSERT_TRUE(IsOk(WriteJpg(ArgbImage(8, 8, Gradient(8, 8)), 90, undefinedTable)));
    const auto scan =
        std::search(undefinedTable.begin(), undefinedTable.end(), kStartOfScan, kStartOfScan + 2);
    ASSERT_NE(scan, undefinedTable.end());
    // After the marker come two length bytes, the component count and the first component's id, so
    // offset 6 is its selector byte: DC table in the high half, AC table in the low half.
    scan[6] = 0x03; // first component: DC table 0, AC table 3
    const CodecStatus undefined = DecodeImageFile(undefinedTable, image);
    EXPECT_EQ(undefined.error, CodecError::DecodeFailed) << undefined.message;

    // A whole PNG whose header declares a width of 0 is a PNG that fails to decode.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', //
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R',  0, 0, 0, 0,
                                           0,    0,   0,   1,   8,    6,    0,    0,    0, //
                                           0,    0,   0,   0,                              //
                                           0,    0,   0,   0,   'I',  'E',  'N',  'D',  0, 0, 0, 0};
    EXPECT_EQ(DecodeImageFile(png, image).error, CodecError::DecodeFailed);
}

} // namespace
