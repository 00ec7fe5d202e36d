/*
 * Watches one parse from the receiving side and reduces it to a single verdict string. The
 * handlers hold each event against the state left by earlier ones (error count, finished flag,
 * last progress value) and note the first breach in problem. They return 0 even then, so a breach
 * does not stop the parse. ParseAndCheck weighs the parser's result against that state at the end.
 * Nothing resets the state, so a callback serves one parse.
 */
#include "coreengine/tests/XML/CheckingCallback.h"

#include <cstring>

namespace xmltest
{

void CheckingCallback::Expect(bool condition, const char* what)
{
    // Keeps the first failure, since later ones often just follow from it.
    if (!condition && problem.empty())
    {
        problem = what;
    }
}

void CheckingCallback::Touch(const char16_t* text, int length, int limit)
{
    Expect(length >= 0 && length <= limit, "length out of range");
    Expect(length == 0 || text != nullptr, "null text");
    for (int i = 0; i < length; ++i)
    {
        // Folding the characters into a member makes the reads count; unsigned arithmetic wraps by
        // definition, so a long text cannot overflow it.
        m_checksum = m_checksum * 31u + text[i];
    }
}

int CheckingCallback::OnDocumentStart()
{
    Expect(errors == 0 && !finished, "start after other events");
    return 0;
}

int CheckingCallback::OnDocumentEnd()
{
    Expect(errors == 0 && !finished, "document end after an error or twice");
    finished = true;
    return 0;
}

int CheckingCallback::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                     int count)
{
    Expect(errors == 0 && !finished, "event after the end");
    Expect(nameLength > 0, "empty element name");
    Expect(count >= 0 && count <= CXMLParser::kMaxAttributes, "attribute count");
    int total = nameLength;
    Touch(name, nameLength, CXMLParser::kTokenSize);
    for (int i = 0; i < count; ++i)
    {
        Expect(attributes[i].m_nNameLength > 0, "empty attribute name");
        Touch(attributes[i].m_pName, attributes[i].m_nNameLength, CXMLParser::kTokenSize);
        Touch(attributes[i].m_pValue, attributes[i].m_nValueLength, CXMLParser::kTokenSize);
        total += attributes[i].m_nNameLength + attributes[i].m_nValueLength;
        // The conversions must cope with anything a value holds.
        m_checksum += static_cast<unsigned>(attributes[i].GetInt(0));
        m_checksum += attributes[i].GetFloat(0.0f) > 0.0f ? 1u : 0u;
    }
    // The element name and the attribute names and values share one token buffer, so their sum is
    // bounded as well: lengths of 1, 1 and 2046 make 2048 and just fit.
    Expect(total <= CXMLParser::kTokenSize, "tag larger than the token buffer");
    ++elements;
    return 0;
}

int CheckingCallback::OnElementContent(const char16_t* text, int length, bool)
{
    Expect(errors == 0 && !finished, "event after the end");
    Expect(length > 0, "empty text");
    Touch(text, length, CXMLParser::kTokenSize);
    return 0;
}

int CheckingCallback::OnElementEnd(const char16_t* name, int nameLength)
{
    Expect(errors == 0 && !finished, "event after the end");
    Touch(name, nameLength, CXMLParser::kTokenSize);
    return 0;
}

int CheckingCallback::OnCDATAData(const char16_t* text, int length, bool)
{
    Expect(errors == 0 && !finished, "event after the end");
    Touch(text, length, CXMLParser::kTokenSize);
    return 0;
}

void CheckingCallback::OnError(HRESULT code, const char* message)
{
    Expect(code == XML_E_SYNTAX, "error code");
    Expect(message != nullptr && std::strlen(message) > 0 && std::strlen(message) < 160, "error message");
    Expect(GetLine() >= 1 && GetColumn() >= 0, "error position");
    Expect(!finished, "error after the end");
    // A second error is not refused here; the count lets ParseAndCheck notice it.
    ++errors;
}

void CheckingCallback::OnParseProgress(int perMille)
{
    // Equal values in a row pass; a step back or a negative first value does not.
    Expect(perMille >= m_lastProgress && perMille <= 1000, "progress out of order");
    m_lastProgress = perMille;
}

std::string ParseAndCheck(const std::string& bytes, HRESULT* result)
{
    CheckingCallback callback;
    CXMLParser parser;
    parser.SetCallback(&callback);
    const HRESULT hr = parser.ParseBuffer(bytes.data(), bytes.size());
    if (result != nullptr)
    {
        *result = hr;
    }
    // A broken rule outranks the result code, as it says more about what went wrong.
    if (!callback.problem.empty())
    {
        return callback.problem;
    }
    if (hr == S_OK)
    {
        return callback.finished && callback.errors == 0 ? "" : "success without a clean end";
    }
    if (hr == XML_E_SYNTAX)
    {
        return !callback.finished && callback.errors == 1 ? "" : "syntax result without exactly one error";
    }
    // The handlers return 0 throughout, so an abort asked for by the callback cannot explain a
    // third result.
    return "unexpected result " + std::to_string(hr);
}

} // namespace xmltest
