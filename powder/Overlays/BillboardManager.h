#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTempSprite;
class CTutorialElement;

// The one manager of billboard popups (created on first use), as far as the level world reads it so
// far: the sprite of the popup it shows. Built with the in-game overlays.
class CBillboardManager
{
public:
    CBillboardManager() = default;
    virtual ~CBillboardManager() = default;
    CBillboardManager(const CBillboardManager&) = delete;
    CBillboardManager& operator=(const CBillboardManager&) = delete;

    // The popups' draw, each frame outside the intro.
    void Render();
    // Opens the popup of the kind at the tutorial element's talk bubble.
    virtual void OpenPopup(int nKind, CTutorialElement* pAt);
    // Opens the popup that waits in the queue, if any; its result tells the caller nothing it uses.
    virtual int NextQueuedBillboard();
    // Opens a popup of the kind with the text at the level position.
    virtual void ShowBillboard(int nKind, const char* pszText, const D3DXVECTOR2& vPos);

    // The sprite of the open popup; null when no popup is open.
    CTempSprite* m_pPopupSprite = nullptr;
};

// The manager, created on first use.
CBillboardManager* GetBillboardManager();
// The manager, or null when none was created.
CBillboardManager* GetBillboardManagerIfExists();
// Deletes the manager (a new stage starts with a fresh one).
void DestroyBillboardManager();
// The manager becomes pManager (owned from now on; tests install recording ones); the one before is
// deleted.
void InstallBillboardManager(CBillboardManager* pManager);

// The sprite of the billboard popup shown now, null when none is open: the game's test for an open
// popup.
CTempSprite* GetActiveBillboardSprite();
