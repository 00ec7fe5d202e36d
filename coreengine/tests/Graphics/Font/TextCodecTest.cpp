// The font text decoders read exactly the bytes they are given: every sequence below sits at the
// very end of a buffer of its own size, so a read past it is caught by the address sanitizer.

#include "coreengine/Graphics/Font/TextCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// One byte sequence and what the decoder must make of it. A code point of -1 stands for a refused
// sequence, and a refused sequence still has a non-zero advance.
struct TDecodeCase
{
    // Also becomes the test's name with punctuation and spaces turned into underscores, so two
    // names must still differ after that.
    const char* name;
    int encoding;
    std::vector<std::uint8_t> bytes;
    int codePoint;
    std::size_t advance;
};

// The bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 0xE9. UTF-16 is read low byte first: 0x3D 0xD8
// 0x00 0xDE are the units 0xD83D and 0xDE00, so 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Refused
// UTF-8 moves on by one byte however long the lead claims to be; refused UTF-16 moves by one unit,
// or by the single byte that is left.
const TDecodeCase kDecodeCases[] = {
    {"byte above 127", kTextEncodingBytes, {0xE9}, 0xE9, 1},
    {"UTF-8 ASCII", kTextEncodingUTF8, {'A'}, 'A', 1},
    {"UTF-8 two bytes", kTextEncodingUTF8, {0xC3, 0xA9}, 0xE9, 2},
    {"UTF-8 three bytes", kTextEncodingUTF8, {0xE3, 0x81, 0x82}, 0x3042, 3},
    {"UTF-8 four bytes", kTextEncodingUTF8, {0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
    {"UTF-8 two-byte lead in the last position", kTextEncodingUTF8, {0xC3}, -1, 1},
    {"UTF-8 three-byte lead one short", kTextEncodingUTF8, {0xE3, 0x81}, -1, 1},
    {"UTF-8 four-byte lead in the last position", kTextEncodingUTF8, {0xF0}, -1, 1},
    {"UTF-8 lead followed by no continuation", kTextEncodingUTF8, {0xC3, 0x41}, -1, 1},
    {"UTF-8 overlong lead", kTextEncodingUTF8, {0xC1, 0x81}, -1, 1},
    {"UTF-8 lone continuation", kTextEncodingUTF8, {0x80}, -1, 1},
    {"UTF-8 five-byte lead", kTextEncodingUTF8, {0xF8, 0x80, 0x80, 0x80, 0x80}, -1, 1},
    {"UTF-16 unit", kTextEncodingUTF16, {0x42, 0x30}, 0x3042, 2},
    {"UTF-16 surrogate pair", kTextEncodingUTF16, {0x3D, 0xD8, 0x00, 0xDE}, 0x1F600, 4},
    {"UTF-16 high surrogate in the last position", kTextEncodingUTF16, {0x3D, 0xD8}, -1, 2},
    {"UTF-16 lone low surrogate", kTextEncodingUTF16, {0x00, 0xDE, 0x41, 0x00}, -1, 2},
    {"UTF-16 high surrogate before a letter", kTextEncodingUTF16, {0x3D, 0xD8, 0x41, 0x00}, -1, 2},
    {"UTF-16 odd last byte", kTextEncodingUTF16, {0x41}, -1, 1},
};

class DecodeTest : public ::testing::TestWithParam<TDecodeCase>
{
};

TEST_P(DecodeTest, DecodesOneCharacterWithinTheLength)
{
    const TDecodeCase& c = GetParam();
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.bytes.size()]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    std::size_t position = 0;
    EXPECT_EQ(c.codePoint, DecodeTextCharacter(c.encoding, exact.get(), c.bytes.size(), &position));
    // Checked for refused sequences too: a caller that loops over a text relies on the position
    // moving on.
    EXPECT_EQ(c.advance, position);
}

INSTANTIATE_TEST_SUITE_P(Sequences, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<TDecodeCase>& caseInfo)
                         {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name. The cast is needed because isalnum is undefined
                             // for negative char values.
                             for (const char* c = caseInfo.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(TextEncodeTest, EncodersRoundTripThroughTheDecodersAndRefuseWhatNoEncodingHolds)
{
    // The values sit on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000, up to the last code point.
    for (int codePoint : {0x00, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF})
    {
        std::uint8_t bytes[4] = {};
        const int utf8 = EncodeUTF8(codePoint, bytes);
        // Stops the test here, because a -1 cast to size_t below would become an enormous length.
        ASSERT_GT(utf8, 0) << codePoint;
        std::size_t position = 0;
        EXPECT_EQ(codePoint,
                  DecodeTextCharacter(kTextEncodingUTF8, bytes, static_cast<std::size_t>(utf8), &position));
        EXPECT_EQ(static_cast<std::size_t>(utf8), position);
        // With false the low byte comes first, the order in which the decoder reads units.
        const int utf16 = EncodeUTF16(codePoint, false, bytes);
        EXPECT_EQ(codePoint < 0x10000 ? 2 : 4, utf16);
        position = 0;
        EXPECT_EQ(codePoint,
                  DecodeTextCharacter(kTextEncodingUTF16, bytes, static_cast<std::size_t>(utf16), &position));
    }
    std::uint8_t bytes[4] = {};
    for (int bad : {-1, 0xD800, 0xDFFF, 0x110000})
    {
        EXPECT_EQ(-1, EncodeUTF8(bad, bytes)) << bad;
        EXPECT_EQ(-1, EncodeUTF16(bad, true, bytes)) << bad;
    }
    // With true the high byte comes first: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and lower ten bits 0x200 give 0xDE00.
    ASSERT_EQ(4, EncodeUTF16(0x1F600, true, bytes));
    EXPECT_EQ((std::vector<std::uint8_t>{0xD8, 0x3D, 0xDE, 0x00}),
              std::vector<std::uint8_t>(bytes, bytes + 4));
}

TEST(TextEncodeTest, FindGivesTheFirstStartOfTheCharacterBetweenTwoPositions)
{
    // Byte offsets: a at 0, the first pair at 2 to 5, b at 6, the second pair at 8 to 11.
    const std::u16string text = u"a\U0001F600b\U0001F600";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size() * 2;
    EXPECT_EQ(2, FindTextCharacter(kTextEncodingUTF16, bytes, length, 0, length, 0x1F600));
    EXPECT_EQ(8, FindTextCharacter(kTextEncodingUTF16, bytes, length, 3 * 2, length, 0x1F600));
    // The end is exclusive: the pair starts at byte 2, just outside the range.
    EXPECT_EQ(-1, FindTextCharacter(kTextEncodingUTF16, bytes, length, 0, 2, 0x1F600));
    EXPECT_EQ(-1, FindTextCharacter(kTextEncodingUTF16, bytes, length, 0, length, 'c'));
    // Counted in bytes without the terminator: six units make 12.
    EXPECT_EQ(12u, TerminatedTextBytes(kTextEncodingUTF16, text.c_str()));
    EXPECT_EQ(3u, TerminatedTextBytes(kTextEncodingBytes, "abc"));
}

} // namespace
