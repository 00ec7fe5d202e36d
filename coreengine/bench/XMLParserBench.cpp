// Parse throughput of the engine's XML parser against libexpat (SAX) and pugixml (DOM parse and
// walk), on the same generated documents with the same work per event: count elements, attributes
// and the non-white characters of element text. The counts are checked equal before timing.

#include "coreengine/XML/XMLParser.h"
#include "coreengine/bench/XMLBenchDocuments.h"

#include <benchmark/benchmark.h>

#if defined(RE_BENCH_COMPARATORS)
#include <expat.h>
#include <pugixml.hpp>
#endif

#include <cstdio>
#include <emmintrin.h>
#include <string>
#include <vector>

namespace
{

struct Counts
{
    long long elements = 0;
    long long attributes = 0;
    long long characters = 0;

    bool operator==(const Counts&) const = default;
};

// The counting loops look at sixteen bytes at a time, so that the per-event work is small and alike
// for every parser. White space does not count.
int CountBits(unsigned mask)
{
    // Sums bits in pairs, then in fours, then in bytes; the multiplication gathers the byte sums
    // in the top byte. For 1011 the pairs hold 1 and 2, the four holds 3, and 3 is returned.
    mask = mask - ((mask >> 1) & 0x55555555u);
    mask = (mask & 0x33333333u) + ((mask >> 2) & 0x33333333u);
    return static_cast<int>((((mask + (mask >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// UTF-8: one character per byte that does not continue a sequence.
void CountUtf8Characters(const char* text, std::size_t length, Counts& counts)
{
    long long n = 0;
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Each byte to leave out becomes 0xFF: the four white characters and the bytes whose top
        // two bits are 10. "é" is C3 A9, so C3 counts and A9 does not. Every byte is judged alone,
        // so a sequence cut by a block or by two calls still counts once.
        const __m128i skip = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                         _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xC0))),
                                        _mm_set1_epi8(static_cast<char>(0x80)))));
        n += 16 - CountBits(static_cast<unsigned>(_mm_movemask_epi8(skip)));
    }
    // The last 0 to 15 bytes. The test must match the one above, or the count would depend on how
    // a parser divides its text.
    for (; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        n += c != ' ' && c != '\t' && c != '\n' && c != '\r' && (c & 0xC0u) != 0x80u ? 1 : 0;
    }
    counts.characters += n;
}

// UTF-16: one character per unit that does not end a surrogate pair.
void CountUtf16Characters(const char16_t* text, int length, Counts& counts)
{
    long long n = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Masking with 0xFC00 finds the low surrogates, 0xDC00 to 0xDFFF, so a pair counts once,
        // through its high half. This keeps the total equal to the UTF-8 count of the same text.
        const __m128i skip = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(' ')),
                         _mm_cmpeq_epi16(units, _mm_set1_epi16('\t'))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('\n')),
                                      _mm_cmpeq_epi16(units, _mm_set1_epi16('\r'))),
                         _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFC00))),
                                         _mm_set1_epi16(static_cast<short>(0xDC00)))));
        // The mask has two bits for each 16-bit unit, hence the halving: three skipped units set
        // six bits, and 8 - 3 adds 5.
        n += 8 - CountBits(static_cast<unsigned>(_mm_movemask_epi8(skip))) / 2;
    }
    for (; i < length; ++i)
    {
        const char16_t c = text[i];
        n += c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && (c & 0xFC00u) != 0xDC00u ? 1 : 0;
    }
    counts.characters += n;
}

// Gathers the totals for one parse. ParseOurs makes a new one each time, so counts never carry
// over between runs.
class CountingCallback : public ISAXCallback
{
public:
    Counts counts;

    int OnElementBegin(const char16_t*, int, const TXMLAttribute*, int count) override
    {
        ++counts.elements;
        counts.attributes += count;
        return 0;
    }
    int OnElementContent(const char16_t* text, int length, bool) override
    {
        CountUtf16Characters(text, length, counts);
        return 0;
    }
};

Counts ParseOurs(const std::string& doc)
{
    CountingCallback callback;
    CXMLParser parser;
    parser.SetCallback(&callback);
    // A refusal is only printed; whatever was counted up to then is still returned.
    if (parser.ParseBuffer(doc.data(), doc.size()) != S_OK)
    {
        std::fprintf(stderr, "our parser refused a benchmark document\n");
    }
    return callback.counts;
}

#if defined(RE_BENCH_COMPARATORS)
void XMLCALL ExpatStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    Counts& counts = *static_cast<Counts*>(data);
    ++counts.elements;
    // Expat passes names and values alternately, ended by a null pointer, so a step of two visits
    // the names: two attributes are four pointers and count 2.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
    {
        ++counts.attributes;
    }
}

// The text has no terminating zero and one run may come in several calls, so the length is needed
// and the counts add up. Expat hands over UTF-8 whatever the document's encoding, so the UTF-8
// counter also serves the UTF-16 documents.
void XMLCALL ExpatText(void* data, const XML_Char* text, int length)
{
    CountUtf8Characters(text, static_cast<std::size_t>(length), *static_cast<Counts*>(data));
}

Counts ParseExpat(const std::string& doc)
{
    Counts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetStartElementHandler(parser, ExpatStart);
    XML_SetCharacterDataHandler(parser, ExpatText);
    // The whole document goes in as one final piece; the last argument lets expat report a
    // document that ends too early. The size must fit an int.
    if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
    {
        std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
    }
    XML_ParserFree(parser);
    return counts;
}

// Walks the tree in document order without recursion, so depth costs no stack. With A holding B,
// and C after A, it visits A, B, climbs back to A, moves to C, then climbs to the root and stops.
void CountPugiTree(const pugi::xml_node& root, Counts& counts)
{
    for (pugi::xml_node node = root.first_child(); node;)
    {
        if (node.type() == pugi::node_element)
        {
            ++counts.elements;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            {
                ++counts.attributes;
            }
        }
        else if (node.type() == pugi::node_pcdata)
        {
            const char* text = node.value();
            CountUtf8Characters(text, std::char_traits<char>::length(text), counts);
        }
        if (node.first_child())
        {
            node = node.first_child();
            continue;
        }
        // Climbs until a node has a next sibling. The root test keeps the walk inside the given
        // subtree.
        while (node && !node.next_sibling() && node != root)
        {
            node = node.parent();
        }
        if (!node || node == root)
        {
            break;
        }
        node = node.next_sibling();
    }
}

Counts ParsePugixml(const std::string& doc)
{
    Counts counts;
    pugi::xml_document tree;
    // load_buffer parses a private copy, leaving the shared document intact for the next run; that
    // copy is part of the measured time. White-only text is dropped by default, which does not
    // matter as white space is not counted.
    const pugi::xml_parse_result result = tree.load_buffer(doc.data(), doc.size());
    if (!result)
    {
        std::fprintf(stderr, "pugixml: %s\n", result.description());
    }
    CountPugiTree(tree, counts);
    return counts;
}
#endif

struct Document
{
    const char* name;
    std::string bytes;
};

struct Parser
{
    const char* name;
    Counts (*parse)(const std::string&);
};

std::vector<Document> MakeDocuments()
{
    const std::string level = xmlbench::MakeAttributeHeavyLevel(5u << 20);
    const std::string bank = xmlbench::MakeTextHeavyStringBank(3u << 20);
    // Takes a copy, since the UTF-8 original is listed too. The name is replaced before widening,
    // while "UTF-8" can still be found as plain bytes; a document without it would make replace
    // throw.
    auto utf16 = [](std::string doc)
    {
        doc.replace(doc.find("UTF-8"), 5, "UTF-16");
        return xmlbench::ToUtf16LittleEndian(doc);
    };
    return {{"level_utf8", level},
            {"level_utf16", utf16(level)},
            {"strings_utf8", bank},
            {"strings_utf16", utf16(bank)}};
}

std::vector<Parser> Parsers()
{
    // The engine stays first: CountsAgree takes the front entry as its reference.
    return
    {
        {"engine", ParseOurs},
#if defined(RE_BENCH_COMPARATORS)
            {"expat", ParseExpat}, {"pugixml", ParsePugixml},
#endif
    };
}

// The comparison means something only when every parser counted the same.
bool CountsAgree(const std::vector<Document>& documents, const std::vector<Parser>& parsers)
{
    bool agree = true;
    for (const Document& doc : documents)
    {
        const Counts reference = parsers.front().parse(doc.bytes);
        std::printf("%-14s %8zu bytes: %lld elements, %lld attributes, %lld characters\n", doc.name,
                    doc.bytes.size(), reference.elements, reference.attributes, reference.characters);
        // The reference parser is run again here too, so it must also repeat its own counts. A
        // difference does not end the loop, so all of them are printed.
        for (const Parser& parser : parsers)
        {
            const Counts counts = parser.parse(doc.bytes);
            if (!(counts == reference))
            {
                std::printf("  %s counts differ: %lld elements, %lld attributes, %lld characters\n",
                            parser.name, counts.elements, counts.attributes, counts.characters);
                agree = false;
            }
        }
    }
    return agree;
}

} // namespace

int main(int argc, char** argv)
{
    // Static because the registered lambdas keep references to the elements and run later, from
    // RunSpecifiedBenchmarks. Neither vector may change once registration starts.
    static const std::vector<Document> documents = MakeDocuments();
    static const std::vector<Parser> parsers = Parsers();
    if (!CountsAgree(documents, parsers))
    {
        return 1;
    }
    for (const Document& doc : documents)
    {
        for (const Parser& parser : parsers)
        {
            benchmark::RegisterBenchmark((std::string("Parse/") + doc.name + "/" + parser.name).c_str(),
                                         [&doc, &parser](benchmark::State& state)
                                         {
                                             for (auto _ : state)
                                             {
                                                 benchmark::DoNotOptimize(parser.parse(doc.bytes));
                                             }
                                             // Counts bytes as stored. The level is plain ASCII,
                                             // so its UTF-16 form has about twice the bytes for
                                             // the same markup; compare rates between parsers on
                                             // one document, not between encodings.
                                             state.SetBytesProcessed(
                                                 static_cast<std::int64_t>(state.iterations()) *
                                                 static_cast<std::int64_t>(doc.bytes.size()));
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
