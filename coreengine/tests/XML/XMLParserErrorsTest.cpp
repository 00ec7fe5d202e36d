// Every syntax and encoding error: its message, where it is reported, and that nothing follows it.

#include "coreengine/tests/XML/RecordingCallback.h"
#include "coreengine/tests/XML/XMLTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xmltest::ParseRecorded;

namespace
{

struct ErrorCase
{
    std::string doc;
    std::string error; // message and position as the recorder writes them
};

} // namespace

TEST(XMLParserErrors, MessagesAndPositions)
{
    // The column is the number of characters read on the line so far, counting the one that caused
    // the error: in "<a></b>" the b is the sixth, hence 1:6. A line break starts again at 0, and a
    // byte that cannot be decoded is not counted, so "<a>x\n\xFF" gives 2:0. A reference's range
    // is reported at its semicolon, which is why the twenty nines end at column 26.
    const ErrorCase cases[] = {
        {"", "Unrecognized encoding (parser does not support UTF-8 language encodings) @1:0"},
        {" <a/>", "Unrecognized encoding (parser does not support UTF-8 language encodings) @1:0"},
        {"\xEF\xBB\xBF", "Unrecognized encoding (parser does not support UTF-8 language encodings) @1:0"},
        {"<a>\n  <b", "Unexpected EOF while parsing XML file @2:4"},
        {"<a><b></b>", "Unexpected end of XML file: element not closed @1:10"},
        {"<a></b>", "End tag does not match the open element @1:6"},
        {"<a/></a>", "End tag without an open element @1:7"},
        {"<?xml version='1.0'?>\n<!-- none -->", "XML file holds no element @2:13"},
        {"<a b=1/>", "Attribute values must be enclosed in quotes @1:6"},
        {"<a b/>", "Expecting '=' character after attribute name @1:5"},
        {"<1/>", "Names must start with an alphabetic character or _ or : @1:2"},
        {"<a -b='1'/>", "Names must start with an alphabetic character or _ or : @1:4"},
        {"<a/ >", "Expecting '>' after '/' in element tag @1:4"},
        {"<a></a x>", "Expecting '>' after name for closing entity reference @1:8"},
        {"<a b='<'/>", "Illegal character '<' in element tag @1:7"},
        {"<!-x>", "Expecting '-' after '<!-' @1:4"},
        {"<!DOCTYPE a>", "Expecting '<![CDATA[' @1:3"},
        {"<![CDATX[", "Expecting '<![CDATA[' @1:8"},
        {"<a>&foo;</a>", "Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot) @1:7"},
        {"<a>&ltx;</a>", "Unrecognized entity name after & - (should be lt, gt, amp, apos, or quot) @1:7"},
        {"<a>&lt</a>", "Expected terminating ; for entity reference @1:7"},
        {"<a>& </a>", "Expecting entity name after & @1:5"},
        {"<a>&#x4G;</a>", "Expected hex digit as part of &#x escape sequence @1:8"},
        {"<a>&#4a;</a>", "Expected decimal digit as part of &# escape sequence @1:7"},
        {"<a>&#X41;</a>", "Expected decimal digit as part of &# escape sequence @1:6"},
        {"<a>&#x110000;</a>", "Character reference out of range @1:13"},
        {"<a>&#xD800;</a>", "Character reference out of range @1:11"},
        {"<a>&#99999999999999999999;</a>", "Character reference out of range @1:26"},
        {"<a>\xC3</a>", "Invalid UTF-8 byte sequence in XML file @1:3"},
        {"<a>x\n\xFF</a>", "Invalid UTF-8 byte sequence in XML file @2:0"},
        {"<a>x&", "Unexpected EOF while parsing XML file @1:5"},
        {"<a><!-- never closed", "Unexpected EOF while parsing XML file @1:20"},
        {"<a><![CDATA[ ]] >", "Unexpected EOF while parsing XML file @1:17"},
    };
    for (const ErrorCase& c : cases)
    {
        SCOPED_TRACE(c.doc);
        HRESULT hr = S_OK;
        const auto rec = ParseRecorded(c.doc, &hr);
        EXPECT_EQ(hr, XML_E_SYNTAX);
        // Stops here when nothing was recorded, because back() on an empty vector is undefined.
        ASSERT_FALSE(rec.events.empty());
        // The error is the last event: nothing follows it, the document end included.
        EXPECT_EQ(rec.events.back(), "error " + c.error);
        EXPECT_EQ(rec.Errors().size(), 1u);
    }
}

TEST(XMLParserErrors, ElementOfSixtyFourAttributesParsesSixtyFiveIsRefused)
{
    // Attribute names are numbered and therefore distinct, and the tag stays far below the token
    // limit, so the count alone decides the outcome.
    auto element = [](int count)
    {
        std::string doc = "<e";
        for (int i = 0; i < count; ++i)
        {
            doc += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
        }
        return doc + "/>";
    };
    HRESULT hr = E_FAIL;
    const auto ok = ParseRecorded(element(64), &hr);
    EXPECT_EQ(hr, S_OK);
    // Start, begin, end and finish: a self-closed element still gets its end event.
    ASSERT_EQ(ok.events.size(), 4u);
    // The closing bracket shows that a63 is the last attribute of the line, so none was dropped or
    // added after it.
    EXPECT_NE(ok.events[1].find(" a63=63]"), std::string::npos);

    const auto refused = ParseRecorded(element(65), &hr);
    EXPECT_EQ(hr, XML_E_SYNTAX);
    // Only the start and the error: the refused element is not announced with its first 64
    // attributes.
    EXPECT_EQ(refused.events.size(), 2u);
    EXPECT_EQ(refused.Errors().at(0).rfind("error Elements may not have more than 64 attributes @1:", 0), 0u);
}

TEST(XMLParserErrors, TagLongerThanTheTokenBufferIsRefused)
{
    const std::string limit = "Total element tag size may not be more than 2048 characters";
    HRESULT hr = E_FAIL;
    // Element name, attribute name and value share the buffer: 1 + 1 + 2046 characters fit.
    EXPECT_EQ(ParseRecorded("<a v='" + std::string(2046, 'v') + "'/>", &hr).events.size(), 4u);
    EXPECT_EQ(hr, S_OK);
    // The first case is one over the limit, 1 + 1 + 2047 = 2049. The one with the reference counts
    // UTF-16 units: U+1F600 takes two, so 1 + 1 + 2045 + 2 is 2049 again. The last shows that the
    // name in an end tag is limited as well.
    const struct
    {
        std::string doc;
    } tooLong[] = {
        {"<a v='" + std::string(2047, 'v') + "'/>"},          {"<" + std::string(5000, 'n') + "/>"},
        {"<a " + std::string(3000, 'n') + "='1'/>"},          {"<a v='" + std::string(3000, 'v') + "'/>"},
        {"<a v='" + std::string(2045, 'v') + "&#x1F600;'/>"}, {"<a></" + std::string(2049, 'a') + ">"},
    };
    for (const auto& c : tooLong)
    {
        const auto rec = ParseRecorded(c.doc, &hr);
        EXPECT_EQ(hr, XML_E_SYNTAX);
        ASSERT_EQ(rec.Errors().size(), 1u);
        // Compares just the start of the line, leaving open the column at which the overrun is
        // noticed.
        EXPECT_EQ(rec.Errors()[0].rfind("error " + limit + " @1:", 0), 0u) << rec.Errors()[0];
    }
}

TEST(XMLParserErrors, DeepNestingNeedsNoStack)
{
    // Deep enough that a parser calling itself once per level would be likely to exhaust the call
    // stack.
    const int depth = 100000;
    std::string doc;
    for (int i = 0; i < depth; ++i)
    {
        doc += "<d>";
    }
    for (int i = 0; i < depth; ++i)
    {
        doc += "</d>";
    }
    HRESULT hr = E_FAIL;
    const auto rec = ParseRecorded(doc, &hr);
    EXPECT_EQ(hr, S_OK);
    // One begin and one end per level plus the start and the finish: 200002 events.
    EXPECT_EQ(rec.events.size(), 2u * depth + 2);
}
