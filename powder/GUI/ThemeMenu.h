#pragma once

// The world choice: the three theme cards with their star and trophy counters, a highlight over the
// selected theme and a banner that slides under it. A theme the last result opened shows its closed
// look, then plays its unlock once before the menu takes input. Forward leads to the stage menu, back
// to the main menu.

#include "platform/d3dx9/D3DXVector.h"
#include "powder/GUI/BaseMenu.h"

class CThemeMenu final : public CBaseMenu
{
public:
    static constexpr int kThemeCards = 3;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;

    int GetPendingUnlockTheme() const { return m_nPendingUnlockTheme; }
    int GetShownBanner() const { return m_nShownBanner; }
    CGUILayer* GetHighlight(int i) const { return m_apHighlights[i]; }
    CGUILayer* GetCard(int i) const { return m_apCards[i]; }
    CGUILayer* GetBanner(int i) const { return m_apBanners[i]; }

private:
    void RefreshProgressKeepingSelection();
    void BuildHighlights(CGUILayer* pRoot);
    void BuildCards(CGUILayer* pRoot);
    void BuildIcons(CGUILayer* pRoot);
    void BuildBanners(CGUILayer* pRoot);
    void AnimateCardsIn();
    void SlideBanner();
    void BlendHighlights();
    void PlayIdleMoves();
    bool IsClosedLook(int nTheme) const;
    // Starts the pending unlock once its card halted; true while the menu waits for it.
    bool HoldForUnlock();
    int TakeInput();

    D3DXVECTOR3 m_vCardTextPos[kThemeCards];
    int m_nPendingUnlockTheme = -1;
    int m_nShownBanner = 0;
    CGUILayer* m_pStarIcons[kThemeCards] = {};
    CGUILayer* m_pTrophyIcons[kThemeCards] = {};
    CGUILayer* m_apHighlights[kThemeCards] = {};
    CGUILayer* m_apCards[kThemeCards] = {};
    CGUILayer* m_apBanners[kThemeCards] = {};
    int m_bAskedLocked = 0;
};
