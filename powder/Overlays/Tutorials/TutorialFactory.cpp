/*
 * Builds tutorial elements from XML attributes, links them to one another and writes the level's
 * own elements back. Reading runs from the marker table to a kind, from the kind to an empty
 * object, and from there into that object's ReadAttributes. Links are stored as list indexes, so
 * LinkTutorialElements belongs after the list is filled: an element may name one that comes later.
 */
#include "powder/Overlays/TutorialFactory.h"

#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"

namespace
{

struct TKindMarker
{
    const char* pszAttribute;
    int nKind;
};

// Tested in this order; the first present decides. "AirStrikeEnforcer" is an old name still read.
constexpr TKindMarker kKindMarkers[] = {
    {"FlipBarrier", kTutorialFlipBarrier},
    {"AirStrikeEnforcer", kTutorialEnforcer},
    {"Enforcer", kTutorialEnforcer},
    {"TalkBubble", kTutorialTalkBubble},
    {"SeqTalkBubble", kTutorialSequencedTalkBubble},
    {"TipTalkBubble", kTutorialTipTalkBubble},
    {"HUDTipType", kTutorialHUDTip},
};

} // namespace

bool IsTutorialElementName(const char16_t* name, int nameLength)
{
    return MatchXMLName(kTutorialElementName, name, nameLength);
}

int TutorialKindFromMarkers(const TXMLAttribute* pAttributes, int nCount)
{
    for (const TKindMarker& marker : kKindMarkers)
    {
        // Presence alone decides. An element that carries both "Enforcer" and "TalkBubble" becomes
        // an enforcer, because that row comes first.
        if (HasXMLAttribute(marker.pszAttribute, pAttributes, nCount))
            return marker.nKind;
    }
    // The fallback is a kind that CreateTutorialElement knows. ReadTutorialElement relies on this
    // when it uses the new element without a null test, so a kind added to the table needs a case
    // in the switch as well.
    return kTutorialSign;
}

std::unique_ptr<CTutorialElement> CreateTutorialElement(int nKind)
{
    switch (nKind)
    {
    case kTutorialSign:
        return std::make_unique<CTutorialElement>();
    case kTutorialFlipBarrier:
        return std::make_unique<CTutorialFlipBarrier>();
    case kTutorialEnforcer:
        return std::make_unique<CTutorialEnforcer>();
    case kTutorialTalkBubble:
        return std::make_unique<CTalkBubble>();
    case kTutorialSequencedTalkBubble:
        return std::make_unique<CSequencedTalkBubble>();
    case kTutorialTipTalkBubble:
        return std::make_unique<CTipTalkBubble>();
    case kTutorialHUDTip:
        return std::make_unique<CTutorialHUDTip>();
    default:
        return nullptr;
    }
}

std::unique_ptr<CTutorialElement> ReadTutorialElement(const TXMLAttribute* pAttributes, int nCount,
                                                      std::string& error)
{
    std::unique_ptr<CTutorialElement> pElement =
        CreateTutorialElement(TutorialKindFromMarkers(pAttributes, nCount));
    // On failure the half-read element is destroyed here and the caller gets null.
    if (!pElement->ReadAttributes(pAttributes, nCount, error))
        return nullptr;
    return pElement;
}

void LinkTutorialElements(DynArray<CTutorialElement*>& elements)
{
    const int nCount = elements.GetSize();
    for (CTutorialElement* pElement : elements)
    {
        // Only indexes that name a place in the list link; any other value is damage and stays
        // unresolved, so it can never reach outside the list.
        if (pElement->m_nLinkIndex >= 0 && pElement->m_nLinkIndex < nCount)
            pElement->LinkTo(elements[pElement->m_nLinkIndex]);
    }
}

int WriteLevelTutorialElements(CXMLWriter& writer, const DynArray<CTutorialElement*>& elements)
{
    int bOk = 1;
    for (const CTutorialElement* pElement : elements)
    {
        // Elements that do not belong to the level are passed over and leave the result as it was.
        // A failed write clears bOk for good, yet the loop still tries the rest; an empty list
        // gives 1.
        if (pElement->IsLevelElement())
            bOk &= pElement->WriteXML(writer);
    }
    return bOk;
}
