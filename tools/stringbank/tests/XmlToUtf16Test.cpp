/*
 * Runs the converter in memory on small documents and compares the result as UTF-16 text. The
 * helpers check the byte-order mark and strip it, so the expected strings hold the document alone.
 * Failing inputs call the converter directly, because Convert expects success.
 */
#include "tools/stringbank/XmlToUtf16.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The UTF-16 text of converted bytes, after checking the byte-order mark.
std::u16string DecodeLittleEndian(const std::string& bytes)
{
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    // Starts past the mark and pairs low byte with high byte; the bound keeps a lone last byte
    // from being read as half a unit.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

std::u16string Convert(const std::string& utf8)
{
    std::string out;
    std::string error;
    EXPECT_TRUE(stringbank::ConvertXmlToUtf16(utf8, out, error)) << error;
    return DecodeLittleEndian(out);
}

TEST(XmlToUtf16, ConvertsEveryPlaneAndDropsTheUtf8ByteOrderMark)
{
    // The text holds sequences of one, two, three and four bytes; the last becomes a surrogate
    // pair.
    EXPECT_EQ(Convert("\xEF\xBB\xBF<a>Caf\xC3\xA9 \xE3\x82\xB8 \xF0\x9F\x98\x80</a>"),
              u"<a>Caf\u00E9 \u30B8 \U0001F600</a>");
}

TEST(XmlToUtf16, DeclaresTheNewEncoding)
{
    EXPECT_EQ(Convert("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>"),
              u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a/>");
    EXPECT_EQ(Convert("<?xml version='1.0' encoding='utf-8'?><a/>"),
              u"<?xml version='1.0' encoding='UTF-16'?><a/>");
    // With no encoding in the declaration, an attribute of that name on an element must survive
    // unchanged.
    EXPECT_EQ(Convert("<?xml version=\"1.0\"?><a encoding=\"x\"/>"),
              u"<?xml version=\"1.0\"?><a encoding=\"x\"/>");
}

TEST(XmlToUtf16, RefusesInvalidUtf8WithItsLineAndKeepsTheOutput)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"sequence cut at the end", "<a>\n\xE3\x82"},
        {"stray continuation byte", "<a>\n\x80</a>"},
        {"overlong form", "<a>\n\xC0\xAF</a>"},
        {"encoded surrogate", "<a>\n\xED\xA0\x80</a>"},
        {"above U+10FFFF", "<a>\n\xF4\x90\x80\x80</a>"},
        {"impossible lead byte", "<a>\n\xF8\x88\x80\x80\x80</a>"},
        {"lead byte without its continuation", "<a>\n\xC3(</a>"},
    };
    for (const auto& c : cases)
    {
        // A marker value, to show that a refusal does not clear or partly fill the output.
        std::string out = "untouched";
        std::string error;
        EXPECT_FALSE(stringbank::ConvertXmlToUtf16(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find("line 2"), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out, "untouched") << c.what;
    }
}

} // namespace
