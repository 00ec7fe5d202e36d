// The round-target editor: clouds (round targets met at a place) and tutorial elements of the
// current round are made, moved, turned, linked, tuned and deleted with keys, mouse and wheel.
#include "coreengine/Graphics/Render/DebugDraw.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "editors/EditorTextExchange.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/TutorialFactory.h"
#include "powder/Overlays/Tutorials/TalkBubble.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Overlays/Tutorials/TutorialHUDTip.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Makes, picks, drags and tunes the round's targets and tutorial elements. UpdateTargetEditor
// drives it: new objects come first, then a drag of the object picked in an earlier update, and
// only without a drag is the nearest object picked afresh and edited. The pick is shared through
// m_nActiveTarget, m_pActiveTarget and m_pActiveElement, and hovering leaves at most a target or
// an element picked, not both. Edits raise m_bTargetsChanged, which counts as unsaved work when a
// reload is considered.
constexpr int kCloudTargetType = 4;
constexpr int kLowestPlacedTargetType = 4;
constexpr int kHighestPlacedTargetType = 12;
constexpr float kCloudRadius = 60.0f;
constexpr float kSmallestCloud = 20.0f;
constexpr float kLargestCloud = 200.0f;
constexpr float kCloudRadiusStep = 5.0f;
// Elements have no radius of their own for picking, so each is reached within this fixed distance;
// a target uses its own radius.
constexpr float kElementReach = 100.0f;
constexpr float kScaleStep = 0.05f;
constexpr float kSmallestScale = 0.1f;
constexpr float kLargestScale = 10.0f;
// The wheel reaches one past the last kind the game acts on: the catch-all the file reader folds
// unknown values to.
constexpr int kWheelLastBarrierKind = 3;
constexpr int kWheelLastEnforceKind = kLastEnforceKind + 1;
constexpr int kWheelLastHUDTipKind = kLastStoredHUDTipKind + 1;
constexpr float kBubbleBodyDepth = 25.0f;
constexpr D3DCOLOR kLinkColor = 0xA05F50FFu;
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr DWORD kMarkerSegments = 20;
constexpr char kNewTextBox[] = "Press 'E' when highlighted\nTo edit this text\n";
constexpr char kDummyBubbleText[] = "Dummy Placement\nFor Dynamic Bubbles";

float Distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Nearest-object searches compare squares: no root for each object of the round.
float DistanceSquared(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Objects are kept in world coordinates, while the debug drawing here is given screen ones.
D3DXVECTOR2 ToScreen(const D3DXVECTOR2& v)
{
    float af[2] = {};
    WorldToScreen(af, v.x, v.y);
    return D3DXVECTOR2(af[0], af[1]);
}

// Without a game manager the count is 0, which turns off both making a picture and turning through
// pictures.
int TutorialImageCount()
{
    return gGlobalGameManager ? gGlobalGameManager->m_aTutorialImages.GetSize() : 0;
}

// The kind is checked before the cast, so a null or an element of another kind gives null.
CTipTalkBubble* AsTipBubble(CTutorialElement* pElement)
{
    return pElement && pElement->m_nKind == kTutorialTipTalkBubble ? static_cast<CTipTalkBubble*>(pElement)
                                                                   : nullptr;
}

bool RoundHasTipBubble(const CGameRound& round, int nAppearKind)
{
    for (CTutorialElement* pElement : round.m_TutorialElements)
        if (const CTipTalkBubble* pTip = AsTipBubble(pElement); pTip && pTip->m_nAppearKind == nAppearKind)
            return true;
    return false;
}

// A kind value turned by the wheel: minus the notches, within its range.
void TurnKind(int& nValue, int nNotches, int nLast)
{
    // With a last value of 3, one positive notch turns 2 into 1, and two negative ones turn 2 into
    // 3, where it stops.
    nValue = std::clamp(nValue - nNotches, 0, nLast);
}
} // namespace

CTutorialElement* CLevelEditor::AddElement(CGameRound& round, int nKind)
{
    std::unique_ptr<CTutorialElement> pNew = CreateTutorialElement(nKind);
    if (!pNew)
        return nullptr;
    // From here the round's list holds the raw pointer, and DeleteElement is what deletes it in
    // this editor.
    CTutorialElement* pElement = pNew.release();
    pElement->m_vPos = m_vMouse;
    pElement->m_pRound = &round;
    round.m_TutorialElements.Add(pElement);
    return pElement;
}

void CLevelEditor::CreateTargetObjects(CGameRound& round)
{
    // Several keys may each make their object in one update, in this order.
    if (m_Input.Pressed(VK_F1))
    {
        CRoundTarget target;
        target.m_nType = kCloudTargetType;
        target.m_nCount = 1;
        target.m_fPosX = m_vMouse.x;
        target.m_fPosY = m_vMouse.y;
        target.m_fRadius = kCloudRadius;
        // Targets are stored by value, so adding one can move the others; ActiveTarget therefore
        // looks the picked one up again by index.
        round.m_Targets.Add(target);
        m_bTargetsChanged = 1;
    }
    // Elements are gathered here so that their sprites are made after picture, text and kind have
    // been set.
    std::vector<CTutorialElement*> made;
    // The new sign starts at picture 0, so at least one picture must exist.
    if (m_Input.Pressed(VK_F2) && TutorialImageCount() > 0)
    {
        CTutorialElement* pImage = AddElement(round, kTutorialSign);
        pImage->m_nImageIndex = 0;
        made.push_back(pImage);
    }
    if (m_Input.Pressed(VK_F3))
    {
        CTutorialElement* pText = AddElement(round, kTutorialSign);
        pText->m_Text = kNewTextBox;
        made.push_back(pText);
    }
    if (m_Input.Pressed(VK_F4))
        made.push_back(AddElement(round, kTutorialFlipBarrier));
    if (m_Input.Pressed(VK_F5))
        made.push_back(AddElement(round, kTutorialEnforcer));
    if (m_Input.Pressed(VK_F6))
    {
        // Asked before the new bubble joins the list, so that it cannot find itself. The first F6
        // in a round gives a bubble for the round's start, the next one a bubble for a barrier.
        const bool bSecond = RoundHasTipBubble(round, kAppearAtRoundStart);
        CTutorialElement* pTip = AddElement(round, kTutorialTipTalkBubble);
        AsTipBubble(pTip)->m_nSequenceId = -1;
        AsTipBubble(pTip)->m_nAppearKind = bSecond ? kAppearOnBarrier : kAppearAtRoundStart;
        made.push_back(pTip);
    }
    if (m_Input.Pressed(VK_F8))
        made.push_back(AddElement(round, kTutorialHUDTip));
    if (m_Input.Pressed(VK_F7))
    {
        m_bTargetsChanged = 1;
        // F7 adds no second dummy while a tip bubble of that kind is in the round.
        if (!RoundHasTipBubble(round, kAppearDummy))
        {
            CTutorialElement* pDummy = AddElement(round, kTutorialTipTalkBubble);
            pDummy->m_Text = kDummyBubbleText;
            AsTipBubble(pDummy)->m_nSequenceId = -1;
            AsTipBubble(pDummy)->m_nAppearKind = kAppearDummy;
            made.push_back(pDummy);
        }
    }
    for (CTutorialElement* pElement : made)
    {
        if (!pElement)
            continue;
        pElement->CreateSprite();
        // A new text box changes the round as much as any other element: leaving the mode must ask.
        m_bTargetsChanged = 1;
    }
}

// Returns true when the drag used up this update. The caller then skips hovering, so the same
// object stays picked even if the mouse outruns it or passes over another one.
bool CLevelEditor::DragActiveObject(CGameRound& round)
{
    // Objects move by the mouse's step, not to the mouse: a step from 100 to 107 shifts them by 7
    // and keeps the point where they were grabbed.
    const D3DXVECTOR2 vMove = m_vMouse - m_vPrevMouse;
    CRoundTarget* pTarget = ActiveTarget(round);
    if (pTarget && m_Input.ButtonHeld(kEditorLeftButton))
    {
        pTarget->m_fPosX += vMove.x;
        pTarget->m_fPosY += vMove.y;
        // The sprite has a position of its own and must take the same step as the target.
        if (pTarget->m_pSprite)
        {
            pTarget->m_pSprite->m_vPosition.x += vMove.x;
            pTarget->m_pSprite->m_vPosition.y += vMove.y;
        }
        m_bTargetsChanged = 1;
        return true;
    }
    CTutorialElement* pElement = m_pActiveElement;
    // For an element, the update in which the button comes up still belongs to the drag, because
    // LinkElement makes its link then.
    const bool bReleased =
        !m_Input.ButtonHeld(kEditorLeftButton) && m_Input.abPrevButtons[kEditorLeftButton] != 0;
    if (!pElement || (!m_Input.ButtonHeld(kEditorLeftButton) && !bReleased))
        return false;
    m_bTargetsChanged = 1;
    if (m_Input.Held(VK_SHIFT))
        TurnElement(*pElement);
    else if (m_Input.Held(VK_CONTROL))
        LinkElement(round, *pElement, bReleased);
    else
        MoveElement(*pElement, vMove);
    DrawElementMarker(*pElement);
    return true;
}

// Points the element at the mouse with a direction of length 1: an offset of (30, 40) has length
// 50 and gives (0.6, 0.8). With the mouse exactly on the element there is no direction, and the
// division would be by zero.
void CLevelEditor::TurnElement(CTutorialElement& element)
{
    const D3DXVECTOR2 vTo = m_vMouse - element.m_vPos;
    const float fLength = std::hypot(vTo.x, vTo.y);
    if (!element.m_pSprite || fLength <= 0.0f)
        return;
    element.m_vDir = vTo / fLength;
    PlaceInLevel(*element.m_pSprite, D3DXVECTOR3(element.m_vPos.x, element.m_vPos.y, 0.0f), element.m_fScale,
                 &element.m_vDir);
}

// Draws a link from a tip bubble or HUD tip while Ctrl is held, and makes it on release. Elements
// of other kinds cannot start a link.
void CLevelEditor::LinkElement(CGameRound& round, CTutorialElement& element, bool bReleased)
{
    if (element.m_nKind != kTutorialTipTalkBubble && element.m_nKind != kTutorialHUDTip)
        return;
    CTutorialElement* pNearest = nullptr;
    float fBest = FLT_MAX;
    // The search covers the whole round without a distance limit and includes the element itself.
    // If the nearest one is neither a flip barrier nor an enforcer, nothing is linked, even if a
    // barrier lies a little further off.
    for (CTutorialElement* pOther : round.m_TutorialElements)
    {
        const float d = Distance(m_vMouse, pOther->m_vPos);
        if (d < fBest)
        {
            fBest = d;
            pNearest = pOther;
        }
    }
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    const D3DXVECTOR2 vFrom = ToScreen(element.m_vPos);
    const bool bBarrier =
        pNearest && (pNearest->m_nKind == kTutorialFlipBarrier || pNearest->m_nKind == kTutorialEnforcer);
    // The line snaps to a barrier that can be linked and otherwise follows the mouse.
    const D3DXVECTOR2 vTo = ToScreen(bBarrier ? pNearest->m_vPos : m_vMouse);
    if (pDraw)
    {
        const float afLine[4] = {vFrom.x, vFrom.y, vTo.x, vTo.y};
        pDraw->AddPolygon(nullptr, afLine, 2, kLinkColor, 6.0f, 1.0f, TRUE, TRUE);
        if (bBarrier)
            pDraw->AddCircle(nullptr, vTo, 20.0f, 12, kLinkColor, 6.0f, TRUE, TRUE);
    }
    // During the drag the link is empty; it is set on release with a barrier nearest. Letting go
    // elsewhere with Ctrl held thus removes an existing link.
    element.LinkTo(bBarrier && bReleased ? pNearest : nullptr);
}

void CLevelEditor::MoveElement(CTutorialElement& element, const D3DXVECTOR2& vMove)
{
    element.m_vPos += vMove;
    const int nKind = element.m_nKind;
    // These three kinds are the ones treated as CTalkBubble; the test must stay ahead of the cast
    // below.
    if (nKind != kTutorialTalkBubble && nKind != kTutorialSequencedTalkBubble &&
        nKind != kTutorialTipTalkBubble)
        return;
    // A bubble may have a body besides its position, and that body has to follow at its fixed
    // depth. The placed flag is cleared with or without a body.
    auto& bubble = static_cast<CTalkBubble&>(element);
    if (bubble.m_pBody)
        bubble.m_pBody->SetPosition(D3DXVECTOR3(element.m_vPos.x, element.m_vPos.y, kBubbleBodyDepth),
                                    nullptr);
    bubble.m_bPlaced = 0;
}

// Finds the one nearest object and then checks whether the mouse is within its reach. Targets and
// elements compete for the same fBest: with a target at distance 50 and an element at 40, the
// element is picked.
void CLevelEditor::HoverTargetObject(CGameRound& round)
{
    m_nActiveTarget = -1;
    m_pActiveTarget = nullptr;
    m_pActiveElement = nullptr;
    int nTarget = -1;
    float fBest = FLT_MAX;
    for (int i = 0; i < round.m_Targets.GetSize(); ++i)
    {
        const CRoundTarget& t = round.m_Targets[i];
        const float d = DistanceSquared(m_vMouse, D3DXVECTOR2(t.m_fPosX, t.m_fPosY));
        if (d < fBest)
        {
            fBest = d;
            nTarget = i;
        }
    }
    CTutorialElement* pElement = nullptr;
    for (CTutorialElement* pOther : round.m_TutorialElements)
    {
        const float d = DistanceSquared(m_vMouse, pOther->m_vPos);
        // A tie goes to the target.
        if (d < fBest)
        {
            fBest = d;
            pElement = pOther;
        }
    }
    if (pElement)
    {
        // Both sides are squares, so a reach of 100 is compared as 10000. If the nearest object is
        // an element out of reach, nothing is picked, even when the mouse is inside a larger
        // cloud.
        if (fBest < kElementReach * kElementReach)
            m_pActiveElement = pElement;
        return;
    }
    // Without targets nTarget is still -1 and must not be used as an index.
    const float fRadius = nTarget >= 0 ? round.m_Targets[nTarget].m_fRadius : 0.0f;
    if (nTarget >= 0 && fBest < fRadius * fRadius)
    {
        m_nActiveTarget = nTarget;
        m_pActiveTarget = &round.m_Targets[nTarget];
    }
}

CRoundTarget* CLevelEditor::ActiveTarget(CGameRound& round)
{
    // The target list may have grown (and moved) since the target was hovered: it is kept by place.
    if (m_nActiveTarget < 0 || m_nActiveTarget >= round.m_Targets.GetSize())
    {
        m_nActiveTarget = -1;
        m_pActiveTarget = nullptr;
        return nullptr;
    }
    // The pointer is taken anew on each call, since an address kept from an earlier update may be
    // stale.
    m_pActiveTarget = &round.m_Targets[m_nActiveTarget];
    return m_pActiveTarget;
}

void CLevelEditor::EditHoveredElement(CGameRound& round, CTutorialElement& element)
{
    DrawElementMarker(element);
    // An element with a picture has no text to edit here. The new text goes to the element and to
    // its sprite, which keeps its own.
    if (m_Input.Pressed('E') && !element.m_pImage)
    {
        m_bTargetsChanged = 1;
        element.m_Text = ExchangeTextWithEditor(element.m_Text);
        if (element.m_pSprite)
            element.m_pSprite->SetText(element.m_Text);
    }
    if (m_Input.ButtonPressed(kEditorRightButton))
    {
        m_bTargetsChanged = 1;
        DeleteElement(round, element);
        // The element has been deleted, so nothing below may touch the reference.
        return;
    }
    const int n = m_Input.WheelNotches();
    if (n == 0 || !element.m_pSprite)
        return;
    m_bTargetsChanged = 1;
    // Shift turns the element's kind. Without it, a tip bubble for the round's start flips its
    // stay flag once per update, however many notches came in, and tip bubbles of other kinds
    // ignore the wheel. Other elements are scaled: from 1.0, two positive notches give 1.1, held
    // between 0.1 and 10.
    if (m_Input.Held(VK_SHIFT))
        TurnElementKind(element, n);
    else if (CTipTalkBubble* pTip = AsTipBubble(&element))
    {
        if (pTip->m_nAppearKind == kAppearAtRoundStart)
            pTip->m_bStayWhilePlay = !pTip->m_bStayWhilePlay;
    }
    else
        element.m_fScale =
            std::clamp(element.m_fScale + kScaleStep * static_cast<float>(n), kSmallestScale, kLargestScale);
}

// Pictures go up with positive notches, while the kinds go down, because TurnKind subtracts. Both
// stop at their ends and do not wrap round.
void CLevelEditor::TurnElementKind(CTutorialElement& element, int n)
{
    switch (element.m_nKind)
    {
    case kTutorialSign:
        // A text box has no picture to turn, and without pictures there is none to turn to.
        if (!element.HasImage() || TutorialImageCount() == 0)
            return;
        // The index changes between Deactivate and CreateSprite, so that the sprite is made for
        // the new picture. Having at least one picture keeps the upper bound from falling below 0,
        // which std::clamp does not allow.
        element.Deactivate();
        element.m_nImageIndex = std::clamp(element.m_nImageIndex + n, 0, TutorialImageCount() - 1);
        element.CreateSprite();
        return;
    case kTutorialFlipBarrier:
        TurnKind(static_cast<CTutorialFlipBarrier&>(element).m_nBarrierKind, n, kWheelLastBarrierKind);
        return;
    case kTutorialEnforcer:
        TurnKind(static_cast<CTutorialEnforcer&>(element).m_nEnforceKind, n, kWheelLastEnforceKind);
        return;
    case kTutorialTipTalkBubble:
        TurnKind(static_cast<CTipTalkBubble&>(element).m_nAppearKind, n, kLastAppearKind);
        return;
    case kTutorialHUDTip:
        TurnKind(static_cast<CTutorialHUDTip&>(element).m_nTipKind, n, kWheelLastHUDTipKind);
        return;
    default:
        return;
    }
}

void CLevelEditor::DeleteElement(CGameRound& round, CTutorialElement& element)
{
    // Whatever was linked to it is unlinked: no link may name an element that is gone.
    for (CTutorialElement* pOther : round.m_TutorialElements)
        if (pOther->m_pLinked == &element)
        {
            // Both forms of the link are reset, the pointer and the stored index, so neither still
            // leads to the deleted element.
            pOther->LinkTo(nullptr);
            pOther->m_nLinkIndex = kNoTutorialLink;
        }
    // The order matters: the element is deactivated and taken out of the list while it still
    // exists, the pick is dropped, and the delete comes last.
    element.Deactivate();
    round.m_TutorialElements.RemoveAtSwap(round.m_TutorialElements.Find(&element));
    if (m_pActiveElement == &element)
        m_pActiveElement = nullptr;
    delete &element;
}

// Marks the picked target and applies the right button or the wheel to it. The index must be
// valid, which holds after HoverTargetObject has just set it.
void CLevelEditor::EditHoveredTarget(CGameRound& round, int nTarget)
{
    CRoundTarget& target = round.m_Targets[nTarget];
    // The circle is drawn with half the target's radius: a radius of 60 is passed on as 30.
    if (CDebugDraw* pDraw = GetDeviceDebugDraw())
        pDraw->AddCircle(nullptr, ToScreen(D3DXVECTOR2(target.m_fPosX, target.m_fPosY)),
                         target.m_fRadius * 0.5f, kMarkerSegments, kRed, 3.0f, TRUE, TRUE);
    if (m_Input.ButtonPressed(kEditorRightButton))
    {
        m_bTargetsChanged = 1;
        // The sprite is hidden while the reference still names this target; after the removal it
        // may name another one or none, hence the return.
        target.HideSprite();
        round.m_Targets.RemoveAtSwap(nTarget);
        m_nActiveTarget = -1;
        m_pActiveTarget = nullptr;
        return;
    }
    const int n = m_Input.WheelNotches();
    if (n == 0 || !target.m_pSprite)
        return;
    m_bTargetsChanged = 1;
    if (m_Input.Held(VK_SHIFT))
    {
        // Type 11 with three positive notches stops at 12, and type 5 with three negative ones
        // stops at 4.
        target.SetType(std::clamp(target.m_nType + n, kLowestPlacedTargetType, kHighestPlacedTargetType));
        return;
    }
    // The old radius is kept to scale the sprite in proportion: two notches take 60 to 70 and the
    // sprite to 70/60 of its size. At a limit the ratio is 1 and the sprite stays as it is.
    const float fOld = target.m_fRadius;
    target.m_fRadius =
        std::clamp(fOld + kCloudRadiusStep * static_cast<float>(n), kSmallestCloud, kLargestCloud);
    target.m_pSprite->m_fSize *= target.m_fRadius / fOld;
}

void CLevelEditor::UpdateTargetEditor(CGameScene& scene)
{
    CGameRound* pRound = scene.m_pCurrentRound;
    if (!pRound)
        return;
    // Creation comes before hovering, so without a drag a new object under the mouse can be picked
    // in this same update.
    CreateTargetObjects(*pRound);
    if (DragActiveObject(*pRound))
        return;
    HoverTargetObject(*pRound);
    // An element picked by hovering rules out a target, so one object at most takes the right
    // button and the wheel.
    if (m_pActiveElement)
        EditHoveredElement(*pRound, *m_pActiveElement);
    else if (m_nActiveTarget >= 0)
        EditHoveredTarget(*pRound, m_nActiveTarget);
}

void CLevelEditor::DrawElementMarker(const CTutorialElement& element) const
{
    CDebugDraw* pDraw = GetDeviceDebugDraw();
    if (!pDraw)
        return;
    const D3DXVECTOR2 vAt = ToScreen(element.m_vPos);
    float fRadius = 25.0f;
    D3DCOLOR dwColor = kBlue;
    // The picture test comes first and gives a larger red ring; other elements get a blue one.
    if (element.m_pImage)
    {
        fRadius = 50.0f;
        dwColor = kRed;
    }
    else if (element.m_nKind == kTutorialEnforcer)
    {
        const int nKind = static_cast<const CTutorialEnforcer&>(element).m_nEnforceKind;
        // For these enforcer kinds the ring shows a size that grows with the scale. It is measured
        // on screen to a point 50 world units away per unit of scale, so a scale of 2 gives the
        // screen length of 100 world units.
        if (nKind == 2 || nKind == 11 || nKind == 13)
            fRadius = Distance(vAt, ToScreen(element.m_vPos + D3DXVECTOR2(0.0f, element.m_fScale * 50.0f)));
    }
    pDraw->AddCircle(nullptr, vAt, fRadius, kMarkerSegments, dwColor, 3.0f, TRUE, TRUE);
}
