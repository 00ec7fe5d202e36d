#pragma once

#include "coreengine/XML/XMLParser.h"

#include <string>

namespace xmltest
{

// Checks what every parse must keep to, whatever the input: texts and names within the token size,
// at most 64 attributes, no event after an error or after the document end, exactly one error for a
// syntax result. Every character handed out is read, so the sanitizer sees any stray pointer.
class CheckingCallback : public ISAXCallback
{
public:
    std::string problem; // empty while everything held
    int errors = 0;
    int elements = 0;
    bool finished = false;

    int OnDocumentStart() override;
    int OnDocumentEnd() override;
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementContent(const char16_t* text, int length, bool moreFollows) override;
    int OnElementEnd(const char16_t* name, int nameLength) override;
    int OnCDATAData(const char16_t* text, int length, bool moreFollows) override;
    void OnError(HRESULT code, const char* message) override;
    void OnParseProgress(int perMille) override;

private:
    void Expect(bool condition, const char* what);
    void Touch(const char16_t* text, int length, int limit);

    int m_lastProgress = 0;
    unsigned m_checksum = 0;
};

// Parses the bytes with a CheckingCallback and checks the result against the events. Returns an
// empty string when all held, else what went wrong.
std::string ParseAndCheck(const std::string& bytes, HRESULT* result = nullptr);

} // namespace xmltest
