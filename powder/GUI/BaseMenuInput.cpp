// The menu's per-step input: the cursor's visibility, the selection by keys, grid, screen direction or
// pointer, the highlight frame, the click sounds, the accept and the Back button.
#include "coreengine/math/Random.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr D3DCOLOR kHighlightGrey = 0xFF7F7F7Fu;
constexpr D3DCOLOR kPressedOrange = 0xFFFF7F00u;
constexpr float kItemCorner = 20.0f;
constexpr float kLineCorner = 10.0f;
constexpr float kLineMarginX = 10.0f;
constexpr float kLineMarginY = 3.0f;
constexpr int kCursorWakeDistance = 5;
constexpr float kFirstRepeatDelay = 0.7f;
constexpr float kRepeatDelay = 0.15f;
constexpr int kSoundItemPress = 7;
constexpr int kSoundItemRelease = 8;
constexpr int kSoundEmptyClick = 13;
// An item counts as lying ahead only if it is further than this along the pressed direction, which
// rules out items level with the current one.
constexpr float kSpatialAhead = 1e-6f;
constexpr float kSpatialSideWeight = 4.0f;
constexpr int kBackIcon = 20;
constexpr int kBackIconPad = 21;
constexpr float kBackScale = 0.5f;

CGameManager* Manager()
{
    return gGlobalGameManager;
}

bool Pressed(int nKey)
{
    return Manager() && Manager()->IsKeyPressed(nKey);
}

bool Held(int nKey)
{
    return Manager() && Manager()->IsKeyDown(nKey);
}

bool LeftPressed()
{
    return Manager() && Manager()->IsMouseButtonPressed(0);
}

bool LeftReleased()
{
    return Manager() && Manager()->IsMouseButtonReleased(0);
}

// Without a game menu the cursor counts as shown, so selection then follows the pointer.
bool CursorShown()
{
    const GameMenu* pMenu = GetGameMenu();
    return !pMenu || pMenu->m_bCursorShown;
}

bool MessageBoxOpen()
{
    const GameMenu* pMenu = GetGameMenu();
    return pMenu && pMenu->m_bMessageBoxOpen;
}

// Front-end sounds play at the effects volume times the factor, centred.
void PlayMenuSound(int nSound, float fVolumeFactor, float fPitch)
{
    PlaySceneSound(nSound, fVolumeFactor, fPitch);
}

bool PointerInside(const CGUILayer* pLayer)
{
    if (!pLayer || !Manager())
        return false;
    // The bounds start inverted, so the test fails if GetScreenRect writes nothing. The edges
    // themselves count as inside.
    float afMin[2] = {FLT_MAX, FLT_MAX};
    float afMax[2] = {-FLT_MAX, -FLT_MAX};
    pLayer->GetScreenRect(afMin, afMax);
    const auto x = static_cast<float>(Manager()->m_nMouseX);
    const auto y = static_cast<float>(Manager()->m_nMouseY);
    return x >= afMin[0] && x <= afMax[0] && y >= afMin[1] && y <= afMax[1];
}

// Keeps a selection within [0, n) by one step of n; 0 for an empty range.
int Wrapped(int nSelection, int n)
{
    // A single step is enough for key moves of one: with n = 5, 5 becomes 0 and -1 becomes 4.
    if (n <= 0)
        return 0;
    if (nSelection >= n)
        return nSelection - n;
    if (nSelection < 0)
        return nSelection + n;
    return nSelection;
}
} // namespace

// The keys are applied one after another, so Right and Down pressed together move diagonally. In a
// 2 x 3 grid of 6 cells, Down from 4 wraps to 1 and Up from 1 goes back to 4. With 5 cells, Down
// from 2 would reach 5 and is cut to the last cell, 4. An empty grid gives 0.
int NavigateGrid(int nCurrent, int nRows, int nColumns, int nCount)
{
    if (nCount <= 0 || nColumns <= 0 || nRows <= 0)
        return 0;
    const int last = nCount - 1;
    int index = std::clamp(nCurrent, 0, last);
    if (Pressed(VK_RIGHT))
        index = index + 1 >= nCount ? 0 : index + 1;
    if (Pressed(VK_LEFT))
        index = index == 0 ? last : index - 1;
    if (Pressed(VK_DOWN))
    {
        if (index / nColumns < nRows - 1)
            index = std::min(index + nColumns, last);
        else
            index %= nColumns;
    }
    if (Pressed(VK_UP))
    {
        if (index / nColumns > 0)
            index -= nColumns;
        else
            index = std::min(index % nColumns + nColumns * (nRows - 1), last);
    }
    return index;
}

float GetPointerEdgeDistance(const CGUILayer* pLayer)
{
    if (!pLayer || !Manager())
        return FLT_MAX;
    float afMin[2] = {0.0f, 0.0f};
    float afMax[2] = {0.0f, 0.0f};
    pLayer->GetScreenRect(afMin, afMax);
    const auto x = static_cast<float>(Manager()->m_nMouseX);
    const auto y = static_cast<float>(Manager()->m_nMouseY);
    const float distance = std::min(std::min(std::fabs(x - afMin[0]), std::fabs(x - afMax[0])),
                                    std::min(std::fabs(y - afMin[1]), std::fabs(y - afMax[1])));
    // For a rectangle from (0, 0) to (100, 50) and the pointer at (30, 10), the nearest edge is 10
    // away and the result is -10. More negative means deeper inside, which is how
    // UpdatePointerHover ranks overlapping items.
    return PointerInside(pLayer) ? -distance : distance;
}

int CBaseMenu::Update()
{
    // Saved before anything can move the selection, because UpdateConfirmFrame compares against it
    // to tell a new choice from a repeated one.
    m_nPrevSelection = m_nSelection;
    m_bBackClicked = 0;
    UpdateBackButton();
    UpdateCursorVisibility();
    // Cleared after the cursor step, since that step can run a nested Update which sets it.
    m_bAccepted = 0;
    if (!m_bHidden && CanReceiveInput())
        UpdateSelection();
    FadeItemsAndLines();
    // A refresh request lasts one step; FadeItemsAndLines has just used it to include items that
    // keep their colour.
    m_bRefreshLayers = 0;
    return m_bAccepted;
}

void CBaseMenu::UpdateBackButton()
{
    if (!m_pBackButton || !Manager())
        return;
    // The icon is chosen again in each step, so a change between gamepad and keyboard shows at
    // once.
    m_pBackButton->SetTexture(Manager()->GetControlIcon(IsGUIPadInUse() ? kBackIconPad : kBackIcon));
    m_pBackButton->SetTransform(m_pBackButton->m_vPosition, D3DXVECTOR3(kBackScale, kBackScale, kBackScale),
                                kGUIReferenceWidth, kGUIReferenceHeight, 0);
}

void CBaseMenu::UpdateCursorVisibility()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = Manager();
    if (!pMenu || !pManager)
        return;
    const bool navigating =
        Held(VK_LEFT) || Held(VK_RIGHT) || Held(VK_UP) || Held(VK_DOWN) || Held(VK_RETURN);
    // A held arrow or Return hides the cursor and hands selection to the keys. A list-door menu
    // then starts at its first line, and a nested Update runs the step from there; it can enter
    // this branch again only while m_bCursorShown is still set.
    if (navigating && pMenu->m_bCursorShown)
    {
        pMenu->HideCursor();
        if (m_dwFlags & MENUF_LIST_DOOR)
        {
            m_bInLineList = 1;
            m_nSelection = 0;
            Update();
        }
    }
    // A horizontal difference of up to 5 pixels from m_nPointerX leaves the cursor hidden and 6
    // brings it back, as does either button held since the previous step.
    const bool moved = std::abs(pManager->m_nMouseX - pMenu->m_nPointerX) > kCursorWakeDistance;
    const bool held = (pManager->m_abMouseButtons[0] && pManager->m_abPrevMouseButtons[0]) ||
                      (pManager->m_abMouseButtons[1] && pManager->m_abPrevMouseButtons[1]);
    if (moved || held)
        pMenu->ShowCursor();
}

// Picks one navigation method, then derives highlight, line window, sounds and accept from its
// result. The order matters: the highlight must exist before a held button can tint it and before
// UpdateAccept copies its rectangle into the flash.
void CBaseMenu::UpdateSelection()
{
    const int bWasOnBack = m_bPointerOnBack;
    m_bPointerOnBack = 0;
    int before = m_nSelection;
    const int items = m_ItemLayers.GetSize();
    if (CursorShown())
    {
        // With the cursor shown, changes are measured on the hovered index instead of the
        // selection, so the move sound follows the pointer.
        before = m_nHovered;
        if (m_dwFlags & MENUF_LIST_DOOR)
            UpdateListDoor();
        else
            UpdatePointerHover();
    }
    else if (m_dwFlags & MENUF_LIST_DOOR)
        UpdateListDoor();
    else if (m_dwFlags & (MENUF_HORIZONTAL | MENUF_VERTICAL))
        UpdateKeyList();
    else if (m_dwFlags & MENUF_GRID_2X3)
        m_nSelection = NavigateGrid(before, 2, 3, std::min(items, 6));
    else if (m_dwFlags & MENUF_GRID_2X2)
        m_nSelection = NavigateGrid(
            before, 2, 2, static_cast<int>(std::min<std::uint32_t>(std::min(items, 4), m_nGridLimit)));
    else if (m_dwFlags & MENUF_SPATIAL)
        m_nSelection = NavigateSpatial();
    else if (m_dwFlags & MENUF_NO_SELECTION)
        m_nHovered = m_nSelection = -1;

    const int now = CursorShown() ? m_nHovered : m_nSelection;
    // Outside list-door menus the mode follows from the content: lines without items form a list,
    // while lines beside items leave the highlight to the items.
    if (!(m_dwFlags & MENUF_LIST_DOOR))
        m_bInLineList = !m_Lines.IsEmpty() && items == 0 ? 1 : 0;
    SetItemHighlight(now, before, bWasOnBack);
    SetLineHighlight(now, before);
    KeepSelectionInRange();
    if (m_nSelection > m_nFirstVisibleLine + (kMenuLineWindow - 1))
        m_nFirstVisibleLine = m_nSelection - (kMenuLineWindow - 1);
    if (m_nSelection < m_nFirstVisibleLine)
        m_nFirstVisibleLine = m_nSelection;
    if (Manager() && Manager()->m_abMouseButtons[0] && m_dwHighlightColor)
        m_dwHighlightColor = kPressedOrange;
    PlayClickSounds();
    UpdateAccept();
    UpdateConfirmFrame();
}

// Frames the current item, or else the Back button when the pointer is on it. The range test is
// needed because the selection is wrapped only later in the step, so nNow can lie one past either
// end.
void CBaseMenu::SetItemHighlight(int nNow, int nBefore, int bWasOnBack)
{
    if (nNow >= 0 && nNow < m_ItemLayers.GetSize() && m_ItemLayers[nNow] && !m_bInLineList)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        m_ItemLayers[nNow]->GetScreenRect(afMin, afMax);
        SetHighlight(afMin, afMax, kHighlightGrey, kItemCorner);
        if (nNow != nBefore)
            PlayMenuSound(kSoundMenuMove, 1.0f, 1.0f);
    }
    else if (m_bPointerOnBack && m_pBackButton)
    {
        float afMin[2] = {};
        float afMax[2] = {};
        m_pBackButton->GetScreenRect(afMin, afMax);
        SetHighlight(afMin, afMax, kHighlightGrey, kItemCorner);
        if (!bWasOnBack)
            PlayMenuSound(kSoundMenuMove, 1.0f, 1.0f);
    }
}

void CBaseMenu::SetLineHighlight(int nNow, int nBefore)
{
    // Lines added since the last draw may not have a rectangle yet, so the index is checked
    // against both arrays.
    if (m_Lines.IsEmpty() || !m_bInLineList || nNow < 0 || nNow >= m_Lines.GetSize() ||
        nNow >= m_LineRects.GetSize())
        return;
    const RECT& rect = m_LineRects[nNow];
    // Line rectangles are measured from the top of the picture, so the letterbox offset is added:
    // a top of 165 with an offset of 60 gives 165 - 3 + 60 = 222.
    const float top = static_cast<float>(GetGUIBackBufferLetterbox().Y);
    const float afMin[2] = {static_cast<float>(rect.left) - kLineMarginX,
                            static_cast<float>(rect.top) - kLineMarginY + top};
    const float afMax[2] = {static_cast<float>(rect.right) + kLineMarginX,
                            static_cast<float>(rect.bottom) + kLineMarginY + top};
    SetHighlight(afMin, afMax, kHighlightGrey, kLineCorner);
    if (nNow != nBefore)
        PlayMenuSound(kSoundMenuMove, 1.0f, 1.0f);
}

void CBaseMenu::KeepSelectionInRange()
{
    const int lines = m_Lines.GetSize();
    if (m_dwFlags & MENUF_CLAMP)
    {
        m_nSelection = lines > 0 ? std::clamp(m_nSelection, 0, lines - 1) : 0;
        return;
    }
    if (lines > 0)
    {
        // In a list-door menu the selection indexes the items while outside the list and the lines
        // while inside it, so the range to wrap over changes with m_bInLineList.
        const bool door = (m_dwFlags & MENUF_LIST_DOOR) && !m_bInLineList;
        m_nSelection = Wrapped(m_nSelection, door ? m_ItemLayers.GetSize() : lines);
        return;
    }
    m_nSelection = Wrapped(m_nSelection, m_ItemLayers.GetSize());
}

void CBaseMenu::PlayClickSounds() const
{
    const bool onSomething = m_nHovered != -1 || m_bPointerOnBack;
    // The random part varies the pitch from click to click: a random value of 0 gives 0.8 and 0.5
    // gives 1.0.
    if (LeftPressed())
        PlayMenuSound(onSomething ? kSoundItemPress : kSoundEmptyClick, onSomething ? 0.5f : 0.3f,
                      0.8f + 0.4f * DCR_GetRandomUnit());
    if (LeftReleased())
        PlayMenuSound(onSomething ? kSoundItemRelease : kSoundEmptyClick, onSomething ? 0.5f : 0.3f,
                      0.8f + 0.4f * DCR_GetRandomUnit());
}

// Return accepts the selection without a hover, while the mouse accepts on release and only over
// an item or line. Back is tested last, so Return pressed in the same step wins over it. While a
// message box is open, neither result is set.
void CBaseMenu::UpdateAccept()
{
    if (MessageBoxOpen())
        return;
    if (Pressed(VK_RETURN) || (LeftReleased() && m_nHovered != -1))
    {
        SetClickFlash(m_vHighlightMin, m_vHighlightMax, kPressedOrange, m_fHighlightSize);
        m_bAccepted = 1;
    }
    else if (LeftReleased() && m_bPointerOnBack)
    {
        SetClickFlash(m_vHighlightMin, m_vHighlightMax, kPressedOrange, m_fHighlightSize);
        m_bBackClicked = 1;
    }
}

// Makes choosing and accepting two separate actions in menus with MENUF_CONFIRM_FRAME. With 2
// selected, hovering 4 without a click puts the selection back to 2; releasing the button on 4
// selects it but cancels the accept; a second release there finds the selection unchanged, and the
// accept stands.
void CBaseMenu::UpdateConfirmFrame()
{
    if (!(m_dwFlags & MENUF_CONFIRM_FRAME))
        return;
    if (m_dwHighlightColor && !CursorShown())
        SetClickFlash(m_vHighlightMin, m_vHighlightMax, kPressedOrange, m_fHighlightSize);
    if (m_nSelection == m_nPrevSelection)
        return;
    if (m_bAccepted)
    {
        SetClickFlash(m_vHighlightMin, m_vHighlightMax, kPressedOrange, m_fHighlightSize);
        m_bAccepted = 0;
    }
    else if (CursorShown())
        m_nSelection = m_nPrevSelection;
    else
        m_dwFlashColor = 0;
}

void CBaseMenu::FadeItemsAndLines()
{
    // Hidden items get colour 0 at once instead of fading, and the line scales are left as they
    // are.
    if (m_bHidden)
    {
        for (CGUILayer* pItem : m_ItemLayers)
            if (pItem)
                pItem->SetColor(0);
        return;
    }
    for (CGUILayer* pItem : m_ItemLayers)
    {
        if (!pItem || (pItem->m_bKeepColor && !m_bRefreshLayers))
            continue;
        pItem->BlendAlpha(1.0f, 0.25f, 0);
        pItem->BlendBrightness(1.0f, 0.25f, 0);
    }
    const bool noSelectedLine = (m_dwFlags & MENUF_LIST_DOOR) && CursorShown();
    for (int i = 0; i < m_Lines.GetSize(); ++i)
    {
        const bool selected = i == m_nSelection && !noSelectedLine;
        // Each step keeps 0.9 of the old scale, so the value settles where s = 0.9s + 0.12, at
        // 1.2, or where s = 0.9s + 0.1, at 1.0. A newly selected line goes 1.0, 1.02, 1.038 and so
        // on.
        m_Lines[i].m_fScale = 0.9f * m_Lines[i].m_fScale + (selected ? 0.12f : 0.1f);
    }
}

// Moves the selection by one without limiting it; UpdateListDoor relies on an index past either
// end to notice that the list was left, and KeepSelectionInRange wraps the rest. A key pressed at
// 10.0 and held repeats after 10.7, then about every 0.15 at half volume.
void CBaseMenu::UpdateKeyList()
{
    const bool horizontal = (m_dwFlags & MENUF_HORIZONTAL) != 0;
    const int next = horizontal ? VK_RIGHT : VK_DOWN;
    const int previous = horizontal ? VK_LEFT : VK_UP;
    const auto move = [this](int nStep, float fVolume, float fDelay)
    {
        m_nSelection += nStep;
        PlayMenuSound(kSoundMenuMove, fVolume, 1.0f);
        m_fLastKeyMoveTime = GameClockNow();
        m_fKeyRepeatDelay = fDelay;
    };
    if (Pressed(next))
        move(1, 1.0f, kFirstRepeatDelay);
    if (Pressed(previous))
        move(-1, 1.0f, kFirstRepeatDelay);
    // A press above has just restarted the delay, so the same key cannot move a second time in
    // this step.
    if (GameClockNow() > m_fLastKeyMoveTime + m_fKeyRepeatDelay && Held(next))
        move(1, 0.5f, kRepeatDelay);
    if (GameClockNow() > m_fLastKeyMoveTime + m_fKeyRepeatDelay && Held(previous))
        move(-1, 0.5f, kRepeatDelay);
}

// Returns the best item in the pressed direction, the current one if none lies that way, or -1
// without items. It also clamps m_nSelection as a side effect.
int CBaseMenu::NavigateSpatial()
{
    const int items = m_ItemLayers.GetSize();
    if (items == 0)
        return -1;
    m_nSelection = std::clamp(m_nSelection, 0, items - 1);
    float dx = 0.0f;
    float dy = 0.0f;
    bool bMove = false;
    const auto direction = [&](int nKey, float x, float y)
    {
        if (!Pressed(nKey))
            return;
        dx = x;
        dy = y;
        bMove = true;
    };
    direction(VK_RIGHT, 1.0f, 0.0f);
    direction(VK_LEFT, -1.0f, 0.0f);
    // Layer positions grow upwards, so Down is negative y. If several directions are pressed in
    // one step, the last one tested here wins.
    direction(VK_DOWN, 0.0f, -1.0f);
    direction(VK_UP, 0.0f, 1.0f);
    if (!bMove)
        return m_nSelection;
    const D3DXVECTOR3 origin = m_ItemLayers[m_nSelection]->m_vPosition;
    int best = m_nSelection;
    float bestScore = FLT_MAX;
    for (int i = 0; i < items; ++i)
    {
        const CGUILayer* pItem = m_ItemLayers[i];
        if (i == m_nSelection || !pItem || pItem->m_bSkip)
            continue;
        const float vx = pItem->m_vPosition.x - origin.x;
        const float vy = pItem->m_vPosition.y - origin.y;
        const float along = vx * dx + vy * dy;
        if (along <= kSpatialAhead)
            continue;
        // Sideways offset costs four times as much as distance ahead. Going right, an item at
        // (100, 10) scores 100 + 40 = 140 and beats a nearer one at (80, 30), which scores 80 +
        // 120 = 200.
        const float score = along + kSpatialSideWeight * std::fabs(vx * dy - vy * dx);
        if (score < bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// Joins a line list and a set of items in one menu: item 0 is the door, and reaching it by keys
// enters the list. Running past either end of the list leaves it, searching from the door in the
// pressed direction.
void CBaseMenu::UpdateListDoor()
{
    if (CursorShown())
    {
        m_bInLineList = 0;
        UpdatePointerHover();
        return;
    }
    const int lines = m_Lines.GetSize();
    if (m_bInLineList)
    {
        const int inList = m_nSelection;
        UpdateKeyList();
        if (m_nSelection >= 0 && m_nSelection < lines)
            return;
        m_bInLineList = 0;
        m_nSelection = 0;
        // NavigateSpatial reacts to fresh presses, so a held key that repeats past the end finds
        // no direction and returns 0, which keeps the selection in the list. Leaving takes a new
        // press.
        m_nSelection = NavigateSpatial();
        if (m_nSelection <= 0)
        {
            // Nothing lies that way: the selection stays in the list where it was.
            m_dwHighlightColor = 0;
            m_bInLineList = 1;
            m_nSelection = inList;
        }
        return;
    }
    if (m_ItemLayers.IsEmpty())
        return;
    CGUILayer* pDoor = m_ItemLayers[0];
    // NavigateSpatial passes over items with m_bSkip, so the door's flag is lifted for this one
    // search and restored afterwards.
    const int skip = pDoor->m_bSkip;
    pDoor->m_bSkip = 0;
    m_nSelection = NavigateSpatial();
    pDoor->m_bSkip = skip;
    if (m_nSelection == 0)
    {
        m_bInLineList = 1;
        // Entering with Up lands on the last line, otherwise on the first; an empty list gives 0.
        m_nSelection = Pressed(VK_UP) ? std::max(lines - 1, 0) : 0;
        m_fKeyRepeatDelay = 0.0f;
        // No clock value exceeds FLT_MAX, so the key that led into the list cannot repeat there
        // until a new press sets a real time.
        m_fLastKeyMoveTime = FLT_MAX;
    }
}

// Finds the item the pointer is deepest inside, or the line under it in a menu without items. When
// nothing is hit, m_nHovered is -1 but m_nSelection keeps its value, so the keys can resume from
// there.
void CBaseMenu::UpdatePointerHover()
{
    m_nHovered = -1;
    int found = -1;
    float deepest = FLT_MAX;
    for (int i = 0; i < m_ItemLayers.GetSize(); ++i)
    {
        const CGUILayer* pItem = m_ItemLayers[i];
        if (!pItem || pItem->m_bDisabled || pItem->m_bSkip || !PointerInside(pItem))
            continue;
        const float distance = GetPointerEdgeDistance(pItem);
        if (distance < deepest)
        {
            deepest = distance;
            found = i;
        }
    }
    // The rectangles are used only while their count matches the lines; otherwise they belong to a
    // different list.
    if (m_ItemLayers.IsEmpty() && !m_Lines.IsEmpty() && m_LineRects.GetSize() == m_Lines.GetSize() &&
        Manager())
    {
        // The lines are measured in the picture's frame (as their highlight is placed), not in
        // whatever viewport the last draw left set.
        const D3DVIEWPORT9 viewport = GetGUIBackBufferLetterbox();
        const int x = Manager()->m_nMouseX - static_cast<int>(viewport.X);
        const int y = Manager()->m_nMouseY - static_cast<int>(viewport.Y);
        for (int i = 0; i < m_LineRects.GetSize(); ++i)
        {
            const RECT& rect = m_LineRects[i];
            if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom)
            {
                m_nHovered = m_nSelection = i;
                break;
            }
        }
    }
    // The Back button goes before an item underneath it: the item found is dropped, m_nHovered
    // stays -1, and a release there counts as Back in UpdateAccept.
    if (m_pBackButton && PointerInside(m_pBackButton))
    {
        m_bPointerOnBack = 1;
        return;
    }
    m_bPointerOnBack = 0;
    if (found != -1)
        m_nSelection = m_nHovered = found;
}
