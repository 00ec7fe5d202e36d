/*
 * Answers questions about the current round's tutorial elements by searching its list. Each query
 * gives FindFirst a kind and a test and gets the first match in list order, or null. Nothing is
 * cached, so a query sees the list and flags as they are now, and the pointers returned are
 * borrowed from the round.
 */
#include "powder/Overlays/TutorialQueries.h"

#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

namespace
{

const DynArray<CTutorialElement*>* CurrentRoundElements()
{
    // Without a scene or a round, every query answers as if nothing matched.
    if (!gGlobalPointerToScene || !gGlobalPointerToScene->m_pCurrentRound)
        return nullptr;
    return &gGlobalPointerToScene->m_pCurrentRound->m_TutorialElements;
}

// The first element of the current round of the type id that passes the test.
template <typename TKind, typename TTest> TKind* FindFirst(int nKind, TTest&& test)
{
    const DynArray<CTutorialElement*>* pElements = CurrentRoundElements();
    if (!pElements)
        return nullptr;
    for (CTutorialElement* pElement : *pElements)
    {
        if (pElement->m_nKind != nKind)
            continue;
        // The cast is unchecked and rests on the kind test above, so a caller has to pass the
        // nKind that belongs to TKind.
        TKind* pOfKind = static_cast<TKind*>(pElement);
        if (test(*pOfKind))
            return pOfKind;
    }
    return nullptr;
}

} // namespace

CTipTalkBubble* FindTipTalkBubbleFor(const CTutorialElement* pElement)
{
    // Compares addresses only. A null pElement would match the first bubble that has no link, so
    // callers should pass a real element.
    return FindFirst<CTipTalkBubble>(kTutorialTipTalkBubble, [pElement](const CTipTalkBubble& bubble)
                                     { return bubble.m_pLinked == pElement; });
}

CTutorialEnforcer* FindEnforcer(int nEnforceKind)
{
    return FindFirst<CTutorialEnforcer>(kTutorialEnforcer, [nEnforceKind](const CTutorialEnforcer& enforcer)
                                        { return enforcer.m_nEnforceKind == nEnforceKind; });
}

CTipTalkBubble* FindActiveTipTalkBubble()
{
    return FindFirst<CTipTalkBubble>(kTutorialTipTalkBubble,
                                     [](const CTipTalkBubble& bubble) { return bubble.m_bStarted != 0; });
}

CSequencedTalkBubble* FindActiveSequencedTalkBubble()
{
    return FindFirst<CSequencedTalkBubble>(kTutorialSequencedTalkBubble,
                                           [](const CSequencedTalkBubble& bubble)
                                           { return bubble.m_bStarted != 0; });
}

int GetUnlinkedHUDTipType()
{
    const CTutorialHUDTip* pTip = FindFirst<CTutorialHUDTip>(kTutorialHUDTip, [](const CTutorialHUDTip& tip)
                                                             { return !tip.m_pLinked; });
    // A tip of kind 0 and no tip at all give the same answer. The first unlinked tip decides, even
    // if a later one names a real hint.
    return pTip ? pTip->m_nTipKind : kNoHUDTip;
}

int GetActiveHUDTipType()
{
    // When several linked elements are active at once, the tip that stands earlier in the list
    // wins.
    const CTutorialHUDTip* pTip =
        FindFirst<CTutorialHUDTip>(kTutorialHUDTip, [](const CTutorialHUDTip& tip)
                                   { return tip.m_pLinked && tip.m_pLinked->IsActive(); });
    return pTip ? pTip->m_nTipKind : kNoHUDTip;
}
