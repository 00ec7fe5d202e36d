// The clip playback overlay's frame: the top panel with the clip's player and event, then the bar with
// its four buttons, their labels and the pointer's frame.

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/ClipPlaybackOverlay.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"

#include <string>

namespace
{

// Draws from state that Update has already worked out: the panel's alpha, the bar's two fades, the
// selection and the pulses. Render checks the menu, the manager and the label text once, and
// DrawPanel and DrawBar rely on that, so they must be called only from there. The panel's texts
// are laid out from the widths of those drawn before them, which fixes their drawing order. The
// button tables are indexed by EButton and must keep its order.
constexpr int kButtonX[CClipPlaybackOverlay::BUTTON_COUNT] = {415, 565, 715, 865};
constexpr int kButtonY = 640;
constexpr float kButtonScale = 0.5f;
// The game manager's control icons of each button's input: gamepad (B, X, right trigger, A) and
// keyboard (Esc, B, F, Enter).
constexpr int kPadIcon[CClipPlaybackOverlay::BUTTON_COUNT] = {8, 9, 13, 7};
constexpr int kKeyIcon[CClipPlaybackOverlay::BUTTON_COUNT] = {23, 25, 24, 22};

constexpr DWORD kTextRightAligned = 0x1200;
constexpr float kTextScale = 0.0007f;
constexpr int kPanelTextY = 69;
constexpr int kNameX = 325;
// The top byte is zero because the alpha comes from the panel's fade through WithAlphaFactor.
constexpr D3DCOLOR kNameRGB = 0x00FF8C00u;
constexpr int kDifficultyRight = 1020;
// 15 less than kDifficultyRight, which leaves the same gap between type and difficulty as kNameGap
// leaves between event name and type.
constexpr int kTypeRight = 1005;
constexpr int kNameGap = 15;
// The flag's centre stands this far right of the name's start plus its width.
constexpr int kFlagX = 355;
constexpr float kFlagScale = 0.8f;
constexpr int kPaletteType = 9;
constexpr int kPaletteEventName = 13;
constexpr int kPaletteLabel = 11;
constexpr float kLabelY = -0.59f;
constexpr float kFrameSize = 20.0f;
constexpr D3DCOLOR kFrameIdle = 0xFF7F7F7Fu;

D3DCOLOR Palette(int nIndex, float fAlpha)
{
    D3DCOLOR dwColor = 0;
    GetGUIColor(&dwColor, nIndex, fAlpha);
    return dwColor;
}

// The font draws a carriage return as a box: the label's lines are broken by its line feeds alone.
String WithoutCarriageReturns(const char* pszText)
{
    // "Resume\r\nPlayback" becomes "Resume\nPlayback", still two lines. The text must not be null.
    std::string text;
    for (const char* p = pszText; *p; ++p)
    {
        if (*p != '\r')
            text += *p;
    }
    return String(text.c_str());
}

} // namespace

void CClipPlaybackOverlay::Render()
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = gGlobalGameManager;
    if (!pMenu || !pManager || !pMenu->m_pLabelText)
        return;
    EnableMenuTextBlending();
    // While the bar is open, a panel whose clip neither plays nor stands at a marker is started
    // again, so that it shows along with the bar.
    if (m_bMenuOpen && m_pPanel && m_pPanel->m_pVideo && !m_pPanel->m_bPlaying && !m_pPanel->m_bHalted)
    {
        m_pPanel->PlayVideo(0, 0);
        m_pPanel->SetVideoSegmentEnd(0, 0);
    }
    if (m_pPanel && m_pPanel->m_pVideo && (m_pPanel->m_bPlaying || m_pPanel->m_bHalted))
        DrawPanel();
    const int nIconMode = pManager->m_bPadInputMode ? 1 : 0;
    // m_nIconMode starts at -1, so the first frame sets the icons; after that they are fetched
    // again only when the player changes between gamepad and mouse or keyboard.
    if (nIconMode != m_nIconMode)
    {
        m_nIconMode = nIconMode;
        for (int i = 0; i < BUTTON_COUNT; ++i)
        {
            if (!m_apButtons[i])
                continue;
            m_apButtons[i]->SetTexture(pManager->GetControlIcon(nIconMode ? kPadIcon[i] : kKeyIcon[i]));
            PlaceButton(i);
        }
    }
    // HideBar clears m_bMenuOpen at once, but the bar is still drawn while its closing clip plays.
    if (m_bMenuOpen || (m_pBar && m_pBar->m_bPlaying))
        DrawBar();
}

void CClipPlaybackOverlay::DrawPanel()
{
    const GameMenu& menu = *GetGameMenu();
    CGameManager& manager = *gGlobalGameManager;
    CTextObject& text = *menu.m_pLabelText;
    m_pPanel->Render(1.0f);
    const D3DCOLOR dwName = WithAlphaFactor(kNameRGB, m_fPanelAlpha);
    const float fName =
        DrawMenuTextAtPixel(text, menu.m_SharedText, kNameX, kPanelTextY, kMenuTextLeft, kTextScale, dwName);
    DrawFlag(fName);
    String difficulty;
    int nDifficultyColour = 0;
    manager.GetDifficultyName(difficulty, nDifficultyColour);
    const float fDifficulty =
        DrawMenuTextAtPixel(text, difficulty, kDifficultyRight, kPanelTextY, kTextRightAligned, kTextScale,
                            Palette(nDifficultyColour, m_fPanelAlpha));
    String type;
    manager.GetEventTypeName(type);
    // The right-hand texts are placed from right to left, each ending where the one before begins.
    // With a difficulty 80 wide and a type 120 wide, the type ends at 925 and the event name at
    // 925 - 120 - 15 = 790.
    const int nTypeRight = kTypeRight - static_cast<int>(fDifficulty);
    const float fType = DrawMenuTextAtPixel(text, type, nTypeRight, kPanelTextY, kTextRightAligned,
                                            kTextScale, Palette(kPaletteType, m_fPanelAlpha));
    DrawMenuTextAtPixel(text, m_EventName, nTypeRight - static_cast<int>(fType) - kNameGap, kPanelTextY,
                        kTextRightAligned, kTextScale, Palette(kPaletteEventName, m_fPanelAlpha));
}

void CClipPlaybackOverlay::DrawFlag(float fNameWidth)
{
    if (!m_pFlag || !m_pFlag->m_pTexture)
        return;
    // The name starts at 325, so the flag's centre stands 30 past its end: a name 100 wide ends at
    // 425 and puts the flag at 455.
    const D3DXVECTOR3 vAt = ReferencePoint(static_cast<int>(fNameWidth) + kFlagX, kPanelTextY);
    m_pFlag->SetTransform(D3DXVECTOR3(vAt.x, vAt.y, 0.0f), D3DXVECTOR3(kFlagScale, kFlagScale, kFlagScale),
                          kFlagLayerReferenceWidth, kFlagLayerReferenceHeight, 0);
    m_pFlag->SetColor(WithAlphaFactor(0x00FFFFFFu, m_fPanelAlpha));
    m_pFlag->Render(1.0f);
}

void CClipPlaybackOverlay::DrawBar()
{
    const GameMenu& menu = *GetGameMenu();
    const CGameManager& manager = *gGlobalGameManager;
    CTextObject& text = *menu.m_pLabelText;
    // One factor is 1 while the other moves: 0.75 s after opening, a is 0.5 * 1. HideBar sets the
    // clock to 3.0 s, so a closing bar that was fully in starts to fade 0.25 s later and is clear
    // at 0.5 s.
    const float a = m_fBarFadeIn * m_fBarFadeOut;
    if (m_pBar)
        m_pBar->Render(1.0f);
    const bool bMouse = !manager.m_bPadInputMode;
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        CGUILayer* pButton = m_apButtons[i];
        if (!pButton)
            continue;
        // Placed anew each frame because the pulse changes the size.
        PlaceButton(i);
        pButton->SetColor(WithAlphaFactor(0x00FFFFFFu, a));
        pButton->Render(1.0f);
        const bool bLit = bMouse && i == m_nSelection;
        // The label takes its x from the button but has a fixed height and text scale, so it stays
        // still while the button beats.
        const D3DXVECTOR3 vAt(ReferencePoint(kButtonX[i], kButtonY).x, kLabelY, 1.0f);
        DrawMenuFreeText(text, WithoutCarriageReturns(ButtonLabel(i)), kMenuTextCentred, kTextScale,
                         Palette(bLit ? kGUIColorHighlight : kPaletteLabel, a), vAt);
    }
    // The selection is tested before it is used as an index, since -1 means no button.
    if (!bMouse || !m_bMenuOpen || m_nSelection < 0 || !m_apButtons[m_nSelection])
        return;
    float afMin[2] = {0.0f, 0.0f};
    float afMax[2] = {0.0f, 0.0f};
    m_apButtons[m_nSelection]->GetScreenRect(afMin, afMax);
    DrawCornerFrame(afMin, afMax,
                    manager.m_abMouseButtons[0] ? Palette(kGUIColorHighlight, 1.0f) : kFrameIdle, kFrameSize);
}

void CClipPlaybackOverlay::PlaceButton(int nButton)
{
    // At rest the scale is 0.5; at the pulse's peak of 1.4 it is 0.5 * 1.14 = 0.57.
    if (CGUILayer* pButton = m_apButtons[nButton])
        pButton->SetPixelCentre(kButtonX[nButton], kButtonY, kButtonScale * m_aPulses[nButton].ScaleFactor());
}
