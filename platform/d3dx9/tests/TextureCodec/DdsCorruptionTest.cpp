/*
 * Damaged DDS files have to be refused with the right error and without touching the caller's
 * image. Three small valid files serve as the starting point: a mip chain, a volume and a DXT1
 * image. One test overwrites header fields in them, the other cuts them off at every length. Each
 * damaged file goes through ReadDds with a sentinel image as output, then through ReadDdsInfo and
 * a generic entry point, whose errors must agree apart from files it cannot recognise as DDS.
 */
#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/tests/TextureCodec/DdsTestFiles.h"
#include "platform/d3dx9/tests/TextureCodec/TextureTestImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

using namespace d3dxtex;
using namespace textest;

// 4 x 4 A8R8G8B8 with three levels (64 + 16 + 4 bytes), pitch stated.
std::vector<std::uint8_t> SmallMipFile()
{
    DdsFields fields = ArgbFields(4, 4);
    fields.flags |= 0x20000;
    fields.mipCount = 3;
    fields.caps |= 0x400008;
    return BuildDdsFile(fields, std::vector<std::uint8_t>(84, 0x5A));
}

// 2 x 2 x 2 A8R8G8B8 volume, one level.
std::vector<std::uint8_t> SmallVolumeFile()
{
    DdsFields fields = ArgbFields(2, 2);
    fields.flags |= 0x800000;
    fields.depth = 2;
    fields.caps2 = 0x200000;
    return BuildDdsFile(fields, std::vector<std::uint8_t>(32, 0xA5));
}

// 8 x 8 DXT1, one level, linear size stated.
std::vector<std::uint8_t> SmallDxtFile()
{
    DdsFields fields = FourCCFields(FourCC("DXT1"), 8, 8);
    fields.flags |= 0x80000;
    fields.pitch = 32;
    return BuildDdsFile(fields, std::vector<std::uint8_t>(32, 0x3C));
}

// One way to damage a file: base builds a fresh valid file, corrupt edits it in place, and
// expected is the error that reading must then give.
struct Corruption
{
    const char* name;
    std::function<std::vector<std::uint8_t>()> base;
    std::function<void(std::vector<std::uint8_t>&)> corrupt;
    CodecError expected;
};

// The returned function overwrites four bytes and leaves the file length alone. It captures by
// value because it runs long after this call has returned.
auto Set(std::size_t offset, std::uint32_t value)
{
    return [offset, value](std::vector<std::uint8_t>& file) { PutU32(file, offset, value); };
}

// Some cases need fields that change together. A pitch that belongs to another width is an error
// of its own, so a case about a larger width also states the matching pitch to reach the check it
// is meant for.
auto SetMany(std::vector<std::pair<std::size_t, std::uint32_t>> values)
{
    return [values](std::vector<std::uint8_t>& file)
    {
        for (const auto& [offset, value] : values)
        {
            PutU32(file, offset, value);
        }
    };
}

// A sentinel image that a failed read must leave exactly as it was.
TextureImage Sentinel()
{
    return PatternImage({D3DFMT_L8, D3DRTYPE_TEXTURE, 3, 3, 1, 1}, 77);
}

// The sentinel is built again for the comparison, which relies on PatternImage giving the same
// bytes for the same arguments. Its L8 format and 3 x 3 size match none of the base files, so even
// a partly written result shows.
void ExpectSentinel(const TextureImage& image)
{
    const TextureImage sentinel = Sentinel();
    EXPECT_EQ(image.format, sentinel.format);
    EXPECT_EQ(image.width, sentinel.width);
    // The level count is asserted before levels[0] is used. A failure here leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].bytes, sentinel.levels[0].bytes);
}

TEST(DdsCorruption, LyingHeadersGiveClearErrors)
{
    const auto mips = SmallMipFile;
    const auto volume = SmallVolumeFile;
    const auto dxt = SmallDxtFile;
    // The expected errors follow from the sizes. A 4 x 4 image has levels of 4, 2 and 1, so a
    // count of 4 is a bad header. A height of 5 needs 80 + 16 + 4 = 100 bytes where 84 exist, so
    // the file is truncated. Four DXT1 levels of 8 x 8 need 32 + 8 + 8 + 8 = 56 bytes of 32. A
    // side of 16384 is within the limit, but 16384 x 16384 x 4 is 1 GiB and exceeds the byte
    // limit. Six cube faces would need 6 * 84 bytes.
    const Corruption cases[] = {
        {"magic", mips, Set(kAtMagic, FourCC("DDX ")), CodecError::BadMagic},
        {"header size", mips, Set(kAtHeaderSize, 123), CodecError::BadHeader},
        {"pixel format size", mips, Set(kAtPixelFormatSize, 0), CodecError::BadHeader},
        {"zero width", mips, Set(kAtWidth, 0), CodecError::BadHeader},
        {"zero height", mips, Set(kAtHeight, 0), CodecError::BadHeader},
        {"huge width", mips, Set(kAtWidth, 0xFFFFFFFFu), CodecError::TooLarge},
        {"width past the limit", mips, SetMany({{kAtWidth, 16385}, {kAtPitch, 16385 * 4}}),
         CodecError::TooLarge},
        {"size past the byte limit", mips,
         SetMany({{kAtWidth, 16384}, {kAtHeight, 16384}, {kAtPitch, 16384 * 4}}), CodecError::TooLarge},
        {"width and pitch beyond the data", mips, SetMany({{kAtWidth, 8}, {kAtPitch, 32}}),
         CodecError::Truncated},
        {"height beyond the data", mips, Set(kAtHeight, 5), CodecError::Truncated},
        {"pitch", mips, Set(kAtPitch, 12345), CodecError::BadHeader},
        {"pitch of another width", mips, Set(kAtPitch, 20), CodecError::BadHeader},
        {"mip count past the chain", mips, Set(kAtMipCount, 4), CodecError::BadHeader},
        {"mip count huge", mips, Set(kAtMipCount, 0xFFFFFFFFu), CodecError::BadHeader},
        {"mip count beyond the data", SmallDxtFile,
         SetMany({{kAtFlags, 0x1007 | 0x80000 | 0x20000}, {kAtMipCount, 4}}), CodecError::Truncated},
        {"unknown fourcc", dxt, Set(kAtFourCC, FourCC("DXT9")), CodecError::UnsupportedFormat},
        {"fourcc zero", dxt, Set(kAtFourCC, 0), CodecError::UnsupportedFormat},
        {"fourcc of a paletted format", dxt, Set(kAtFourCC, 41), CodecError::UnsupportedFormat},
        {"linear size", dxt, Set(kAtPitch, 33), CodecError::BadHeader},
        {"unknown masks", mips, Set(kAtRedMask, 0x0F0F0F0F), CodecError::UnsupportedFormat},
        {"bit count", mips, Set(kAtBitCount, 31), CodecError::UnsupportedFormat},
        {"no format kind", mips, Set(kAtPixelFormatFlags, 0), CodecError::UnsupportedFormat},
        {"depth zero", volume, Set(kAtDepth, 0), CodecError::BadHeader},
        {"depth beyond the data", volume, Set(kAtDepth, 3), CodecError::Truncated},
        {"depth past the limit", volume, Set(kAtDepth, 16385), CodecError::TooLarge},
        {"depth without the volume flag", volume, Set(kAtCaps2, 0), CodecError::BadHeader},
        {"volume and cube", volume, Set(kAtCaps2, 0x200000 | 0x200 | 0xFC00), CodecError::BadHeader},
        {"cube with five faces", mips, Set(kAtCaps2, 0x200 | 0x7C00), CodecError::UnsupportedFormat},
        {"cube of non-square faces", SmallVolumeFile,
         SetMany({{kAtCaps2, 0x200 | 0xFC00}, {kAtWidth, 1}, {kAtPitch, 4}, {kAtDepth, 0}}),
         CodecError::BadHeader},
        {"cube beyond the data", mips, Set(kAtCaps2, 0x200 | 0xFC00), CodecError::Truncated},
    };
    for (const Corruption& c : cases)
    {
        std::vector<std::uint8_t> file = c.base();
        {
            TextureImage intact;
            // The undamaged file is read first, so that the error below can only come from the
            // corruption.
            ASSERT_TRUE(IsOk(ReadDds(file, intact))) << c.name << ": base file must read";
        }
        c.corrupt(file);
        TextureImage image = Sentinel();
        const CodecStatus status = ReadDds(file, image);
        EXPECT_EQ(status.error, c.expected)
            << c.name << ": got " << CodecErrorName(status.error) << " (" << status.message << ")";
        // The message has to name the file kind as well as carry the error code.
        EXPECT_NE(status.message.find("DDS"), std::string::npos) << c.name << ": " << status.message;
        ExpectSentinel(image);

        D3DXIMAGE_INFO info{};
        // Reading only the info must give the same errors, Truncated included, so it has to weigh
        // the sizes in the header against the file length.
        EXPECT_EQ(ReadDdsInfo(file, info).error, c.expected) << c.name;
        // Without the magic the file is no DDS at all to the generic entry.
        EXPECT_EQ(GetImageInfoFromFileInMemory(file, info).error,
                  c.expected == CodecError::BadMagic ? CodecError::UnknownFileFormat : c.expected)
            << c.name;
    }
}

TEST(DdsCorruption, TruncationAtEveryByteIsReported)
{
    for (const auto& make : {SmallMipFile, SmallVolumeFile, SmallDxtFile})
    {
        const std::vector<std::uint8_t> whole = make();
        // The loop stops one byte short of the whole file, which would read without error. Length
        // 0 is included and also counts as truncated.
        for (std::size_t length = 0; length < whole.size(); ++length)
        {
            // An exact-size copy, so that any read past the end is caught by the address sanitizer.
            const std::vector<std::uint8_t> cut(whole.begin(),
                                                whole.begin() + static_cast<std::ptrdiff_t>(length));
            TextureImage image = Sentinel();
            const CodecStatus status = ReadDds(cut, image);
            // An assertion ends the test at the first wrong length, which avoids a failure message
            // for each of the remaining ones.
            ASSERT_EQ(status.error, CodecError::Truncated)
                << "length " << length << ": " << CodecErrorName(status.error) << " " << status.message;
            ExpectSentinel(image);
            D3DXIMAGE_INFO info{};
            ASSERT_EQ(ReadDdsInfo(cut, info).error, CodecError::Truncated) << "length " << length;
            // The sentinel was checked above because the same image is now the output of the
            // generic decoder. A cut shorter than the four magic bytes, such as length 3, cannot
            // be recognised as DDS, so UnknownFileFormat is accepted as well as Truncated.
            const CodecError decoded = DecodeImageFile(cut, image).error;
            EXPECT_TRUE(decoded == CodecError::Truncated || decoded == CodecError::UnknownFileFormat)
                << "length " << length << ": " << CodecErrorName(decoded);
        }
    }
}

} // namespace
