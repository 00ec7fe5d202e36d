/*
 * Turns parser events into lines of text, so that a test can compare a whole parse with plain
 * strings. Most handlers build their line and pass it to Record, whose return value goes back to
 * the parser and can ask it to stop. Errors and progress bypass Record because their handlers
 * return nothing. ParseRecorded runs one parse and hands back the filled recorder.
 */
#include "coreengine/tests/XML/RecordingCallback.h"

#include "coreengine/XML/XMLText.h"

namespace xmltest
{

int RecordingCallback::Record(const std::string& line)
{
    events.push_back(line);
    // Without the check for empty, the empty prefix would match the first line and stop the parse
    // at once. The match is on a prefix, so "begin Ball" also stops at "begin Balloon".
    return !abortOn.empty() && line.rfind(abortOn, 0) == 0 ? -1 : 0;
}

int RecordingCallback::OnDocumentStart()
{
    return Record("start");
}

int RecordingCallback::OnDocumentEnd()
{
    return Record("finish");
}

int RecordingCallback::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                      int count)
{
    std::string line = "begin " + XMLTextToUtf8(name, nameLength) + " [";
    for (int i = 0; i < count; ++i)
    {
        // Values are written as they are, without quotes or escapes, so a space inside a value
        // looks like the gap between two attributes.
        line += (i > 0 ? " " : "") + XMLTextToUtf8(attributes[i].m_pName, attributes[i].m_nNameLength) + "=" +
                XMLTextToUtf8(attributes[i].m_pValue, attributes[i].m_nValueLength);
    }
    return Record(line + "]");
}

int RecordingCallback::OnElementContent(const char16_t* text, int length, bool moreFollows)
{
    return Record("text '" + XMLTextToUtf8(text, length) + (moreFollows ? "' more" : "' last"));
}

int RecordingCallback::OnElementEnd(const char16_t* name, int nameLength)
{
    return Record("end " + XMLTextToUtf8(name, nameLength));
}

int RecordingCallback::OnCDATABegin()
{
    return Record("cdata-begin");
}

int RecordingCallback::OnCDATAData(const char16_t* text, int length, bool moreFollows)
{
    return Record("cdata '" + XMLTextToUtf8(text, length) + (moreFollows ? "' more" : "' last"));
}

int RecordingCallback::OnCDATAEnd()
{
    return Record("cdata-end");
}

void RecordingCallback::OnError(HRESULT code, const char* message)
{
    // The code is spelled out only when it is not the usual syntax error, which keeps the expected
    // strings in tests short.
    const std::string codeText = code == XML_E_SYNTAX ? "" : " (code " + std::to_string(code) + ")";
    events.push_back("error " + std::string(message) + codeText + " @" + std::to_string(GetLine()) + ":" +
                     std::to_string(GetColumn()));
}

void RecordingCallback::OnParseProgress(int perMille)
{
    progress.push_back(perMille);
}

std::vector<std::string> RecordingCallback::Errors() const
{
    std::vector<std::string> errors;
    for (const std::string& line : events)
    {
        if (line.rfind("error ", 0) == 0)
        {
            errors.push_back(line);
        }
    }
    return errors;
}

RecordingCallback ParseRecorded(const std::string& bytes, HRESULT* result, const std::string& abortOn)
{
    RecordingCallback recorder;
    recorder.abortOn = abortOn;
    // Declared after the recorder and so destroyed before it: the parser holds a pointer to the
    // recorder.
    CXMLParser parser;
    parser.SetCallback(&recorder);
    const HRESULT hr = parser.ParseBuffer(bytes.data(), bytes.size());
    if (result != nullptr)
    {
        *result = hr;
    }
    return recorder;
}

} // namespace xmltest
