/*
 * Holds what menus have in common: text lines, info texts, highlight and flash colours, and the
 * GUI layers a menu puts on screen. Initialize resets the state but leaves the layers alone; these
 * are gathered by AddOwnedLayer and CreateControlHintLayer and destroyed by ReleaseLayers or the
 * destructor. Input and clock questions are settled against the shared GameMenu, whose transition,
 * pause and message box flags can silence a menu.
 */
#include "powder/GUI/BaseMenu.h"

#include "coreengine/Graphics/Text/WideText.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GameMenu.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>

namespace
{
constexpr float kDefaultLineOriginX = -0.55f;
constexpr float kDefaultLineOriginY = 0.2f;
constexpr float kDefaultLineSpacing = -0.22f;
constexpr float kDefaultLayoutFactor = 1.2f;
constexpr float kDefaultAuxScale = 0.1f;
constexpr int kBackIcon = 20;
constexpr int kBackIconPad = 21;
constexpr int kBackX = 272;
constexpr int kBackYLow = 230;
constexpr int kBackYHigh = 86;
constexpr float kBackScale = 0.5f;
constexpr float kBackHitScale = 1.1f;

// Strict: a layer is not its own descendant, so a list may be compared with itself. A null layer
// or ancestor gives false.
bool IsDescendantOf(const CGUILayer* pLayer, const CGUILayer* pAncestor)
{
    for (const CGUILayer* pParent = pLayer ? pLayer->GetParent() : nullptr; pParent;
         pParent = pParent->GetParent())
    {
        if (pParent == pAncestor)
            return true;
    }
    return false;
}
} // namespace

CBaseMenu::CBaseMenu() = default;

// m_pRoot is only borrowed and is not itself gathered here. If a listed layer B hangs under a
// listed layer A, only A is passed to Destroy.
CBaseMenu::~CBaseMenu()
{
    // A layer may be in several lists: each is destroyed once.
    DynArray<CGUILayer*> distinct;
    for (CGUILayer* pLayer : m_OwnedLayers)
        if (pLayer)
            distinct.AddUnique(pLayer);
    for (CGUILayer* pLayer : m_ItemLayers)
        if (pLayer)
            distinct.AddUnique(pLayer);
    if (m_pBackButton)
        distinct.AddUnique(m_pBackButton);
    // A child of another listed layer goes with its parent: only the topmost are destroyed, chosen
    // before anything is.
    DynArray<CGUILayer*> topmost;
    for (CGUILayer* pLayer : distinct)
    {
        bool bChildOfListed = false;
        for (CGUILayer* pOther : distinct)
            bChildOfListed = bChildOfListed || IsDescendantOf(pLayer, pOther);
        if (!bChildOfListed)
            topmost.Add(pLayer);
    }
    for (CGUILayer* pLayer : topmost)
        CGUILayer::Destroy(pLayer);
    m_OwnedLayers.RemoveAll();
    m_ItemLayers.RemoveAll();
    m_pBackButton = nullptr;
}

// The menu's own root wins over the front root; null when there is neither.
CGUILayer* CBaseMenu::GetRoot() const
{
    if (m_pRoot)
        return m_pRoot;
    const GameMenu* pMenu = GetGameMenu();
    return pMenu ? pMenu->m_pFrontRoot : nullptr;
}

void CBaseMenu::Initialize(const char16_t* pszName)
{
    m_bHidden = 0;
    m_bEnabled = 1;
    m_bFullList = 0;
    CopyWideText(m_szName, kMenuNameCapacity, pszName ? pszName : u"");
    m_nFirstVisibleLine = 0;
    m_nSelection = 0;
    m_nPrevSelection = 0;
    m_nHovered = 0;
    m_Lines.RemoveAll();
    m_LineRects.RemoveAll();
    m_InfoTexts.RemoveAll();
    m_fTextScale = 1.0f;
    m_fLineSpacing = kDefaultLineSpacing;
    m_fLayoutFactor = kDefaultLayoutFactor;
    m_bAccepted = 0;
    // Until a root is set after this call, GetRoot falls back to the front root.
    m_pRoot = nullptr;
    m_dwFlashColor = 0;
    m_dwHighlightColor = 0;
    m_nGridLimit = 0xFFFFFFFFu;
    m_vLineOrigin[0] = kDefaultLineOriginX;
    m_vLineOrigin[1] = kDefaultLineOriginY;
    m_fAuxScaleX = kDefaultAuxScale;
    m_fAuxScaleY = kDefaultAuxScale;
    // Counts the time since the last key move from now, not from an earlier use of the menu.
    m_fLastKeyMoveTime = GameClockNow();
}

// A null text still adds a line, an empty one, so the lines after it keep their indices.
void CBaseMenu::AddLine(const char16_t* pszText)
{
    MenuLine line;
    CopyWideText(line.m_szText, kMenuLineCapacity, pszText ? pszText : u"");
    m_Lines.Add(line);
}

void CBaseMenu::AddLine(const String& text)
{
    MenuLine line;
    Utf8ToWideText(line.m_szText, kMenuLineCapacity, text.c_str());
    m_Lines.Add(line);
}

void CBaseMenu::AddInfoText(const String& text, float x, float y, float fScale, D3DCOLOR dwColor)
{
    InfoText info;
    info.m_Text = text;
    info.m_fX = x;
    info.m_fY = y;
    info.m_fScale = fScale;
    info.m_dwColor = dwColor;
    m_InfoTexts.Add(info);
}

// The parent is optional, but the layer is listed either way, which is what gets it destroyed with
// the menu. When creation fails nothing is listed.
CGUILayer* CBaseMenu::AddOwnedLayer(CGUILayer* pParent)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return nullptr;
    if (pParent)
        pParent->AddChild(pLayer);
    m_OwnedLayers.Add(pLayer);
    return pLayer;
}

// The layer is tracked by m_pBackButton alone, not in m_OwnedLayers, and starts hidden. It is
// attached only to m_pRoot, without GetRoot's fallback, so the root has to be set first.
void CBaseMenu::CreateControlHintLayer(int bLow)
{
    CGUILayer* pLayer = CGUILayer::Create();
    if (!pLayer)
        return;
    CGameManager* pManager = gGlobalGameManager;
    // The icon is chosen once, by whether a pad is in use at this moment.
    if (pManager)
        pLayer->SetTexture(pManager->GetControlIcon(IsGUIPadInUse() ? kBackIconPad : kBackIcon));
    pLayer->SetPixelCentre(kBackX, bLow ? kBackYLow : kBackYHigh, kBackScale);
    if (m_pRoot)
        m_pRoot->AddChild(pLayer);
    pLayer->SetColor(0xFFFFFFFFu);
    pLayer->Hide();
    pLayer->m_bOwnScreenScale = 1;
    pLayer->m_vScreenScale[0] = kBackHitScale;
    pLayer->m_vScreenScale[1] = kBackHitScale;
    m_pBackButton = pLayer;
}

int CBaseMenu::IsBackPressed() const
{
    const GameMenu* pMenu = GetGameMenu();
    // A running transition masks both the click and the key; m_bBackClicked itself is left as it
    // is.
    if (pMenu && pMenu->m_bTransition)
        return 0;
    const bool escape = gGlobalGameManager && gGlobalGameManager->IsKeyPressed(VK_ESCAPE);
    return m_bBackClicked || escape ? 1 : 0;
}

// Only sets flags: the layers are not touched here, and m_bRefreshLayers marks that they need
// bringing up to date.
void CBaseMenu::Hide()
{
    m_bHidden = 1;
    m_bRefreshLayers = 1;
}

void CBaseMenu::Show()
{
    m_bHidden = 0;
    m_bRefreshLayers = 1;
}

// The corners are copied, so the caller's arrays need not outlive the call.
void CBaseMenu::SetHighlight(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize)
{
    std::copy_n(afMin, 2, m_vHighlightMin);
    std::copy_n(afMax, 2, m_vHighlightMax);
    m_dwHighlightColor = dwColor;
    m_fHighlightSize = fSize;
}

void CBaseMenu::SetClickFlash(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize)
{
    std::copy_n(afMin, 2, m_vFlashMin);
    std::copy_n(afMax, 2, m_vFlashMax);
    m_dwFlashColor = dwColor;
    m_fFlashSize = fSize;
}

// Only the colours are zeroed; the rectangles and sizes keep their old values until the next
// SetHighlight or SetClickFlash.
int CBaseMenu::OnActivate()
{
    m_dwFlashColor = 0;
    m_dwHighlightColor = 0;
    return 0;
}

void CBaseMenu::ReleaseLayers()
{
    m_dwFlashColor = 0;
    m_dwHighlightColor = 0;
    // Children of a released layer go with it: their entries are not destroyed a second time.
    for (CGUILayer*& pLayer : m_OwnedLayers)
    {
        // The entry is emptied first and the descendants' entries next, all before Destroy,
        // because IsDescendantOf follows parent pointers of layers that Destroy takes away. With
        // A, its child B and then C listed, A's turn empties B's entry, and C is destroyed on its
        // own.
        CGUILayer* pDoomed = pLayer;
        pLayer = nullptr;
        if (!pDoomed)
            continue;
        for (CGUILayer*& pOther : m_OwnedLayers)
        {
            if (IsDescendantOf(pOther, pDoomed))
                pOther = nullptr;
        }
        // The back button may hang under an owned layer; forgetting it here keeps the Destroy
        // after the loop from reaching it again.
        if (m_pBackButton == pDoomed || IsDescendantOf(m_pBackButton, pDoomed))
            m_pBackButton = nullptr;
        CGUILayer::Destroy(pDoomed);
    }
    CGUILayer::Destroy(m_pBackButton);
    m_pBackButton = nullptr;
    m_OwnedLayers.RemoveAll();
    // Item layers are only forgotten here; unlike the destructor, this does not destroy them
    // through their own list.
    m_ItemLayers.RemoveAll();
}

// The shared conditions are tested in turn and each can only refuse; m_bEnabled decides when none
// does, or when there is no game menu.
int CBaseMenu::CanReceiveInput()
{
    const GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return m_bEnabled;
    if (pMenu->m_bTransition)
        return 0;
    // While the front root is playing, input is refused unless the pause display is visible.
    if (!pMenu->m_bPauseVisible && pMenu->m_pFrontRoot && pMenu->m_pFrontRoot->m_bPlaying)
        return 0;
    // The answered flag counts as well as the open one, so other menus stay blocked until both are
    // cleared; the message box's own menu gets through.
    if ((pMenu->m_bMessageBoxOpen || pMenu->m_bMessageBoxAnswered) && pMenu->m_pMessageBoxMenu != this)
        return 0;
    return m_bEnabled;
}

void CBaseMenu::AdvanceLayerClock()
{
    GameMenu* pMenu = GetGameMenu();
    const CGUILayer* pRoot = GetRoot();
    if (!pMenu || !pRoot)
        return;
    // The range to test depends on the transition flag: the marked range during a transition,
    // range B otherwise.
    const bool running =
        pMenu->m_bTransition ? pRoot->IsInMarkedRange() != 0 : pRoot->IsInMarkedRangeB() != 0;
    // The clock belongs to the shared GameMenu, so each call adds a whole step: two calls in one
    // step would run it at double speed.
    if (running)
        pMenu->m_fTransitionClock += GUIStepTime();
}
