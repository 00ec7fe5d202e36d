// The text exchange's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "editors/fuzz/ExchangeTextFuzz.h"

#include "coreengine/Graphics/Font/TextCodec.h"
#include "editors/EditorTextExchange.h"
#include "powder/Overlays/TutorialElement.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "text exchange broke a rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

int Utf16UnitsOf(const std::string& text)
{
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    int nUnits = 0;
    while (at < text.size())
        nUnits += DecodeTextCharacter(kTextEncodingUTF8, pBytes, text.size(), &at) > 0xFFFF ? 2 : 1;
    return nUnits;
}

int ExchangeTextFuzzOne(const std::uint8_t* data, std::size_t size)
{
    // The file is read as a zero-terminated text, as the exchange hands it on.
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string text = file.substr(0, file.find('\0'));
    const std::string back = CutToUtf16Units(String(text.c_str()), kMaxTutorialTextLength).c_str();
    Require(IsWellFormedUtf8(back), "what comes back is UTF-8");
    Require(Utf16UnitsOf(back) <= kMaxTutorialTextLength, "what comes back fits the round file");
    Require(CutToUtf16Units(String(back.c_str()), kMaxTutorialTextLength).c_str() == back,
            "reading it again changes nothing");
    if (IsWellFormedUtf8(text) && Utf16UnitsOf(text) <= kMaxTutorialTextLength)
        Require(back == text, "a sound text within the limit comes back as it was");
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ExchangeTextFuzzOne(data, size);
}
#endif
