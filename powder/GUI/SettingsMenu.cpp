/*
 * Runs the settings screen: two volumes, two switches, and buttons leading to further screens.
 * Open builds the lines and clickable layers in a fixed order, and the item numbers used later
 * depend on it. Each update turns the chosen item or the arrow keys into a request, then either
 * leaves the screen and saves, or changes gGameSettings and applies the volumes. Render reads the
 * same settings and places the arrows around the values. The button and arrow helpers take any
 * menu and are not tied to this one.
 */
#include "powder/GUI/SettingsMenu.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameSettings.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kButtonIcon = 19;
constexpr float kButtonScale = 0.4f;
constexpr D3DCOLOR kButtonTint = 0xFF9B9B9Bu;
constexpr int kSoundValueClick = 191;
constexpr int kSoundPauseBack = 161;
constexpr int kPauseRootOpenEnd = 0;
constexpr int kFrontToPauseSegment = 4;
constexpr int kFrontToPauseEnd = 5;
constexpr float kLinesLeft = -0.55f;
constexpr float kLinesTop = 0.1f;
constexpr float kLineTextScale = 0.325f;
constexpr float kLineGap = -0.0225f;
constexpr float kFontScalePerTextScale = 0.0015f;
constexpr float kValueColumn = 0.9f;
constexpr float kLabelRise = 0.15f;
constexpr int kPaletteTitle = 19;
constexpr int kPaletteValue = 12;
constexpr int kPaletteLabelLit = 1;
constexpr int kPaletteLabel = 8;

// The order here is the order of the lines on screen. The LINE_ cases in Change, the values array
// in Render and the arrow pairs must all follow it.
constexpr int kLineTexts[CSettingsMenu::kLineCount] = {LS_MUSIC_VOLUME, LS_SFX_VOLUME, LS_CONTROLLER_VIBRATE,
                                                       LS_COLOR_BLIND_MODE};

CGameManager* Manager()
{
    return gGlobalGameManager;
}

// Keeps a volume within 0 to 10. Zero is tested before subtracting because the value is unsigned
// and would wrap. Stepping up from 10 stays at 10, and a stored 14 comes back to 10.
std::uint32_t Stepped(std::uint32_t nValue, int nDirection)
{
    if (nDirection < 0)
        return nValue > 0 ? nValue - 1 : 0;
    return nValue < 10 ? nValue + 1 : 10;
}

// Taking the absolute value first makes a second call harmless: the scale stays negative instead
// of flipping back.
void MirrorHorizontally(CGUILayer& layer)
{
    // The layer's quad shows the texture from right to left.
    layer.m_vScale.x = -std::abs(layer.m_vScale.x);
}

} // namespace

void CSettingsMenu::Open()
{
    GameMenu* pMenu = GetGameMenu();
    Initialize(u"Settings");
    for (int text : kLineTexts)
        AddLine(GetLocalizedStringsBank().GetString(text));
    m_vLineOrigin[0] = kLinesLeft;
    m_vLineOrigin[1] = kLinesTop;
    m_fTextScale = kLineTextScale;
    m_fLineSpacing = kLineGap;
    m_dwFlags = MENUF_LIST_DOOR;
    // Must be set before the buttons and arrows are added, since those are attached to this root
    // as they are created.
    m_pRoot = pMenu ? pMenu->m_pFrontRoot : nullptr;
    m_bFullList = 1;
    m_aValueArrows.RemoveAll();
    // Takes item 0, which puts the arrows at items 1 to 8: two per line, left one first.
    // ReadSettingsArrow and SelectedLine count on this.
    AddButton(340, 360, 2.0f);
    for (int line = 0; line < kLineCount; ++line)
    {
        // A failed arrow is stored as null, so the pair of a line is still found at 2 * line and 2
        // * line + 1.
        m_aValueArrows.Add(AddArrow(450, true));
        m_aValueArrows.Add(AddArrow(340, false));
    }
    CreateControlHintLayer(1);
    AddButton(390, 600, 2.35f);
    AddButton(890, 600, 1.9f);
    AddButton(640, 600, 3.5f);
    m_bInLineList = 1;
    m_nSelection = 0;
    Show();
}

int CSettingsMenu::OnActivate()
{
    // The selection can be a line or a button number, so the flag is worked out again from its
    // range before the base class activates the screen.
    m_bInLineList = m_nSelection >= 0 && m_nSelection < m_Lines.GetSize() ? 1 : 0;
    return CBaseMenu::OnActivate();
}

// The layer is recorded three times: as a child of the root, among the menu's owned layers, and
// among its items. Its place in the item list is the number a choice reports. Returns null, with
// nothing added, if the layer cannot be created.
CGUILayer* AddSettingsButton(CBaseMenu& menu, int px, int py, float fHitWidth)
{
    CGUILayer* pButton = CGUILayer::Create();
    if (!pButton)
        return nullptr;
    pButton->SetTexture(Manager() ? Manager()->GetControlIcon(kButtonIcon) : nullptr);
    pButton->SetPixelCentre(px, py, kButtonScale);
    pButton->SetColor(kButtonTint);
    pButton->m_bOwnScreenScale = 1;
    pButton->m_vScreenScale[0] = fHitWidth;
    pButton->m_vScreenScale[1] = 1.0f;
    pButton->m_vScreenOffset[1] = -1.2f;
    pButton->Hide();
    if (menu.m_pRoot)
        menu.m_pRoot->AddChild(pButton);
    menu.m_OwnedLayers.Add(pButton);
    menu.m_ItemLayers.Add(pButton);
    return pButton;
}

// Odd items step down and even ones up. Item 5 gives row (5 - 1) / 2 = 2 with direction -1; item 6
// gives row 2 with +1. For items outside the arrows it returns false and leaves both outputs
// untouched.
bool ReadSettingsArrow(int nChosen, int nLastArrow, int& nRow, int& nDirection)
{
    if (nChosen < 1 || nChosen > nLastArrow)
        return false;
    nRow = (nChosen - 1) / 2;
    nDirection = nChosen % 2 == 1 ? -1 : 1;
    return true;
}

// Left wins when both keys are pressed; 0 means no step.
int SettingsKeyStep(const CGameManager& manager)
{
    if (manager.IsKeyPressed(VK_LEFT))
        return -1;
    return manager.IsKeyPressed(VK_RIGHT) ? 1 : 0;
}

// Returns the accepted item or -1. Under keyboard control the arrows are skipped, and a selection
// inside the line list gives -1, because it is then a line number that would be mistaken for an
// item.
int ChosenSettingsItem(CBaseMenu& menu, const DynArray<CGUILayer*>& arrows, bool bMouse)
{
    for (CGUILayer* pArrow : arrows)
        if (pArrow)
            pArrow->m_bSkip = bMouse ? 0 : 1;
    return menu.m_bAccepted ? (menu.m_bInLineList && !bMouse ? -1 : menu.m_nSelection) : -1;
}

CGUILayer* AddSettingsArrow(CBaseMenu& menu, int px, bool bMirrored)
{
    GameMenu* pMenu = GetGameMenu();
    CGUILayer* pArrow = CGUILayer::Create();
    if (!pArrow)
        return nullptr;
    pArrow->SetTexture(pMenu ? pMenu->GetTexture(GUITEX_ARROW_STAGE) : nullptr);
    pArrow->SetPixelCentre(px, 325, 1.0f);
    // Mirrored after SetPixelCentre, which is given a scale of its own.
    if (bMirrored)
        MirrorHorizontally(*pArrow);
    pArrow->m_bOwnScreenScale = 1;
    pArrow->m_vScreenScale[0] = 1.25f;
    pArrow->m_vScreenScale[1] = 1.2f;
    pArrow->Hide();
    if (menu.m_pRoot)
        menu.m_pRoot->AddChild(pArrow);
    menu.m_OwnedLayers.Add(pArrow);
    menu.m_ItemLayers.Add(pArrow);
    return pArrow;
}

CGUILayer* CSettingsMenu::AddButton(int px, int py, float fHitWidth)
{
    return AddSettingsButton(*this, px, py, fHitWidth);
}

CGUILayer* CSettingsMenu::AddArrow(int px, bool bMirrored)
{
    return AddSettingsArrow(*this, px, bMirrored);
}

int CSettingsMenu::Update()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu)
        return 0;
    const int chosen = ChosenSettingsItem(*this, m_aValueArrows, pMenu->m_bCursorShown != 0);
    // Read before the transition test, so an arrow clicked during a transition is used up and its
    // request dropped.
    const TRequest request = ReadRequest(chosen);
    if (pMenu->m_bTransition)
        return 0;
    // Leaving is tried before changing: on the step that leaves, no value is altered and the save
    // holds what was set before.
    if (Leave(chosen))
    {
        SaveOnLeaving();
        return 0;
    }
    Change(request);
    // Applied before the click sounds, so a new effects volume is already in force for it. The
    // click follows a request for a line even if the value is at its limit.
    ApplySettingsVolumes();
    if (request.nLine >= 0 && request.nLine < kLineCount)
        PlaySceneSound(kSoundValueClick, 1.0f, 1.0f);
    return 0;
}

// What the player asks of the values this step: an arrow clicked, or Left and Right on a line.
CSettingsMenu::TRequest CSettingsMenu::ReadRequest(int nChosen)
{
    // Returned as it stands when nothing is asked, so its defaults must name no line and no
    // direction.
    TRequest request;
    const GameMenu* pMenu = GetGameMenu();
    const CGameManager* pManager = Manager();
    if (pMenu && pMenu->m_bCursorShown)
    {
        // Three buttons follow the arrows, so the last arrow is the item count minus 4: with
        // twelve items, number 8. Clearing the accepted flag uses up the click, and Leave then
        // ignores it.
        if (ReadSettingsArrow(nChosen, m_ItemLayers.GetSize() - 4, request.nLine, request.nDirection))
            m_bAccepted = 0;
        return request;
    }
    if (!pManager || !m_bInLineList)
        return request;
    request.nDirection = SettingsKeyStep(*pManager);
    if (request.nDirection != 0)
        request.nLine = std::clamp(m_nSelection, 0, kLineCount - 1);
    return request;
}

// Back takes precedence over a chosen button. The menu pointer is not tested here or in GoBack,
// because Update has already returned if it is null.
bool CSettingsMenu::Leave(int nChosen)
{
    GameMenu* pMenu = GetGameMenu();
    if (IsBackPressed())
    {
        GoBack();
        return true;
    }
    if (nChosen < 0 || !m_bAccepted)
        return false;
    if (nChosen == VideoSettingsItem())
        pMenu->SetState(GMS_VIDEO_SETTINGS, 1);
    else if (nChosen == ControlsItem())
        pMenu->SetState(GMS_CONTROLS, 1);
    else if (nChosen == CreditsItem())
        pMenu->SetState(GMS_CREDITS, 1);
    else
        return false;
    return true;
}

// Back to the pause menu when it opened this screen (the history ends in it), else to the main menu.
void CSettingsMenu::GoBack()
{
    GameMenu* pMenu = GetGameMenu();
    // An empty history is tested first, so nothing is popped from it. The popped entry is gone
    // even when it is not the pause state and the main menu opens instead.
    if (pMenu->m_History.IsEmpty() || pMenu->PopHistory() != GMS_PAUSE)
    {
        pMenu->SetState(GMS_MAIN, 1);
        return;
    }
    pMenu->SetState(GMS_PAUSE, 0);
    if (CGUILayer* pPause = pMenu->m_pPauseRoot)
    {
        pPause->PlayVideo(0, 0);
        pPause->SetVideoSegmentEnd(kPauseRootOpenEnd, 0);
    }
    if (CGUILayer* pFront = pMenu->m_pFrontRoot)
    {
        pFront->PlayVideoSegment(kFrontToPauseSegment, 0);
        pFront->SetVideoSegmentEnd(kFrontToPauseEnd, 0);
        pFront->PlayToNextMarker(0);
    }
    PlaySceneSound(kSoundPauseBack, 1.0f, 1.0f);
}

// A zero direction must stop here, because Stepped treats anything not negative as a step up.
void CSettingsMenu::Change(const TRequest& request)
{
    if (request.nDirection == 0)
        return;
    switch (request.nLine)
    {
    case LINE_MUSIC:
        gGameSettings.MusicVolume = Stepped(gGameSettings.MusicVolume, request.nDirection);
        return;
    case LINE_EFFECTS:
        gGameSettings.SFXVolume = Stepped(gGameSettings.SFXVolume, request.nDirection);
        return;
    case LINE_VIBRATION:
        // A switch flips whichever arrow or key was used, and is stored as exactly 0 or 1.
        gGameSettings.Vibration = gGameSettings.Vibration ? 0 : 1;
        return;
    case LINE_COLOR_BLIND:
        gGameSettings.ColorBlind = gGameSettings.ColorBlind ? 0 : 1;
        return;
    default:
        return;
    }
}

void CSettingsMenu::SaveOnLeaving()
{
    SaveProfileThenSettings();
}

// The level colours follow a colour-blind change; the profile, then the settings reach the disk.
void SaveProfileThenSettings()
{
    CGameManager* pManager = Manager();
    // The colours belong to a scene, so there is nothing to reload when the menu is open without
    // one.
    if (pManager && pManager->GetCurrentScene())
        pManager->GetCurrentScene()->LoadColors();
    if (IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr)
        pProfile->Save();
    gGameSettings.Save();
}

int CSettingsMenu::SelectedLine() const
{
    const GameMenu* pMenu = GetGameMenu();
    if (pMenu && pMenu->m_bCursorShown)
        return m_nHovered > 0 ? (m_nHovered - 1) / 2 : -1;
    return m_bInLineList ? m_nSelection : -1;
}

void CSettingsMenu::Render(float)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenuText)
        return;
    CTextObject& text = *pMenu->m_pMenuText;
    // The GUI alpha must lie within 0 to 1, as the result is shifted into the top byte of the
    // colour. At full alpha the selected line gets 255 and the others 127.
    const auto a = static_cast<int>(pMenu->m_fGUIAlpha * 255.0f);
    const float fontScale = m_fTextScale * kFontScalePerTextScale;
    D3DCOLOR colour = 0;
    DrawMenuFreeText(text, u"Options", kMenuTextCentred, fontScale,
                     *pMenu->GetFadedGUIColor(&colour, kPaletteTitle, 1.0f), ReferencePoint(640, 270));
    const D3DXVECTOR3 root = GetRoot() ? GetRoot()->GetRenderCentre() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float x = root.x + m_vLineOrigin[0] + kValueColumn;
    float y = root.y + m_vLineOrigin[1];
    const int selected = SelectedLine();
    const std::uint32_t values[kLineCount] = {gGameSettings.MusicVolume, gGameSettings.SFXVolume,
                                              gGameSettings.Vibration, gGameSettings.ColorBlind};
    for (int line = 0; line < kLineCount && line < m_Lines.GetSize(); ++line)
    {
        const bool lit = line == selected;
        GetGUIColor(&colour, kPaletteValue, 1.0f);
        colour = (colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(lit ? a : a / 2) << 24);
        const float scale = fontScale * (lit ? 1.02f : 1.0f);
        const D3DXVECTOR3 at(x, y, 1.0f);
        float width = 0.0f;
        // Numbers are shown for the lines up to LINE_EFFECTS and Yes or No for those after it, so
        // the volume lines must stay first.
        if (line <= LINE_EFFECTS)
        {
            String value;
            value.Format("%u", values[line]);
            width = DrawMenuFreeText(text, value, kMenuTextCentred, scale, colour, at);
        }
        else
        {
            const char16_t* pszValue = GetLocalizedStringsBank().GetString(values[line] ? LS_YES : LS_NO);
            width = DrawMenuFreeText(text, pszValue, kMenuTextCentred, scale, colour, at);
        }
        // The arrows stand clear of the value, but never closer than 0.15 to its centre. A width
        // of 0.1 gives 0.15; a width of 0.4 gives 0.25.
        const float d = std::max(0.15f, width / 2.0f + 0.05f);
        for (int side = 0; side < 2; ++side)
        {
            CGUILayer* pArrow = m_aValueArrows[2 * line + side];
            if (!pArrow)
                continue;
            // SetTransform sets the scale anew each frame, so the left arrow's mirroring has to be
            // repeated here.
            const float scaleX = side == 0 ? -1.0f : 1.0f;
            pArrow->SetTransform(D3DXVECTOR3(side == 0 ? x - d : x + d, y, 0.0f),
                                 D3DXVECTOR3(scaleX, 1.0f, 1.0f), kGUIReferenceWidth, kGUIReferenceHeight, 0);
        }
        // Moves down by half of both line heights less the spacing. The spacing set in Open is
        // negative and so widens the gap: two heights of 0.1 give 0.1 + 0.0225 = 0.1225.
        if (line + 1 < m_Lines.GetSize())
            y -= (m_Lines[line].m_fHeight + m_Lines[line + 1].m_fHeight) / 2.0f - m_fLineSpacing;
    }
    // Inside the line list the selection is a line number, so -1 keeps it from lighting a button
    // label.
    const int lit = pMenu->m_bCursorShown ? m_nHovered : (m_bInLineList ? -1 : m_nSelection);
    const struct
    {
        int nItem;
        const char16_t* pszLabel;
    } labels[] = {
        {VideoSettingsItem(), u"Video Settings"}, {CreditsItem(), u"Credits"}, {ControlsItem(), u"Controls"}};
    for (const auto& label : labels)
    {
        const CGUILayer* pButton = m_ItemLayers[label.nItem];
        if (label.nItem == lit)
            pMenu->GetFadedGUIColor(&colour, kPaletteLabelLit, pMenu->m_fGUIAlpha);
        else
            pMenu->GetFadedGUIColor(&colour, kPaletteLabel, 1.0f);
        DrawMenuFreeText(text, label.pszLabel, kMenuTextCentred, fontScale, colour,
                         pButton->m_vPosition + D3DXVECTOR3(0.0f, kLabelRise, 0.0f));
    }
}
