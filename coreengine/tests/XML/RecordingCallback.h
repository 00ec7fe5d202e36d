#pragma once

#include "coreengine/XML/XMLParser.h"

#include <string>
#include <vector>

namespace xmltest
{

// Writes every event down as one line of text (UTF-8), e.g. "begin Ball [Index=1 PosX=2.5]",
// "text 'a < b' last", "end Ball", "error Unexpected EOF while parsing XML file @3:7". Progress goes
// to its own list. `abortOn` makes the event whose line starts with it return -1.
class RecordingCallback : public ISAXCallback
{
public:
    std::vector<std::string> events;
    std::vector<int> progress;
    std::string abortOn;

    int OnDocumentStart() override;
    int OnDocumentEnd() override;
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementContent(const char16_t* text, int length, bool moreFollows) override;
    int OnElementEnd(const char16_t* name, int nameLength) override;
    int OnCDATABegin() override;
    int OnCDATAData(const char16_t* text, int length, bool moreFollows) override;
    int OnCDATAEnd() override;
    void OnError(HRESULT code, const char* message) override;
    void OnParseProgress(int perMille) override;

    // The error lines among the events.
    std::vector<std::string> Errors() const;

private:
    int Record(const std::string& line);
};

// Parses `bytes` with a fresh recorder and returns it; the result goes to `result` when given.
RecordingCallback ParseRecorded(const std::string& bytes, HRESULT* result = nullptr,
                                const std::string& abortOn = "");

} // namespace xmltest
