#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTextureHandle;

// The scene's heads-up display; built with the in-game overlays. The scene owns and deletes it; the
// calls the groups make are virtual so that tests can note them.
class CGameHUD
{
public:
    CGameHUD() = default;
    virtual ~CGameHUD() = default;
    CGameHUD(const CGameHUD&) = delete;
    CGameHUD& operator=(const CGameHUD&) = delete;

    // A bomb group has popped: the display level it drives goes back to 0.
    virtual void ResetDisplayLevel();
    // One update step (also while the scene is paused), and the HUD's draw each frame.
    void Update();
    void Render();
    // Shows a stunt icon big, with a combo confetti burst.
    virtual void ShowStuntIcon(CTextureHandle* pIcon);
    // Starts the award presentation of the level's trophy at the index.
    virtual void ShowTrophyAward(int nTrophyIndex);
    // Where the HUD shows the stunt icon in the level (null: its combo position); false while the HUD
    // is hidden.
    virtual bool GetStuntIconPosition(const CTextureHandle* pIcon, D3DXVECTOR3& vPos) const;
};
