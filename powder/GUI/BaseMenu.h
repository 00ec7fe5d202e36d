#pragma once

// The base of every menu of the front end, of the in-event pause and score screens and of the message
// box's own menu: it owns the menu's selectable items (interface layers) and its text lines, turns
// keyboard, gamepad and mouse input into one selection with key repeat, sounds and highlight frames,
// and draws the lines with the menu font. The menu manager drives the current menu through the eight
// virtual operations; concrete menus fill lines, layers and layout in Open.
//
// Input comes only from the game manager's tables (keys now and in the previous step, the pointer and
// its buttons, the gamepad flag): the gamepad's D-pad, stick, A and B arrive there as arrow keys,
// Return and Escape. Pressed means down now and not in the previous step. Main thread only.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

class CGUILayer;

// Navigation and layout flags of CBaseMenu::m_dwFlags.
inline constexpr std::uint32_t MENUF_CONFIRM_FRAME = 0x00001;
inline constexpr std::uint32_t MENUF_GRID_2X2 = 0x00004;
inline constexpr std::uint32_t MENUF_GRID_2X3 = 0x00008;
inline constexpr std::uint32_t MENUF_HORIZONTAL = 0x00010;
inline constexpr std::uint32_t MENUF_VERTICAL = 0x00020;
inline constexpr std::uint32_t MENUF_CLAMP = 0x00040;
inline constexpr std::uint32_t MENUF_SPATIAL = 0x00080;
inline constexpr std::uint32_t MENUF_NO_SELECTION = 0x00100;
inline constexpr std::uint32_t MENUF_LIST_DOOR = 0x10000;

// Characters a line, a name and an info text hold with their terminator.
inline constexpr int kMenuLineCapacity = 64;
inline constexpr int kMenuNameCapacity = 64;
// Lines laid out and drawn per frame, whatever the line count.
inline constexpr int kMenuLineWindow = 100;

// One text line of a menu; a plain record, copied whole.
struct MenuLine
{
    char16_t m_szText[kMenuLineCapacity] = {};
    // Eased towards 1.2 while selected and 1.0 otherwise.
    float m_fScale = 1.0f;
    // The line's height as last drawn in normalised units, divided by its scale; 0 until drawn.
    float m_fHeight = 0.0f;
};

// A free text drawn with the lines (the menus add none so far).
struct InfoText
{
    String m_Text;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fScale = 1.0f;
    D3DCOLOR m_dwColor = 0;
};

class CBaseMenu
{
public:
    CBaseMenu();
    // Destroys every distinct layer of the owned list, the item list and the Back button.
    virtual ~CBaseMenu();
    CBaseMenu(const CBaseMenu&) = delete;
    CBaseMenu& operator=(const CBaseMenu&) = delete;

    // --- The eight slots the menu manager calls.
    virtual void Open() {}
    // The per-step input and selection step; returns m_bAccepted.
    virtual int Update();
    virtual void ShowTrophyInfo(int nIndex) { (void)nIndex; }
    virtual void Render(float fAlpha) { (void)fAlpha; }
    virtual int OnActivate();
    virtual void ReleaseLayers();
    virtual int CanReceiveInput();

    // --- Building a menu
    // Resets the menu for a new Open (lines, info texts, layout defaults) and names it.
    void Initialize(const char16_t* pszName);
    void AddLine(const char16_t* pszText);
    // A UTF-8 text, cut on a character boundary.
    void AddLine(const String& text);
    void AddInfoText(const String& text, float x, float y, float fScale, D3DCOLOR dwColor);
    // A new layer the menu owns (destroyed with the menu), a child of pParent when one is given; null
    // when the layer pool is full.
    CGUILayer* AddOwnedLayer(CGUILayer* pParent);
    // The Back button: a hidden layer over the root at its upper or lower place.
    void CreateControlHintLayer(int bLow);
    // No transition runs, and the Back button was clicked or Escape was pressed in this step.
    int IsBackPressed() const;
    void Hide();
    void Show();
    void SetHighlight(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize);
    void SetClickFlash(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize);

    // --- Per step and per frame (the menu manager)
    void DrawText(float fAlpha);
    void DrawHighlights();
    void AdvanceLayerClock();

    // --- Steps of Update, usable by concrete menus
    void UpdateKeyList();
    int NavigateSpatial();
    void UpdateListDoor();
    void UpdatePointerHover();

    // The root the lines are placed from: m_pRoot, else the menu manager's front root.
    CGUILayer* GetRoot() const;

    // Fields in the record's order; the menu manager and the concrete menus read and write them.
    int m_bHidden = 1;
    int m_bRefreshLayers = 0;
    int m_bEnabled = 0;
    std::uint32_t m_dwFlags = MENUF_VERTICAL;
    std::uint32_t m_nGridLimit = 0;
    char16_t m_szName[kMenuNameCapacity + 4] = {};
    DynArray<MenuLine> m_Lines;
    int m_nFirstVisibleLine = -1;
    int m_nSelection = -1;
    int m_nPrevSelection = -1;
    int m_nHovered = -1;
    int m_bInLineList = 0;
    int m_bPointerOnBack = 0;
    int m_bBackClicked = 0;
    float m_fAuxScaleX = 0.0f;
    float m_fAuxScaleY = 0.0f;
    float m_afUnused[2] = {};
    float m_fHighlightSize = 20.0f;
    float m_vFlashMax[2] = {};
    float m_vFlashMin[2] = {};
    D3DCOLOR m_dwFlashColor = 0;
    float m_fFlashSize = 20.0f;
    float m_vHighlightMax[2] = {};
    float m_vHighlightMin[2] = {};
    D3DCOLOR m_dwHighlightColor = 0;
    int m_nUnused1 = 0;
    float m_fLastKeyMoveTime = 0.0f;
    float m_fKeyRepeatDelay = 0.0f;
    CGUILayer* m_pRoot = nullptr;
    DynArray<InfoText> m_InfoTexts;
    DynArray<CGUILayer*> m_ItemLayers;
    DynArray<RECT> m_LineRects;
    CGUILayer* m_pBackButton = nullptr;
    int m_nUnused2 = 0;
    float m_vLineOrigin[2] = {};
    float m_fTextScale = 0.0f;
    float m_fLineSpacing = 0.0f;
    float m_fLayoutFactor = 0.0f;
    float m_vScreenScale[2] = {1.0f, 1.0f};
    float m_vScreenOffset[2] = {0.0f, 0.0f};
    int m_bAccepted = 0;
    int m_bFullList = 0;
    DynArray<CGUILayer*> m_OwnedLayers;

private:
    void UpdateBackButton();
    void UpdateCursorVisibility();
    void UpdateSelection();
    void SetItemHighlight(int nNow, int nBefore, int bWasOnBack);
    void SetLineHighlight(int nNow, int nBefore);
    void KeepSelectionInRange();
    void PlayClickSounds() const;
    void UpdateAccept();
    void UpdateConfirmFrame();
    void FadeItemsAndLines();
    void DrawLines(float a, bool bDimmed);
    void DrawCaption(bool bDimmed);
};

// The grid step: Right, Left, Down and Up pressed move over a grid of rows x columns holding count
// cells (Left and Right wrap over the cells); returns the new index.
int NavigateGrid(int nCurrent, int nRows, int nColumns, int nCount);
// Four corner brackets of a rectangle in back-buffer pixels (16:9 letterbox), in the wide-line
// renderer, flushed at once.
void DrawCornerFrame(const float afMin[2], const float afMax[2], D3DCOLOR dwColor, float fSize);
// The pointer's smallest distance to the layer's screen rectangle edges, negative inside it.
float GetPointerEdgeDistance(const CGUILayer* pLayer);
