#pragma once

// The options screen (state 6), reached from the main menu and from the pause menu: music and effect
// volumes, pad vibration and the colour-blind colours, each changed between two arrows and heard at
// once, and buttons to the controls, the credits and the video settings. Leaving it by any way saves
// the profile, then the settings; Back returns to the pause menu when that opened it, else to the main
// menu.

#include "powder/GUI/BaseMenu.h"

class CGUILayer;
class CGameManager;

class CSettingsMenu final : public CBaseMenu
{
public:
    enum ELine
    {
        LINE_MUSIC,
        LINE_EFFECTS,
        LINE_VIBRATION,
        LINE_COLOR_BLIND,
        kLineCount
    };

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;
    // The selection the manager brings back is a line when it is below the line count (the keys never
    // rest on an arrow), else a button.
    int OnActivate() override;

    // Item indices: the list's door, two arrows per line, then the three buttons.
    static int LeftArrowItem(int nLine) { return 1 + 2 * nLine; }
    static int RightArrowItem(int nLine) { return 2 + 2 * nLine; }
    int ControlsItem() const { return m_ItemLayers.GetSize() - 3; }
    int CreditsItem() const { return m_ItemLayers.GetSize() - 2; }
    int VideoSettingsItem() const { return m_ItemLayers.GetSize() - 1; }

private:
    struct TRequest
    {
        int nLine = -1;
        int nDirection = 0;
    };
    CGUILayer* AddButton(int px, int py, float fHitWidth);
    CGUILayer* AddArrow(int px, bool bMirrored);
    TRequest ReadRequest(int nChosen);
    // True when the screen is left this step.
    bool Leave(int nChosen);
    void GoBack();
    static void Change(const TRequest& request);
    void SaveOnLeaving();
    int SelectedLine() const;

    DynArray<CGUILayer*> m_aValueArrows;
};

// What every way out of the settings screens stores: the level colours are reloaded, then the profile
// and the settings are saved, in that order.
void SaveProfileThenSettings();

// The settings screens' pieces, added to the menu's owned and item layers under its root: a control
// icon button (hit area fHitWidth wide) at a pixel of the reference screen, and a value arrow on the
// row at pixel x, mirrored for "previous".
CGUILayer* AddSettingsButton(CBaseMenu& menu, int px, int py, float fHitWidth);
CGUILayer* AddSettingsArrow(CBaseMenu& menu, int px, bool bMirrored);
// The item a settings screen acts on this update (-1 for none), its value arrows shown only while the
// mouse is in use: keys and the pad step values without them.
int ChosenSettingsItem(CBaseMenu& menu, const DynArray<CGUILayer*>& arrows, bool bMouse);
// A value arrow clicked: items 1 .. nLastArrow are the rows' arrows in pairs, "previous" first.
bool ReadSettingsArrow(int nChosen, int nLastArrow, int& nRow, int& nDirection);
// Left or Right this update: -1, 1, or 0.
int SettingsKeyStep(const CGameManager& manager);
