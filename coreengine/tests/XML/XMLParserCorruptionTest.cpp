// Truncated, corrupted and malformed input: a clear error, never a crash, a hang or a stray read.

#include "coreengine/tests/XML/CheckingCallback.h"
#include "coreengine/tests/XML/RecordingCallback.h"
#include "coreengine/tests/XML/XMLTestText.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using xmltest::ByteOrder;
using xmltest::EncodeUtf16;
using xmltest::ParseAndCheck;
using xmltest::ParseRecorded;

namespace
{

// Small but varied, so that a cut or a changed byte can land inside a declaration, a comment, an
// entity, a character reference, a CDATA section, a line break or a multi-byte character.
const std::string kSmallDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                   "<Round Seconds=\"30\">\r\n"
                                   "  <!-- targets -->\r\n"
                                   "  <Ball Index=\"1\" PosX=\"-12.5\" Name=\"Zoë &amp; 東\"/>\r\n"
                                   "  <Text>a &lt; b &#x1F600;<![CDATA[raw]]></Text>\r\n"
                                   "</Round>\r\n";

// Structure events only: text may legitimately be cut short by a truncation.
std::vector<std::string> Structure(const std::vector<std::string>& events)
{
    std::vector<std::string> kept;
    for (const std::string& e : events)
    {
        if (e.rfind("begin ", 0) == 0 || e.rfind("end ", 0) == 0)
        {
            kept.push_back(e);
        }
    }
    return kept;
}

bool IsPrefix(const std::vector<std::string>& prefix, const std::vector<std::string>& whole)
{
    // The size test must come first: std::equal takes no end for the second range and would read
    // past a shorter one.
    return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

std::string ErrorMessage(const std::string& event)
{
    // Cuts off the leading "error ", which is 6 characters, and the position. For "error Bad @3:7"
    // the mark is found at 9, so 3 characters from 6 on give "Bad". Searching from the back keeps
    // an earlier " @" in the message.
    const std::size_t at = event.rfind(" @");
    return event.substr(6, at - 6);
}

} // namespace

TEST(XMLParserCorruption, TruncationAtEveryByte)
{
    // A cut may lead only to these errors. Any other message would mean that the parser blamed the
    // content for what is merely missing. An encoding error is possible because a cut can split a
    // character or leave too little to recognise the encoding.
    const std::set<std::string> allowedErrors = {
        "Unrecognized encoding (parser does not support UTF-8 language encodings)",
        "Unexpected EOF while parsing XML file",
        "Invalid UTF-8 byte sequence in XML file",
        "Invalid UTF-16 character in XML file",
        "Unexpected end of XML file: element not closed",
        "XML file holds no element",
    };
    const std::vector<std::string> forms = {kSmallDocument,
                                            EncodeUtf16(kSmallDocument, ByteOrder::Little, true),
                                            EncodeUtf16(kSmallDocument, ByteOrder::Big, false)};
    for (const std::string& full : forms)
    {
        const auto whole = ParseRecorded(full);
        // The full document has to parse, or comparing its truncated forms with it would prove
        // nothing.
        ASSERT_EQ(whole.events.back(), "finish");
        const auto wholeStructure = Structure(whole.events);
        for (std::size_t length = 0; length < full.size(); ++length)
        {
            SCOPED_TRACE(length);
            const std::string cut = full.substr(0, length);
            HRESULT hr = E_FAIL;
            // The same bytes are parsed twice: this run checks the rules for events, the next one
            // records their content.
            EXPECT_EQ(ParseAndCheck(cut, &hr), "");
            const auto rec = ParseRecorded(cut);
            // Begin lines include the attributes, so this also fails if a cut tag is reported with
            // just some of them.
            EXPECT_TRUE(IsPrefix(Structure(rec.events), wholeStructure));
            // A cut can still succeed when it removes nothing but the line break after the closing
            // root tag.
            if (hr != S_OK)
            {
                ASSERT_EQ(rec.Errors().size(), 1u);
                EXPECT_EQ(allowedErrors.count(ErrorMessage(rec.Errors()[0])), 1u) << rec.Errors()[0];
            }
        }
    }
}

TEST(XMLParserCorruption, RandomByteCorruption)
{
    // The seed is fixed and the standard defines this generator's sequence, so the round number in
    // a failure message is enough to find the same bytes again.
    std::mt19937 random(20240611);
    // The larger form spans several decoded windows.
    std::string large = "<Doc>";
    for (int i = 0; i < 40; ++i)
    {
        // Copies from the root element on, because an XML declaration may stand only at the very
        // start of a document.
        large += kSmallDocument.substr(kSmallDocument.find("<Round"));
    }
    large += "</Doc>";
    const std::vector<std::string> forms = {kSmallDocument,
                                            EncodeUtf16(kSmallDocument, ByteOrder::Little, true), large,
                                            EncodeUtf16(large, ByteOrder::Big, false)};
    int failures = 0;
    for (int round = 0; round < 3000; ++round)
    {
        // The rounds take the four forms in turn, 750 rounds each.
        std::string doc = forms[static_cast<std::size_t>(round) % forms.size()];
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
        {
            // The new byte may equal the old one and a position may come up twice, so a round can
            // change less than its count says, or nothing.
            doc[random() % doc.size()] = static_cast<char>(random() % 256);
        }
        HRESULT hr = E_FAIL;
        const std::string problem = ParseAndCheck(doc, &hr);
        EXPECT_EQ(problem, "") << "round " << round;
        failures += hr != S_OK ? 1 : 0;
    }
    // Most corruptions are noticed; the rest changed only text or values.
    EXPECT_GT(failures, 1000);
}

TEST(XMLParserCorruption, LoneSurrogatesInUtf16)
{
    // Builds the bytes by hand, as lone surrogates have no valid UTF-8 form to convert from. The
    // mark FF FE announces little-endian order, so the low byte goes first: '<' becomes 3C 00.
    auto utf16 = [](const std::u16string& units)
    {
        std::string bytes = "\xFF\xFE";
        for (const char16_t u : units)
        {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        return bytes;
    };
    // Covers a high surrogate without its partner, a low one alone, two high ones in a row, and
    // the same faults in an attribute value, in a name and after the root element.
    const std::u16string bad[] = {
        u"<a>x\xD800</a>",  u"<a>x\xDC00</a>", u"<a>\xD800\xD800</a>",
        u"<a v='\xDBFF'/>", u"<\xDC00/>",      u"<a/>\xD83D",
    };
    for (const std::u16string& units : bad)
    {
        HRESULT hr = S_OK;
        const auto rec = ParseRecorded(utf16(units), &hr);
        EXPECT_EQ(hr, XML_E_SYNTAX);
        ASSERT_EQ(rec.Errors().size(), 1u);
        EXPECT_EQ(ErrorMessage(rec.Errors()[0]), "Invalid UTF-16 character in XML file");
    }
    HRESULT hr = E_FAIL;
    // Index 2 is the text, after "start" and "begin". The pair D83D DE00 must come out as the
    // single character U+1F600.
    EXPECT_EQ(ParseRecorded(utf16(u"<a>\xD83D\xDE00</a>"), &hr).events[2], "text '\xF0\x9F\x98\x80' last");
    EXPECT_EQ(hr, S_OK);
    // An odd byte count leaves half a character.
    EXPECT_EQ(ParseRecorded(utf16(u"<a/>") + "x", &hr).Errors().size(), 1u);
    EXPECT_EQ(hr, XML_E_SYNTAX);
}

TEST(XMLParserCorruption, InvalidUtf8)
{
    const char* bad[] = {
        "\xC0\x80",         // overlong NUL
        "\xC1\xBF",         // overlong ASCII
        "\xE0\x80\x80",     // overlong three bytes
        "\xF0\x8F\xBF\xBF", // overlong four bytes
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xFE",
        "\x80",
        "\xBF",
        "\xE2\x82", // cut short before the next tag
        "\xC3x",    // continuation byte missing
        "\xE2\x28\xA1",
    };
    for (const char* sequence : bad)
    {
        // Each sequence is tried as text, as an attribute value and inside a name. The expected
        // message is the same in all three, so decoding must fail before any rule about names gets
        // to judge the character.
        for (const std::string& doc :
             {"<a>" + std::string(sequence) + "</a>", "<a v='" + std::string(sequence) + "'/>",
              "<a" + std::string(sequence) + "/>"})
        {
            SCOPED_TRACE(doc);
            HRESULT hr = S_OK;
            const auto rec = ParseRecorded(doc, &hr);
            EXPECT_EQ(hr, XML_E_SYNTAX);
            ASSERT_EQ(rec.Errors().size(), 1u);
            EXPECT_EQ(ErrorMessage(rec.Errors()[0]), "Invalid UTF-8 byte sequence in XML file");
        }
    }
    // Includes the first two-byte character, U+0080, the last three-byte one, U+FFFF, and the last
    // of all, U+10FFFF, so the checks above cannot be met by refusing too much.
    const char* good[] = {"\xC2\x80",     "\xC3\xA9",         "\xE2\x82\xAC",
                          "\xEF\xBF\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
    for (const char* sequence : good)
    {
        HRESULT hr = E_FAIL;
        const auto rec = ParseRecorded("<a>" + std::string(sequence) + "</a>", &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(rec.events[2], "text '" + std::string(sequence) + "' last");
    }
}

TEST(XMLParserCorruption, HugeCountsAndLengths)
{
    // Each document overruns a different part of the parser: the attribute count, a value, a name,
    // an entity name, a number that would overflow if it were simply added up, and a comment that
    // never ends.
    std::string manyAttributes = "<e";
    for (int i = 0; i < 10000; ++i)
    {
        manyAttributes += " a" + std::to_string(i) + "='x'";
    }
    manyAttributes += "/>";
    const std::string hugeValue = "<e v='" + std::string(1 << 20, 'v') + "'/>";
    const std::string hugeName = "<" + std::string(1 << 20, 'n') + "/>";
    const std::string hugeEntityName = "<e>&" + std::string(1 << 20, 'n') + ";</e>";
    const std::string hugeReference = "<e>&#" + std::string(1 << 20, '9') + ";</e>";
    const std::string unclosedComment = "<e><!--" + std::string(1 << 20, '-');
    for (const std::string& doc :
         {manyAttributes, hugeValue, hugeName, hugeEntityName, hugeReference, unclosedComment})
    {
        HRESULT hr = S_OK;
        EXPECT_EQ(ParseAndCheck(doc, &hr), "");
        EXPECT_EQ(hr, XML_E_SYNTAX);
    }
    // A megabyte of text is fine: it arrives in pieces.
    HRESULT hr = E_FAIL;
    const auto rec = ParseRecorded("<e>" + std::string(1 << 20, 't') + "</e>", &hr);
    EXPECT_EQ(hr, S_OK);
    // The four fixed events are start, begin, end and finish. The text comes in pieces of 2048
    // characters, and 1048576 / 2048 is 512, so 516 events are expected.
    EXPECT_EQ(rec.events.size(), 4u + (1u << 20) / 2048u);
}
