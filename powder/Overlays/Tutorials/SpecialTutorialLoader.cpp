/*
 * Gives the current round its tip bubbles for hints, either read from XML or built from the texts
 * below. ShowTutorialHint first looks in the round for a bubble of the wanted kind and otherwise
 * builds one, aimed by the tip offsets of the round's own bubbles. Both ways add the new bubble to
 * the round's list and keep it in m_pBubble, which also makes OnElementBegin ignore further
 * elements.
 */
#include "powder/Overlays/Tutorials/SpecialTutorialLoader.h"

#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <string>

namespace
{

constexpr const char* kLevelPraise[] = {"Well done",
                                        "Nice !",
                                        "You might actually\r\ndo well here",
                                        "See, that wasn't\r\nso hard",
                                        "That's only the\r\nbeginning my friend!",
                                        "Yeah that's what I'm talking about!",
                                        "Keep it up you might\r\nget some fans after all",
                                        "Do that in your shows\r\nsee how the crowd responds",
                                        "Master a few more moves\r\nand you'll be a star!",
                                        "So proud\r\n:)",
                                        "You make me all\r\nhappy inside",
                                        "Awesome! now can you do that\r\nin front of a crowd?"};
constexpr const char* kRoundPraise[] = {"Nicely done!", "Good Job!", "You got it!"};
// Just under 1, so that a unit draw of 1 still picks the last line.
constexpr float kBelowOne = 0.999999f;

// N is deduced from the array, so lines can be added to a table without changing this function.
template <std::size_t N> const char* PickLine(const char* const (&lines)[N])
{
    // With 12 lines a draw of 0.5 gives 5.99 and so index 5; a draw of 1 gives 11.99 and index 11.
    // The clamp below keeps the index valid even for a draw outside 0 to 1.
    const int nIndex = static_cast<int>(DCR_GetCountedRandomUnit() * kBelowOne * static_cast<float>(N));
    return lines[nIndex < 0 ? 0 : (nIndex >= static_cast<int>(N) ? static_cast<int>(N) - 1 : nIndex)];
}

// Compares by the given length, so the name needs no terminating zero. Case is ignored for A to Z
// alone, and the wanted name is widened char by char, which suits plain ASCII names.
bool IsNamed(const char16_t* name, int nameLength, const char* pszWanted)
{
    const std::u16string wanted(pszWanted, pszWanted + std::char_traits<char>::length(pszWanted));
    if (nameLength != static_cast<int>(wanted.size()))
        return false;
    for (int i = 0; i < nameLength; ++i)
    {
        const auto lower = [](char16_t c)
        { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(name[i]) != lower(wanted[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// The direction hints are placed along: the dummy bubble's tip offset, else that of the last
// start-of-round bubble, else up and to the right.
D3DXVECTOR2 HintDirection(const CGameRound& round)
{
    D3DXVECTOR2 d(1.0f, 1.0f);
    bool bDummy = false;
    // The whole list is walked because a dummy bubble may come after a start-of-round one and
    // still has to win. Among several dummies the last one counts.
    for (const CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (pElement->m_nKind != kTutorialTipTalkBubble)
            continue;
        const auto* pTip = static_cast<const CTipTalkBubble*>(pElement);
        if (pTip->m_nAppearKind == kAppearDummy)
        {
            d = pTip->m_vTipOffset;
            bDummy = true;
        }
        else if (pTip->m_nAppearKind == kAppearAtRoundStart && !bDummy)
        {
            d = pTip->m_vTipOffset;
        }
    }
    // A designer's offset of (0, 0) has no direction: the hint goes up and to the right.
    if (d.x == 0.0f && d.y == 0.0f)
        d = D3DXVECTOR2(1.0f, 1.0f);
    // The zero offset was replaced above, so there is a length to divide by: (3, 4) becomes (0.6,
    // 0.8).
    D3DXVec2Normalize(&d, &d);
    return d;
}

// Finds the first tip bubble of the kind. The start-of-round and dummy kinds give null even when
// the round has such bubbles, so a hint of those kinds does not restart them.
CTipTalkBubble* RoundHint(const CGameRound& round, int nKind)
{
    if (nKind == kAppearAtRoundStart || nKind == kAppearDummy)
        return nullptr;
    for (CTutorialElement* pElement : round.m_TutorialElements)
    {
        if (pElement->m_nKind == kTutorialTipTalkBubble &&
            static_cast<CTipTalkBubble*>(pElement)->m_nAppearKind == nKind)
            return static_cast<CTipTalkBubble*>(pElement);
    }
    return nullptr;
}

} // namespace

// The praise kinds advance the counted generator on each call, so two calls may give different
// lines and an extra call shifts later draws. A kind without a text gives an empty string.
const char* HintText(int nKind)
{
    switch (nKind)
    {
    case kAppearFailOnBombs:
        return "Not all\r\nPods Cleared.";
    case kAppearFailOnGoldBags:
        return "You need to pickup all\r\nthe gold bags I left for you.";
    case kAppearFailOnClouds:
        return "Match your stunts\r\nTo the Clouds.";
    case kAppearShowMeHow:
        return "Press 'Y' and I'll show you\r\nHow to clear the round.";
    case kAppearLevelPraise:
        return PickLine(kLevelPraise);
    case kAppearRoundPraise:
        return PickLine(kRoundPraise);
    case kAppearNoRepositioning:
        return "Hey, no cheating!\r\nYou cannot reposition\r\nyour drobble in Master Shots.";
    default:
        return "";
    }
}

int CSpecialTutorialLoader::OnElementBegin(const char16_t* name, int nameLength,
                                           const TXMLAttribute* attributes, int count)
{
    CGameScene* pScene = gGlobalPointerToScene;
    CGameRound* pRound = pScene ? pScene->m_pCurrentRound : nullptr;
    if (m_pBubble || !pRound || !IsNamed(name, nameLength, "TutorialElement"))
        return 0;
    auto* pBubble = new CTipTalkBubble();
    std::string error;
    // The bubble is not yet in the round's list here, so a failed read must delete it. The error
    // text is dropped and 0 is returned as on success; m_pBubble stays null, so a later element
    // can still be taken.
    if (!pBubble->ReadAttributes(attributes, count, error))
    {
        delete pBubble;
        return 0;
    }
    pBubble->m_pRound = pRound;
    pRound->m_TutorialElements.Add(pBubble);
    m_pBubble = pBubble;
    return 0;
}

void CSpecialTutorialLoader::ShowTutorialHint(int nKind)
{
    CGameScene* pScene = gGlobalPointerToScene;
    CGameRound* pRound = pScene ? pScene->m_pCurrentRound : nullptr;
    if (!pRound)
        return;
    if (CTipTalkBubble* pKnown = RoundHint(*pRound, nKind))
    {
        // Once per try: a reset of the round clears shown once.
        if (!pKnown->m_bShownOnce)
            pKnown->Start();
        // Kept even when the bubble was already shown and is not started, so the caller still gets
        // the round's bubble.
        m_pBubble = pKnown;
        return;
    }
    const D3DXVECTOR2 vDirection = HintDirection(*pRound);
    auto* pBubble = new CTipTalkBubble();
    // The line is chosen when the bubble is made. A later hint of this kind finds the same bubble
    // through RoundHint, so no new praise line is drawn for it.
    pBubble->m_Text = HintText(nKind);
    pBubble->m_pRound = pRound;
    pBubble->m_nAppearKind = nKind;
    pBubble->m_bUseDirection = 1;
    pBubble->m_vDirection = vDirection;
    pRound->m_TutorialElements.Add(pBubble);
    m_pBubble = pBubble;
    // Started last, once the text, round, kind and direction are set and the round has the bubble
    // in its list.
    pBubble->Start();
}
