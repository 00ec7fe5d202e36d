// The XML parser's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links several targets' bodies to replay their corpora.

#include "coreengine/fuzz/XmlParserFuzz.h"

#include "coreengine/XML/XMLParser.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "XML parser broke a rule: %s\n", rule);
        std::abort();
    }
}

// Turns what the parser reports into checks. Every callback except OnError passes through Event,
// which enforces the order and can request the abort; text passes through Touch, which reads every
// character, so a wrong pointer or length shows up as a bad read. CheckResult compares the flags
// gathered on the way with the returned code, so it has to run after the parse.
class FuzzCallback : public ISAXCallback
{
public:
    explicit FuzzCallback(int abortAt) : m_abortAt(abortAt) {}

    int OnDocumentStart() override { return Event(); }
    int OnDocumentEnd() override
    {
        const int result = Event();
        // Set after Event, or the end event would trip the check that nothing follows the end. An
        // abort at this very event leaves both flags set, which is why CheckResult tests them
        // together.
        m_finished = true;
        return result;
    }
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        Require(count >= 0 && count <= CXMLParser::kMaxAttributes, "attribute count");
        Require(nameLength > 0, "element name");
        int total = Touch(name, nameLength);
        for (int i = 0; i < count; ++i)
        {
            total += Touch(attributes[i].m_pName, attributes[i].m_nNameLength);
            total += Touch(attributes[i].m_pValue, attributes[i].m_nValueLength);
            // The cast to unsigned lets any converted value wrap in the sum instead of overflowing
            // a signed one.
            m_sum += static_cast<unsigned>(attributes[i].GetInt(0)) +
                     (attributes[i].GetFloat(0.0f) > 1.0f ? 1u : 0u);
            m_sum += MatchXMLName("Index", attributes[i].m_pName, attributes[i].m_nNameLength) ? 1u : 0u;
        }
        // Touch bounds each string alone; this bounds the element name and all attribute names and
        // values of one tag together.
        Require(total <= CXMLParser::kTokenSize, "tag size");
        return Event();
    }
    int OnElementContent(const char16_t* text, int length, bool) override
    {
        Require(length > 0, "empty text");
        Touch(text, length);
        return Event();
    }
    int OnElementEnd(const char16_t* name, int nameLength) override
    {
        Touch(name, nameLength);
        return Event();
    }
    int OnCDATABegin() override { return Event(); }
    int OnCDATAData(const char16_t* text, int length, bool) override
    {
        Touch(text, length);
        return Event();
    }
    int OnCDATAEnd() override { return Event(); }
    void OnError(HRESULT code, const char*) override
    {
        Require(code == XML_E_SYNTAX && m_errors == 0 && !m_finished && !m_aborted, "one error, last");
        ++m_errors;
    }

    void CheckResult(HRESULT hr) const
    {
        Require(hr == S_OK || hr == XML_E_SYNTAX || hr == E_ABORT, "result code");
        // The equality works both ways: a syntax error code without a report fails, and so does a
        // report with another code.
        Require((hr == XML_E_SYNTAX) == (m_errors == 1), "error reported");
        Require((hr == E_ABORT) == m_aborted, "abort reported");
        Require((hr == S_OK) == (m_finished && !m_aborted), "clean end");
    }

private:
    int Event()
    {
        Require(m_errors == 0 && !m_aborted && !m_finished, "event after an error, an abort or the end");
        // Events count from 0, so an m_abortAt of 3 stops at the fourth event and -1 never
        // matches.
        if (m_events++ == m_abortAt)
        {
            m_aborted = true;
            return -1;
        }
        return 0;
    }

    int Touch(const char16_t* text, int length)
    {
        Require(length >= 0 && length <= CXMLParser::kTokenSize && (length == 0 || text != nullptr), "text");
        for (int i = 0; i < length; ++i)
        {
            m_sum = m_sum * 31u + text[i];
        }
        return length;
    }

    int m_abortAt;
    int m_events = 0;
    int m_errors = 0;
    bool m_finished = false;
    bool m_aborted = false;
    unsigned m_sum = 0;
};

void ParseChecked(const std::uint8_t* data, std::size_t size, int abortAt)
{
    // Each pass has its own callback and parser, so nothing carries over; the callback is declared
    // first and outlives the parser that uses it.
    FuzzCallback callback(abortAt);
    CXMLParser parser;
    parser.SetCallback(&callback);
    callback.CheckResult(parser.ParseBuffer(data, size));
}

} // namespace

int XmlParserFuzzOne(const std::uint8_t* data, std::size_t size)
{
    ParseChecked(data, size, -1);
    // A last byte of 37 gives 5, an abort at the sixth event. If the input produces fewer events,
    // this pass ends like the first.
    ParseChecked(data, size, size == 0 ? 0 : static_cast<int>(data[size - 1] % 16));
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return XmlParserFuzzOne(data, size);
}
#endif
