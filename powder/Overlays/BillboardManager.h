#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTempSprite;
class CTutorialElement;

// Popup types with a meaning of their own.
inline constexpr int kPopupNone = 16;
inline constexpr int kPopupKeyboardOnly = 13;
inline constexpr int kPopupKeyboardOnlyInvisible = 15;
inline constexpr int kPopupInvisible = 14;
inline constexpr int kPopupMode = 17;
inline constexpr int kPopupStepOpen = 0;
inline constexpr int kPopupStepClosed = 3;
// The text kept with a popup holds this many characters with its terminator.
inline constexpr int kPopupTextCapacity = 2048;

// The in-game billboard popup: a moment in which the game stops to explain something. Opening one
// puts the scene into near-standstill slow motion, places the popup's sprite near the body concerned,
// turns the camera toward it and freezes the announcement videos until the player's continue input;
// closing it releases all of that. Popups are recorded into game clips and replayed from them. The
// popup sprite is the manager's only display. One instance, behind a global pointer.
class CBillboardManager
{
public:
    CBillboardManager();
    virtual ~CBillboardManager() = default;
    CBillboardManager(const CBillboardManager&) = delete;
    CBillboardManager& operator=(const CBillboardManager&) = delete;

    // Opens a popup of the type for the body at the level position; 0 (and nothing changes) when one
    // is open already.
    int ShowBillboard(int nType, const D3DXVECTOR2& vBody);
    // The same with the popup's text (UTF-8, cut at 2,047 characters, never inside one).
    virtual void ShowBillboard(int nType, const char* pszText, const D3DXVECTOR2& vBody);
    // Opens the popup of the type at the element's linked tip bubble, with an empty text.
    virtual void OpenPopup(int nType, CTutorialElement* pAt);
    // No popup waits in a queue: the popup sprite is the only display. Always 0.
    virtual int NextQueuedBillboard();
    // Closes the open popup: 1 when one was open, else 0.
    int CloseBillboard();
    // Once per game update while a popup is open: the continue input (or the clip's) closes it.
    void Update();
    // Reopens a popup a played-back clip recorded at this frame.
    void ReplayRecordedBillboard();
    // 1 while a popup that only the keyboard's continue key closes is open.
    int IsKeyboardOnlyPopupOpen() const;
    // The player acted: nothing waits to be shown (an open popup stays).
    void ClearPending() {}
    // The manager's own pass each frame outside the intro: nothing, since the popup sprite is drawn
    // with the scene's sprites (the by-kind pass) and the manager holds no device resource.
    void Render() {}

    // The sprite of the open popup (owned by the scene's sprite list); null when none is open.
    CTempSprite* m_pPopupSprite = nullptr;
    int m_nPopupType = kPopupNone;
    int m_nPopupMode = kPopupMode;
    int m_nPopupStep = kPopupStepClosed;
    // The text given with the last popup (at most 2,047 units, never cut inside a character).
    char16_t m_szText[kPopupTextCapacity] = {};

private:
    bool IsAccepted();
};

// The manager, created on first use.
CBillboardManager* GetBillboardManager();
// The manager, or null when none was created.
CBillboardManager* GetBillboardManagerIfExists();
// A fresh manager in place of any before (a level loads).
void CreateBillboardManager();
// Deletes the manager (a new stage starts with a fresh one).
void DestroyBillboardManager();
// The manager becomes pManager (owned from now on; tests install recording ones); the one before is
// deleted.
void InstallBillboardManager(CBillboardManager* pManager);

// The sprite of the billboard popup shown now, null when none is open: the game's test for an open
// popup.
CTempSprite* GetActiveBillboardSprite();

// Where a popup for a body at p goes: 150 units from the body toward the level's centre (straight up
// for a body at the centre), kept inside the middle half of the level.
D3DXVECTOR2 PlacePopup(const D3DXVECTOR2& vBody, float fLeft, float fRight, float fBottom, float fTop);
