#pragma once

// The main menu (state 3): six clip buttons on the front monitor instead of text lines - Play (the
// themes), DrobbleTV, the Show Off Area, Options, the game's web page and Exit - over a red strip.
// The buttons appear one after another, loop their highlight while selected and rest otherwise.
// Leaving by any button but Exit reloads the player's profile; Exit asks, then the end screen closes
// the game.

#include "powder/GUI/BaseMenu.h"

class CGUILayer;
class CTextureHandle;

class CGUIFirstMenu final : public CBaseMenu
{
public:
    enum EButton
    {
        BUTTON_PLAY,
        BUTTON_DROBBLE_TV,
        BUTTON_SHOW_OFF,
        BUTTON_OPTIONS,
        BUTTON_WEB_PAGE,
        BUTTON_EXIT,
        kButtonCount
    };

    CGUIFirstMenu() = default;
    ~CGUIFirstMenu() override;

    void Open() override;
    int Update() override;
    void Render(float) override {}

    CGUILayer* GetButton(int i) const { return i >= 0 && i < kButtonCount ? m_apButtons[i] : nullptr; }
    CGUILayer* GetStrip() const { return m_pStrip; }

    // The page the web button opens (set at build time).
    static const char* WebPageAddress();

private:
    void BuildStrip(CGUILayer* pRoot);
    void BuildButtons(CGUILayer* pRoot);
    void AnimateButtonsIn();
    void KeepMenuMusicGoing();
    int ChosenButton();
    void ReloadProfile();
    void Act(int nButton);
    void TakeExitAnswer();
    void AnimateButtons();

    CGUILayer* m_apButtons[kButtonCount] = {};
    CGUILayer* m_pStrip = nullptr;
    CTextureHandle* m_pRedStripTexture = nullptr;
    // The exit question is open (a one-button notice never answers Yes).
    int m_bAskingToExit = 0;
};
