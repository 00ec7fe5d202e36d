// The events a document produces, in every encoding the parser reads.

#include "coreengine/tests/XML/RecordingCallback.h"
#include "coreengine/tests/XML/XMLTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using xmltest::ByteOrder;
using xmltest::EncodeUtf16;
using xmltest::ParseRecorded;
using Events = std::vector<std::string>;

namespace
{

// The converters are lambdas without captures, which turn into plain function pointers, so the
// whole table can be a simple constant array.
struct EncodedForm
{
    const char* name;
    std::string (*encode)(const std::string& utf8);
};

// The forms are all made from one UTF-8 text, so a test can compare them against a single list of
// expected events. The two UTF-16 forms without a byte-order mark leave the parser nothing but the
// zero bytes around the first characters to go by: "<" is 3C 00 in one and 00 3C in the other.
const EncodedForm kForms[] = {
    {"UTF-8", [](const std::string& s) { return s; }},
    {"UTF-8 with BOM", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }},
    {"UTF-16LE with BOM", [](const std::string& s) { return EncodeUtf16(s, ByteOrder::Little, true); }},
    {"UTF-16LE", [](const std::string& s) { return EncodeUtf16(s, ByteOrder::Little, false); }},
    {"UTF-16BE with BOM", [](const std::string& s) { return EncodeUtf16(s, ByteOrder::Big, true); }},
    {"UTF-16BE", [](const std::string& s) { return EncodeUtf16(s, ByteOrder::Big, false); }},
};

// This is a named object because the window test at the end needs an address to put in its list,
// where a null pointer means "leave the text as UTF-8".
const ByteOrder kLittle = ByteOrder::Little;

} // namespace

TEST(XMLParserEvents, Utf16WithBomGivesExactSequenceAndFullProgress)
{
    // Starting from a failure code means that S_OK can only have come from the parse.
    HRESULT hr = E_FAIL;
    const auto rec = ParseRecorded(EncodeUtf16("<E a=\"1\" b='two'></E>", ByteOrder::Little, true), &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(rec.events, (Events{"start", "begin E [a=1 b=two]", "end E", "finish"}));
    // This must be an ASSERT, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.back(), 1000);
}

TEST(XMLParserEvents, EveryEncodingGivesTheSameEvents)
{
    // The declaration says UTF-8 and keeps saying so when the text is re-encoded as UTF-16. The
    // parse must still succeed there, so the form of the bytes decides and not the declared name.
    // The comment contains " -- " on purpose: two dashes without ">" do not end it.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<!-- a comment -- with dashes -->\r\n"
                            "<Strings lang='fr'>\r\n"
                            "  <String _locID=\"LS_YES\">Oui &amp; non</String>\r\n"
                            "  <Name v=\"Zoë 東京 \xF0\x9F\x98\x80\"/>\r\n"
                            "  <![CDATA[x < y]]>\r\n"
                            "</Strings>\r\n";
    // The declaration, the comment and the line breaks and indents between tags leave no trace
    // here. An element closed with "/>" still gives a begin and an end event, so a callback need
    // not tell the two spellings apart.
    const Events expected = {"start",
                             "begin Strings [lang=fr]",
                             "begin String [_locID=LS_YES]",
                             "text 'Oui & non' last",
                             "end String",
                             "begin Name [v=Zoë 東京 \xF0\x9F\x98\x80]",
                             "end Name",
                             "cdata-begin",
                             "cdata 'x < y' last",
                             "cdata-end",
                             "end Strings",
                             "finish"};
    for (const EncodedForm& form : kForms)
    {
        // The trace adds the name of the form to a failure message, which would otherwise not show
        // which turn of the loop failed.
        SCOPED_TRACE(form.name);
        HRESULT hr = E_FAIL;
        const auto rec = ParseRecorded(form.encode(doc), &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(rec.events, expected);
        ASSERT_FALSE(rec.progress.empty());
        EXPECT_EQ(rec.progress.back(), 1000);
    }
}

TEST(XMLParserEvents, ElementsTextAndMarkup)
{
    struct Case
    {
        const char* doc;
        Events events;
    };
    // White space alone between tags is dropped, but it is kept whole around other text, as in '
    // x\ny ', and inside attribute values. A comment ends only at a "-->" whose dashes are not
    // preceded by another dash: in "<!-- x --->y -->z" the "--->" is passed over and just 'z' is
    // text. CDATA differs, as extra brackets before the end belong to the content: "<&>]]]]>"
    // gives '<&>]]'. Text after the root element is reported and is no error.
    const Case cases[] = {
        {"<a x='1'/>", {"start", "begin a [x=1]", "end a", "finish"}},
        {"<a>a &lt; b</a>", {"start", "begin a []", "text 'a < b' last", "end a", "finish"}},
        {"<a>\r\n\t <b/> \n</a>", {"start", "begin a []", "begin b []", "end b", "end a", "finish"}},
        {"<a> x\ny </a>", {"start", "begin a []", "text ' x\ny ' last", "end a", "finish"}},
        {"<a v=\"it's\" w='say \"hi\"'/>", {"start", "begin a [v=it's w=say \"hi\"]", "end a", "finish"}},
        {"<a v='line\nbreak'/>", {"start", "begin a [v=line\nbreak]", "end a", "finish"}},
        {"<a\tv = 'x' \r\n w='' />", {"start", "begin a [v=x w=]", "end a", "finish"}},
        {"<a b='1'c='2'/>", {"start", "begin a [b=1 c=2]", "end a", "finish"}},
        {"<ns:a-b.c_d/>", {"start", "begin ns:a-b.c_d []", "end ns:a-b.c_d", "finish"}},
        {"<Zoë ü='é'/>", {"start", "begin Zoë [ü=é]", "end Zoë", "finish"}},
        {"<?xml version='1.0'?><a/>", {"start", "begin a []", "end a", "finish"}},
        {"<a><!-- x --->y -->z</a>", {"start", "begin a []", "text 'z' last", "end a", "finish"}},
        {"<a><!---->z</a>", {"start", "begin a []", "text 'z' last", "end a", "finish"}},
        {"<a>x<![CDATA[]]>y</a>",
         {"start", "begin a []", "text 'x' last", "cdata-begin", "cdata '' last", "cdata-end",
          "text 'y' last", "end a", "finish"}},
        {"<a><![CDATA[<&>]]]]></a>",
         {"start", "begin a []", "cdata-begin", "cdata '<&>]]' last", "cdata-end", "end a", "finish"}},
        {"<a><![CDATA[ ] ]] ]>]]></a>",
         {"start", "begin a []", "cdata-begin", "cdata ' ] ]] ]>' last", "cdata-end", "end a", "finish"}},
        {"<a/>tail", {"start", "begin a []", "end a", "text 'tail' last", "finish"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.doc);
        HRESULT hr = E_FAIL;
        const auto rec = ParseRecorded(c.doc, &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(rec.events, c.events);
    }
}

TEST(XMLParserEvents, TrailingZeroPaddingIsIgnoredButZerosInsideAreErrors)
{
    HRESULT hr = E_FAIL;
    // The explicit length, 4 characters and 3 zeros, is needed because a string built from the
    // bare literal would stop at the first zero.
    EXPECT_EQ(ParseRecorded(std::string("<a/>\0\0\0", 7), &hr).events,
              (Events{"start", "begin a []", "end a", "finish"}));
    EXPECT_EQ(hr, S_OK);
    // Four zero bytes are two zero characters in UTF-16, so the padding is dropped in that form
    // too.
    EXPECT_EQ(ParseRecorded(EncodeUtf16("<a/>", ByteOrder::Little, true) + std::string(4, '\0'), &hr).events,
              (Events{"start", "begin a []", "end a", "finish"}));
    EXPECT_EQ(hr, S_OK);
    // The length is 3 + 1 + 4 = 8. The zero has markup after it, so it is no padding. The error
    // carries column 3, the number of characters on the line before the zero, and neither "end a"
    // nor "finish" follows it.
    const auto rec = ParseRecorded(std::string("<a>\0</a>", 8), &hr);
    EXPECT_EQ(hr, XML_E_SYNTAX);
    EXPECT_EQ(rec.events, (Events{"start", "begin a []", "error Illegal character (NUL) in XML file @1:3"}));
}

TEST(XMLParserEvents, EntitiesGiveTheirCharacters)
{
    struct Case
    {
        const char* entity;
        const char* text;
    };
    // Decimal and hexadecimal references are paired where they name the same character: 128512 is
    // 0x1F600. That one lies above 0xFFFF, so it takes two UTF-16 units inside the parser and must
    // come back as a single four-byte UTF-8 sequence.
    const Case cases[] = {
        {"&#x41;", "A"},
        {"&#65;", "A"},
        {"&#x00e9;", "é"},
        {"&#233;", "é"},
        {"&lt;", "<"},
        {"&gt;", ">"},
        {"&amp;", "&"},
        {"&apos;", "'"},
        {"&quot;", "\""},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entity);
        const std::string entity = c.entity;
        // Each entity is tried both as element text and as an attribute value, because the two
        // reach the callback through different events.
        EXPECT_EQ(
            ParseRecorded("<a>" + entity + "</a>").events,
            (Events{"start", "begin a []", "text '" + std::string(c.text) + "' last", "end a", "finish"}));
        EXPECT_EQ(ParseRecorded("<a v='" + entity + "'/>").events,
                  (Events{"start", "begin a [v=" + std::string(c.text) + "]", "end a", "finish"}));
    }
    // No digits at all stand for character 0.
    EXPECT_EQ(ParseRecorded("<a>x&#;</a>").events[2], std::string("text 'x") + '\0' + "' last");
}

TEST(XMLParserEvents, LongTextArrivesInPiecesOfTheTokenSize)
{
    // The length is chosen to need two full pieces and a rest: 2048 + 2048 + 904 = 5000. Pieces
    // marked "more" are followed by another piece of the same text, and the one marked "last" ends
    // it, so a callback that wants the whole text must join them.
    const std::string text5000(5000, 'x');
    EXPECT_EQ(ParseRecorded("<a>" + text5000 + "</a>").events,
              (Events{"start", "begin a []", "text '" + std::string(2048, 'x') + "' more",
                      "text '" + std::string(2048, 'x') + "' more",
                      "text '" + std::string(904, 'x') + "' last", "end a", "finish"}));
    // A text of exactly one piece still ends with a last piece.
    EXPECT_EQ(
        ParseRecorded("<a>" + std::string(2048, 'y') + "</a>").events,
        (Events{"start", "begin a []", "text '" + std::string(2048, 'y') + "' last", "end a", "finish"}));
    // White space that continues a started text is delivered, so the text is not cut short.
    EXPECT_EQ(ParseRecorded("<a>" + std::string(2048, 'z') + std::string(2048, ' ') + "</a>").events,
              (Events{"start", "begin a []", "text '" + std::string(2048, 'z') + "' more",
                      "text '" + std::string(2048, ' ') + "' last", "end a", "finish"}));
    // CDATA is cut at the same length, but one cdata-begin and one cdata-end enclose all the
    // pieces.
    EXPECT_EQ(ParseRecorded("<a><![CDATA[" + text5000 + "]]></a>").events,
              (Events{"start", "begin a []", "cdata-begin", "cdata '" + std::string(2048, 'x') + "' more",
                      "cdata '" + std::string(2048, 'x') + "' more",
                      "cdata '" + std::string(904, 'x') + "' last", "cdata-end", "end a", "finish"}));
}

TEST(XMLParserEvents, PiecesNeverSplitASurrogatePair)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    // The emoji takes two UTF-16 units, which would be units 2048 and 2049 of the text. A full
    // first piece would end between them, so it closes one unit early at 2047 and the pair opens
    // the next piece.
    const std::string text = std::string(2047, 'x') + emoji + "y";
    const auto rec = ParseRecorded("<a>" + text + "</a>");
    // The size is asserted first because the next lines index into the list.
    ASSERT_EQ(rec.events.size(), 6u);
    EXPECT_EQ(rec.events[2], "text '" + std::string(2047, 'x') + "' more");
    EXPECT_EQ(rec.events[3], "text '" + emoji + "y' last");
}

TEST(XMLParserEvents, NegativeCallbackResultStopsAtOnce)
{
    const std::string doc = "<a x='1'>t<![CDATA[c]]></a>";
    // No two entries are equal. The loop names the event to refuse by its text, so a repeated
    // entry would stop the parse at its first occurrence and break the expected count.
    const Events all = {"start",          "begin a [x=1]", "text 't' last", "cdata-begin",
                        "cdata 'c' last", "cdata-end",     "end a",         "finish"};
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE(all[i]);
        // Here the code starts as S_OK, so that E_ABORT has to come from the parse.
        HRESULT hr = S_OK;
        // The third argument is the event that the recorder answers with a negative result. That
        // event is itself recorded, so refusing entry i leaves i + 1 events: refusing "start"
        // leaves one, and refusing "finish" leaves all eight and still gives E_ABORT.
        const auto rec = ParseRecorded(doc, &hr, all[i]);
        EXPECT_EQ(hr, E_ABORT);
        EXPECT_EQ(rec.events, Events(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i) + 1));
    }
}

TEST(XMLParserEvents, CallbackSeesPositionAndFileName)
{
    // The position and file name can be asked for only during a callback, so they are noted inside
    // the begin event instead of after the parse.
    struct PositionRecorder : ISAXCallback
    {
        std::vector<std::string> seen;
        int OnElementBegin(const char16_t*, int, const TXMLAttribute*, int) override
        {
            // The null test comes first because building a std::string from a null pointer is
            // undefined. It also keeps "no name" apart from an empty name, which is shown as two
            // quotes.
            seen.push_back(
                std::string(GetFileName() == nullptr ? "null" : "'" + std::string(GetFileName()) + "'") +
                " " + std::to_string(GetLine()) + ":" + std::to_string(GetColumn()));
            // A result that is not negative lets the parse go on.
            return 0;
        }
    } recorder;
    CXMLParser parser;
    parser.SetCallback(&recorder);
    const std::string doc = "<a>\r\n  <bb x='1'/>\n\t<c>\n</c></a>";
    EXPECT_EQ(parser.ParseBuffer(doc.data(), doc.size()), S_OK);
    // The position is the one just after the tag. Lines count from 1, and the column is the number
    // of characters read on that line: two spaces and the 11 characters of "<bb x='1'/>" give
    // 2:13. A tab counts as one column, so "\t<c>" gives 3:4. During a buffer parse the file name
    // is empty, and afterwards it is null again.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"'' 1:3", "'' 2:13", "'' 3:4"}));
    EXPECT_EQ(recorder.GetFileName(), nullptr);
    // The parser can be used again, and starts counting afresh.
    recorder.seen.clear();
    EXPECT_EQ(parser.ParseBuffer(doc.data(), doc.size()), S_OK);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"'' 1:3", "'' 2:13", "'' 3:4"}));
}

TEST(XMLParserEvents, NoCallbackIsRefused)
{
    CXMLParser parser;
    // The document itself is valid, so the error can only be due to the absent callback.
    EXPECT_EQ(parser.ParseBuffer("<a/>", 4), E_NOINTERFACE);
    EXPECT_EQ(parser.GetCallback(), nullptr);
}

TEST(XMLParserEvents, ProgressRisesToOneThousand)
{
    std::string doc = "<list>";
    while (doc.size() < 20000)
    {
        // Using the current length as the value makes the items differ and grow with the document.
        doc += "<item value='" + std::to_string(doc.size()) + "'/>";
    }
    doc += "</list>";
    // The same text takes about twice as many bytes in UTF-16, so progress has to reach 1000
    // whatever the number of bytes per character.
    for (const std::string& bytes : {doc, EncodeUtf16(doc, ByteOrder::Big, true)})
    {
        const auto rec = ParseRecorded(bytes);
        ASSERT_GE(rec.progress.size(), 5u);
        for (std::size_t i = 1; i < rec.progress.size(); ++i)
        {
            // Equal neighbours are allowed, since progress must not fall but may repeat a value.
            EXPECT_LE(rec.progress[i - 1], rec.progress[i]);
        }
        EXPECT_GT(rec.progress.front(), 0);
        EXPECT_EQ(rec.progress.back(), 1000);
    }
}

TEST(XMLParserEvents, SameEventsWhereverTheDecodedWindowEnds)
{
    // The padding moves the body across the parser's 2048-character window boundary one character
    // at a time; events and positions must not notice.
    const std::string body =
        "<a b='v&amp;w' c=\"x\"\tdd = 'y'>t&lt;u\r\nv \xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80</a>"
        "<![CDATA[z]]]><e\n f='1'\n/>\n<g h='2' i='3'></g></r>\n<x y='1'";
    const auto reference = ParseRecorded("<r>\n" + body);
    ASSERT_EQ(reference.events.back(), "error Unexpected EOF while parsing XML file @7:8");
    // The cast gives both list entries the same pointer type, without which the type of the list
    // could not be deduced.
    for (const ByteOrder* order : {static_cast<const ByteOrder*>(nullptr), &kLittle})
    {
        for (int pad = 1960; pad < 2060; ++pad)
        {
            SCOPED_TRACE(pad);
            const std::string doc =
                "<r><!--" + std::string(static_cast<std::size_t>(pad), 'p') + "-->\n" + body;
            const auto rec = ParseRecorded(order == nullptr ? doc : EncodeUtf16(doc, *order, true));
            EXPECT_EQ(rec.events, reference.events);
        }
    }
}
