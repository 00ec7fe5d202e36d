// The tutorial element reader's libFuzzer target. The entry point itself is compiled only into the
// fuzzer (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/TutorialElementFuzz.h"

#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Overlays/TutorialFactory.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Round/GameRound.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr int kUtf8BytesPerUnit = 3;

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "tutorial element reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// Collects the tutorial elements of a document into a round, as the round reader does; the first
// damaged element stops the parse.
class TutorialCollector : public ISAXCallback
{
public:
    explicit TutorialCollector(CGameRound& round) : m_Round(round) {}

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        if (!IsTutorialElementName(name, nameLength))
            return 0;
        std::string error;
        std::unique_ptr<CTutorialElement> pElement = ReadTutorialElement(attributes, count, error);
        Require(pElement != nullptr || !error.empty(), "a refused element has a reason");
        if (!pElement)
            return -1;
        pElement->m_pRound = &m_Round;
        m_Round.m_TutorialElements.Add(pElement.release());
        return 0;
    }

private:
    CGameRound& m_Round;
};

void CheckFolded(const CTutorialElement& element)
{
    switch (element.m_nKind)
    {
    case kTutorialFlipBarrier:
    {
        const int nKind = static_cast<const CTutorialFlipBarrier&>(element).m_nBarrierKind;
        Require(nKind >= 0 && nKind <= kBarrierForAnyDrobble, "barrier kind folded");
        break;
    }
    case kTutorialEnforcer:
    {
        const int nKind = static_cast<const CTutorialEnforcer&>(element).m_nEnforceKind;
        Require(nKind >= 0 && nKind <= kUnknownEnforceKind, "enforce kind folded");
        break;
    }
    case kTutorialHUDTip:
    {
        const int nKind = static_cast<const CTutorialHUDTip&>(element).m_nTipKind;
        Require(nKind >= 0 && nKind <= kFastForwardHUDTip, "tip kind folded");
        break;
    }
    case kTutorialTipTalkBubble:
    {
        const int nKind = static_cast<const CTipTalkBubble&>(element).m_nAppearKind;
        Require(nKind >= 0 && nKind <= kAppearNever, "appear kind folded");
        break;
    }
    default:
        Require(element.m_nKind >= 0 && element.m_nKind < kTutorialKindCount, "type id");
    }
}

void CheckLinks(const CGameRound& round)
{
    const DynArray<CTutorialElement*>& elements = round.m_TutorialElements;
    for (const CTutorialElement* pElement : elements)
    {
        CheckFolded(*pElement);
        // The limit counts UTF-16 units; stored as UTF-8, one unit takes at most three bytes.
        Require(pElement->m_Text.Length() <= kUtf8BytesPerUnit * kMaxTutorialTextLength,
                "text within the format");
        Require(!pElement->m_pLinked || elements.Find(pElement->m_pLinked) >= 0, "link inside the round");
        Require(pElement->m_pLinked == nullptr || pElement->m_nLinkIndex == kNoTutorialLink,
                "a resolved link has no index left");
        Require(pElement->m_nLinkIndex == kNoTutorialLink || pElement->m_nLinkIndex < 0 ||
                    pElement->m_nLinkIndex >= elements.GetSize(),
                "only indexes outside the list stay unresolved");
    }
}

int CountLevelElements(const CGameRound& round)
{
    int nCount = 0;
    for (const CTutorialElement* pElement : round.m_TutorialElements)
        nCount += pElement->IsLevelElement();
    return nCount;
}

// Reads the document into the round; true when it was read to the end.
bool ReadRound(const void* data, std::size_t size, CGameRound& round)
{
    TutorialCollector collector(round);
    CXMLParser parser;
    parser.SetCallback(&collector);
    const HRESULT hr = parser.ParseBuffer(data, size);
    LinkTutorialElements(round.m_TutorialElements);
    return hr == S_OK;
}

} // namespace

int TutorialElementFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CGameRound round;
    if (!ReadRound(data, size, round))
        return 0;
    CheckLinks(round);

    CXMLWriter writer;
    Require(writer.OpenInMemory() == 1, "memory writer");
    writer.StartElement("Round");
    Require(WriteLevelTutorialElements(writer, round.m_TutorialElements) == 1, "elements written");
    Require(writer.Close() == 1, "document closed");
    const char* pWritten = nullptr;
    std::size_t nWritten = 0;
    writer.GetBuffer(&pWritten, &nWritten);

    // A written tag can outgrow the parser's tag buffer (a near-limit text with every attribute
    // written); what reads back must be what was written.
    CGameRound again;
    if (!ReadRound(pWritten, nWritten, again))
        return 0;
    CheckLinks(again);
    Require(again.m_TutorialElements.GetSize() == CountLevelElements(round), "every level element read back");
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return TutorialElementFuzzOne(data, size);
}
#endif
