#include "powder/Round/RoundTutorialElements.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundXMLValues.h"

namespace
{
constexpr int kUnlinked = -1;

struct TKindMarker
{
    const char* pszMarker;
    ETutorialElementKind eKind;
};

// Tested in this order; the first marker present decides.
constexpr TKindMarker kKindMarkers[] = {
    {"FlipBarrier", TUTORIAL_FLIP_BARRIER},
    {"AirStrikeEnforcer", TUTORIAL_ENFORCER},
    {"Enforcer", TUTORIAL_ENFORCER},
    {"TalkBubble", TUTORIAL_TALK_BUBBLE},
    {"SeqTalkBubble", TUTORIAL_SEQUENCED_BUBBLE},
    {"TipTalkBubble", TUTORIAL_TIP_BUBBLE},
    {"HUDTipType", TUTORIAL_HUD_TIP},
};
} // namespace

ETutorialElementKind ChooseTutorialElementKind(const TXMLAttribute* pAttributes, int nCount)
{
    for (const TKindMarker& marker : kKindMarkers)
    {
        if (HasXMLAttribute(marker.pszMarker, pAttributes, nCount))
            return marker.eKind;
    }
    return TUTORIAL_PLAIN;
}

CTutorialElement* ReadTutorialElementOfRound(CGameRound& round, const TXMLAttribute* pAttributes, int nCount)
{
    auto* pElement = new CTutorialElement();
    pElement->m_nKind = ChooseTutorialElementKind(pAttributes, nCount);
    round.m_TutorialElements.Add(pElement);
    pElement->m_nLinkIndex = ReadRoundInt(pAttributes, nCount, "BarrierIndex", kUnlinked);
    DebugLog("round file: tutorial element of kind %d kept without its own attributes (tutorial element "
             "reading is not built yet)",
             pElement->m_nKind);
    pElement->m_pRound = &round;
    return pElement;
}

bool CanWriteTutorialElementsOfRound(const CGameRound& round)
{
    return round.m_TutorialElements.IsEmpty();
}

void WriteTutorialElementsOfRound(CXMLWriter&, const CGameRound& round)
{
    if (!round.m_TutorialElements.IsEmpty())
        NOT_BUILT_YET("CTutorialElement::WriteXML");
}

void LinkTutorialElementsOfRound(CGameRound& round)
{
    const int nCount = round.m_TutorialElements.GetSize();
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        // Negative indices other than "unlinked" come from damaged files and stay unresolved.
        const int nLink = pElement->m_nLinkIndex;
        if (nLink >= 0 && nLink < nCount)
        {
            pElement->m_pLinked = round.m_TutorialElements[nLink];
            pElement->m_nLinkIndex = kUnlinked;
        }
    }
}

void AddGuidingEnforcerToRound(CGameRound&)
{
    NOT_BUILT_YET("CTutorialEnforcer::CTutorialEnforcer");
}
