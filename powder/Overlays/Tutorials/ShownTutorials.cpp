/*
 * Fades the scene's tutorial elements and draws them in separate passes. FadeShownTutorials keeps
 * each fade level in the top byte of the element's m_Color and passes it on to the sprite. The
 * render functions then choose elements by the order of the m_nKind values, so inserting or moving
 * a kind changes which pass draws it.
 */
#include "powder/Overlays/Tutorials/ShownTutorials.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

constexpr int kFadeStep = 8;

bool IsEyeElsewhere(const CGameScene& scene)
{
    if (GetActiveBillboardSprite())
        return true;
    const CFloatingCamera* pCamera = scene.m_pCamera;
    return pCamera && (pCamera->GetMode() == kCameraModeAction || pCamera->IsFinalShot());
}

// Clamping first lets callers step past either end: 252 + 8 gives 255, not a wrapped 4. The
// colour's lower 24 bits are kept.
void SetAlpha(CTutorialElement& element, int nAlpha)
{
    const std::uint32_t dwAlpha = static_cast<std::uint32_t>(std::clamp(nAlpha, 0, 255));
    element.m_Color.m_dwColor = (element.m_Color.m_dwColor & 0x00FFFFFFu) | (dwAlpha << 24);
}

int AlphaOf(const CTutorialElement& element)
{
    return static_cast<int>(element.m_Color.m_dwColor >> 24);
}

// A copy, since drawing or fading may take elements out of the scene's list.
DynArray<CTutorialElement*> ShownCopy(const CGameScene& scene)
{
    DynArray<CTutorialElement*> copy;
    for (CTutorialElement* pElement : scene.m_TutorialElements)
        copy.Add(pElement);
    return copy;
}

} // namespace

void FadeShownTutorials(CGameScene& scene)
{
    const bool bEyeElsewhere = IsEyeElsewhere(scene);
    for (CTutorialElement* pElement : ShownCopy(scene))
    {
        const int nAlpha = AlphaOf(*pElement);
        if (pElement->m_pRound != scene.m_pCurrentRound)
        {
            // From 255, 31 steps of 8 leave 7, and the next call deactivates the element. The
            // sprite lines below are then skipped, since the element may have left the scene.
            if (nAlpha <= kFadeStep)
            {
                pElement->Deactivate();
                continue;
            }
            SetAlpha(*pElement, nAlpha - kFadeStep);
        }
        else
        {
            const bool bIn = pElement->m_nKind == kTutorialTipTalkBubble || !bEyeElsewhere;
            SetAlpha(*pElement, bIn ? nAlpha + kFadeStep : nAlpha - kFadeStep);
        }
        if (pElement->m_pSprite)
            pElement->m_pSprite->SetColor(pElement->m_Color.m_dwColor);
    }
    // This walks the live list rather than a copy, so an element that left it during the fade is
    // not touched.
    for (CTutorialElement* pElement : scene.m_TutorialElements)
    {
        CTextObject* pSprite = pElement->m_pSprite;
        if (pSprite && !pElement->m_pImage && pSprite->IsTextChanged())
            pSprite->RenderText();
    }
}

void RenderShownSigns(CGameScene& scene)
{
    // Each pass takes its own copy, so an element that leaves the list while pictures are drawn is
    // not met again among the texts.
    for (const bool bPictures : {true, false})
    {
        for (CTutorialElement* pElement : ShownCopy(scene))
        {
            if (pElement->m_nKind <= kTutorialEnforcer && (pElement->m_pImage != nullptr) == bPictures)
                pElement->Render(1.0f);
        }
    }
}

void RenderShownBubbles(CGameScene& scene)
{
    for (CTutorialElement* pElement : ShownCopy(scene))
    {
        if (pElement->m_nKind >= kTutorialTalkBubble)
            pElement->Render(1.0f);
    }
}

void RenderShownBubbleOverlays(CGameScene& scene)
{
    for (CTutorialElement* pElement : ShownCopy(scene))
    {
        if (pElement->m_nKind >= kTutorialTalkBubble && pElement->m_nKind <= kTutorialTipTalkBubble)
            pElement->RenderOverlay(1.0f);
    }
}
