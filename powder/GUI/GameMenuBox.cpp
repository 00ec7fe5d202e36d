// The message box: one text and at most two answer buttons over whatever menu is current. Its
// selection, hover and highlight come from the box's own plain menu; the buttons are two layers that
// serve as that menu's hit areas; the labels are drawn as text.
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Where the box puts its text and buttons (normalised units of the 16:9 area).
struct TMessageBoxLayout
{
    // The defaults are the plain layout. DrawMessageBox overrides single fields for the front end
    // states, the pause box and Yes/No boxes. fSpacing and fOffset are distances from x0, not
    // positions.
    float x0 = 0.0f;
    float fTextY = 0.5f;
    float fSpacing = 0.2f;
    float fRowTop = -0.025f;
    float fRowBottom = 0.15f;
    float fOffset = -0.025f;
    bool bCompact = false;
    // Buttons and labels both take their height from here, which keeps them on one line. The
    // default row gives (-0.025 + 0.15) / 2 = 0.0625, the pause row (-0.295 - 0.175) / 2 = -0.235.
    float ButtonY() const { return (fRowTop + fRowBottom) / 2.0f; }
};

namespace
{
constexpr int kButtonIcon = 19;
constexpr float kButtonX = 0.1f;
constexpr float kButtonY = 0.15f;
constexpr float kOffScreen = 1000.0f;
constexpr float kSingleButtonLeftShift = 0.025f;
constexpr float kWidestText = 760.0f;
constexpr float kNoButtonsTextDrop = 0.25f;
constexpr DWORD kCentredText = 0x1400;
// Both colours leave the alpha byte at zero; WithAlphaByte fills it in before a draw.
constexpr D3DCOLOR kTextColour = 0xE6D2C8;
constexpr D3DCOLOR kHighlightColour = 0xF57227;
constexpr D3DCOLOR kInvisibleWhite = 0x00FFFFFFu;
constexpr float kFullAlpha = 0.999999f;
constexpr int kFrench = 1;
constexpr int kJapanese = 5;

// The buttons of the bits in the order the box lists them as lines.
struct TButtonName
{
    std::uint32_t nBit;
    const char* pszLine;
};
constexpr TButtonName kButtonLines[] = {
    {MSGBTN_OK, "OK"},     {MSGBTN_YES, "Yes"},       {MSGBTN_DISCARD, "Discard"}, {MSGBTN_NO, "No"},
    {MSGBTN_BACK, "Back"}, {MSGBTN_THANKS, "Thanks"}, {MSGBTN_CANCEL, "Cancel"},
};

// The answering buttons: the two lowest set bits, scanned upwards over bits 0 to 7. With two, the
// first is the negative one and the second the positive one.
int AnsweringButtons(std::uint32_t nButtons, std::uint32_t anBits[2])
{
    // Only the entries counted by the result are written, so callers zero the array and test the
    // count first. With three or more bits set, the higher ones get no button.
    int n = 0;
    for (int bit = 0; bit < 8 && n < 2; ++bit)
    {
        if (nButtons & (1u << bit))
            anBits[n++] = 1u << bit;
    }
    return n;
}

bool IsNegativeKind(std::uint32_t nBit)
{
    // Decides the layer and place of a lone button: these kinds use the right layer, the others
    // the left one.
    return nBit == MSGBTN_NO || nBit == MSGBTN_BACK || nBit == MSGBTN_CANCEL || nBit == MSGBTN_THANKS;
}

// The label a button shows.
const char16_t* LabelOf(std::uint32_t nBit)
{
    CLocalizedStringsBank& bank = GetLocalizedStringsBank();
    switch (nBit)
    {
    case MSGBTN_NO:
        return bank.GetString(LS_NO);
    case MSGBTN_BACK:
        return bank.GetString(LS_BACK);
    case MSGBTN_CANCEL:
        return bank.GetString(LS_CANCEL);
    case MSGBTN_OK:
        return bank.GetString(LS_OK);
    case MSGBTN_YES:
        return bank.GetString(LS_YES);
    case MSGBTN_DISCARD:
        return u"Discard";
    default:
        // Also taken for 0 or an unknown bit. This text and "Discard" are fixed English, not
        // entries of the string bank.
        return u"Thanks";
    }
}

void PlayBoxSound(int nSound)
{
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

D3DCOLOR WithAlphaByte(D3DCOLOR rgb, int alpha)
{
    // Clamped before the shift, because a larger value would lose its high bits: 300 would wrap to
    // 44 instead of ending at 255.
    return (rgb & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(std::clamp(alpha, 0, 255)) << 24);
}

void DrawBoxText(CTextObject& text, const char16_t* pszText, float fScale, D3DCOLOR dwColor, float x, float y)
{
    // The message and the labels share one text object, so each call sets these properties again;
    // otherwise a label would inherit the message's scale or colour.
    text.SetFlags(kCentredText);
    text.m_fStretchX = 1.0f;
    text.m_fScale = fScale;
    text.SetColor(dwColor);
    text.SetTextW(pszText);
    text.SetPosition(D3DXVECTOR3(x, y, 1.0f), nullptr);
    text.Draw();
}

void PlaceButton(CGUILayer& layer, float x, float y, float fScale)
{
    layer.SetTransform(D3DXVECTOR3(x, y, 0.0f), D3DXVECTOR3(fScale, fScale, fScale), kGUIReferenceWidth,
                       kGUIReferenceHeight, 0);
}

void SetOwnScreenScale(CGUILayer& layer, float sx, float sy)
{
    layer.m_bOwnScreenScale = 1;
    layer.m_vScreenScale[0] = sx;
    layer.m_vScreenScale[1] = sy;
}
} // namespace

void GameMenu::ShowMessageBox(const char16_t* pszText, std::uint32_t nButtons)
{
    // Fade and sound start only from a closed box. A call while it is open swaps the text and
    // buttons in place. Either way an answer not yet taken is dropped.
    if (!m_bMessageBoxOpen)
    {
        m_fMessageBoxFade = 1.0f;
        PlayBoxSound(kSoundBoxOpen);
    }
    m_bMessageBoxAnswered = 0;
    m_bMessageBoxOpen = 1;
    m_nMessageBoxButtons = nButtons;
    CBaseMenu& menu = *m_pMessageBoxMenu;
    menu.Initialize(u"YNQ");
    for (const TButtonName& button : kButtonLines)
    {
        if (nButtons & button.nBit)
            menu.AddLine(String(button.pszLine));
    }
    menu.m_dwFlags = (menu.m_dwFlags & ~(MENUF_NO_SELECTION | MENUF_SPATIAL | MENUF_VERTICAL |
                                         MENUF_GRID_2X3 | MENUF_GRID_2X2)) |
                     MENUF_HORIZONTAL;
    // A two-button box starts on index 1, the positive answer on the left, so pressing Enter at
    // once confirms.
    if (menu.m_Lines.GetSize() == 2)
        menu.m_nSelection = 1;
    CopyWideText(m_szMessageText, kMessageTextCapacity, pszText ? pszText : u"");
}

void GameMenu::ShowYesNoBox(const char16_t* pszText)
{
    ShowMessageBox(pszText, MSGBTN_YES | MSGBTN_NO);
}

int GameMenu::TakeMessageBoxAnswer()
{
    // Only the flag is cleared. The answer value stays until the next close, so a caller that does
    // not check m_bMessageBoxAnswered first can get an older answer.
    m_bMessageBoxAnswered = 0;
    return m_bMessageBoxAnswer;
}

void GameMenu::UpdateMessageBoxFade()
{
    // The fade runs from 1 (hidden) to 0 (fully shown). The cap keeps one long frame from skipping
    // the animation: opening moves at most 1/3 per step, closing at most 0.1. Without a manager
    // the step is 0 and the fade stands still.
    const float dt = std::min(1.0f / 30.0f, gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : 0.0f);
    if (m_bMessageBoxOpen)
        m_fMessageBoxFade = std::max(0.0f, m_fMessageBoxFade - 10.0f * dt);
    else
        m_fMessageBoxFade = std::min(1.0f, m_fMessageBoxFade + 3.0f * dt);
}

int GameMenu::MessageBoxSelection() const
{
    // Mouse and keyboard keep separate indices in the box menu, and the shown cursor decides which
    // one counts. Callers take -1 as nothing chosen.
    return m_bCursorShown ? m_pMessageBoxMenu->m_nHovered : m_pMessageBoxMenu->m_nSelection;
}

void GameMenu::UpdateMessageBox()
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager || !m_bMessageBoxOpen)
        return;
    std::uint32_t anBits[2] = {};
    const int n = AnsweringButtons(m_nMessageBoxButtons, anBits);
    const int sel = MessageBoxSelection();
    const bool escape = pManager->IsKeyPressed(VK_ESCAPE) != 0;
    const bool enter = pManager->IsKeyPressed(VK_RETURN) != 0;
    const bool released = pManager->IsMouseButtonReleased(0) != 0;
    // Closing leaves the fade alone. UpdateMessageBoxFade then raises it back to 1, so the box
    // stays visible for about a third of a second after the answer.
    const auto close = [this](int bAnswer, int nSound)
    {
        m_bMessageBoxAnswered = 1;
        m_bMessageBoxAnswer = bAnswer;
        m_bMessageBoxOpen = 0;
        PlayBoxSound(nSound);
    };
    if (n == 2)
    {
        int chosen[2] = {0, 0};
        // With the cursor shown only a mouse release chooses; without it only Enter does. The
        // range test keeps -1 from indexing the array.
        if (sel >= 0 && sel < 2 && ((m_bCursorShown && released) || (!m_bCursorShown && enter)))
            chosen[sel] = 1;
        if (chosen[1])
            close(1, kSoundBoxConfirm);
        // Escape in the same step as a confirmation ends with answer 0, and both sounds play.
        if (escape || chosen[0])
            close(0, kSoundBoxCancel);
        return;
    }
    // A box with one button or none can only answer 0, so the caller learns that it was closed,
    // not which button it had. Enter needs a button, but Escape closes a box without any.
    const bool cancel = escape || (n == 1 && enter);
    if (cancel || (sel != -1 && released))
        close(0, kSoundBoxConfirm);
}

void GameMenu::CreateMessageButtons()
{
    // Reached on each draw. Only empty slots are filled, so a failed creation is tried again at
    // the next draw and finished layers are reused by later boxes.
    if (m_pMessageButtonRight && m_pMessageButtonLeft)
        return;
    CTextureHandle* pIcon = gGlobalGameManager ? gGlobalGameManager->GetControlIcon(kButtonIcon) : nullptr;
    for (auto [ppLayer, x] :
         {std::pair{&m_pMessageButtonRight, kButtonX}, std::pair{&m_pMessageButtonLeft, -kButtonX}})
    {
        if (*ppLayer)
            continue;
        *ppLayer = CGUILayer::Create();
        if (!*ppLayer)
            continue;
        (*ppLayer)->SetTexture(pIcon);
        PlaceButton(**ppLayer, x, kButtonY, 1.0f);
        (*ppLayer)->SetColor(0xFFFFFFFFu);
    }
}

void GameMenu::PlaceMessageButtons(const TMessageBoxLayout& layout)
{
    CGUILayer* pRight = m_pMessageButtonRight;
    CGUILayer* pLeft = m_pMessageButtonLeft;
    DynArray<CGUILayer*>& items = m_pMessageBoxMenu->m_ItemLayers;
    // The order of this list gives the selection its meaning: entry 0 is the lowest set bit, entry
    // 1 the next. It is emptied before the layer check so that no hit area of an earlier box
    // remains.
    items.RemoveAll();
    if (!pRight || !pLeft)
        return;
    std::uint32_t anBits[2] = {};
    const int k = AnsweringButtons(m_nMessageBoxButtons, anBits);
    const float h = layout.ButtonY();
    if (k == 1)
    {
        const bool negative = IsNegativeKind(anBits[0]);
        // The layer not needed is moved 1000 units aside. In the default layout a lone button sits
        // at -0.025 whatever its kind; in the pause layout a negative one sits at -0.675 and
        // another at -0.7.
        PlaceButton(*pRight, negative ? layout.x0 + layout.fOffset : layout.x0 - kOffScreen, h, 1.0f);
        PlaceButton(*pLeft, negative ? layout.x0 - kOffScreen : layout.x0 - kSingleButtonLeftShift, h, 1.0f);
        items.Add(negative ? pRight : pLeft);
        for (CGUILayer* pLayer : {pRight, pLeft})
            SetOwnScreenScale(*pLayer, layout.bCompact ? 0.85f : 1.0f, layout.bCompact ? 0.6f : 0.5f);
        return;
    }
    if (k == 2)
    {
        const float s = layout.bCompact ? 0.7f : 1.0f;
        PlaceButton(*pRight, layout.x0 + layout.fSpacing, h, s);
        PlaceButton(*pLeft, layout.x0 - layout.fSpacing, h, s);
        items.Add(pRight);
        items.Add(pLeft);
        const bool yesNo = (m_nMessageBoxButtons & (MSGBTN_YES | MSGBTN_NO)) == (MSGBTN_YES | MSGBTN_NO);
        // The narrower 0.7 goes with the closer spacing of 0.15 that DrawMessageBox gives Yes/No
        // boxes.
        const float sx = layout.bCompact ? 0.65f : (yesNo ? 0.7f : 1.0f);
        for (CGUILayer* pLayer : {pRight, pLeft})
            SetOwnScreenScale(*pLayer, sx, layout.bCompact ? 0.6f : 0.5f);
        return;
    }
    // Nothing to answer: both layers are parked and the item list stays empty.
    PlaceButton(*pRight, kOffScreen, h, 1.0f);
    PlaceButton(*pLeft, kOffScreen, h, 1.0f);
}

void GameMenu::DrawMessageText(const TMessageBoxLayout& layout, float fAlpha)
{
    if (!m_pMenuText)
        return;
    const int language = GetLocalizedStringsBank().GetLanguage();
    float scale = 0.0005f;
    if (layout.bCompact)
        scale = language == kFrench || language == kJapanese ? 0.0004f : 0.00045f;
    // Laid out unseen once to measure it: a text wider than 760 pixels is shrunk to 760.
    DrawBoxText(*m_pMenuText, m_szMessageText, scale, kInvisibleWhite, layout.x0, layout.fTextY);
    // In reference pixels: normalised units span half the reference width each.
    const float width = DrawnMenuTextSize(*m_pMenuText).x * (kGUIReferenceWidth / 2.0f);
    // A text measured at 950 pixels goes from 0.0005 to 0.0005 * 760 / 950 = 0.0004. At 500 pixels
    // the factor is 1, so a short text is not enlarged.
    scale *= kWidestText / std::max(kWidestText, width);
    std::uint32_t anBits[2] = {};
    const bool noButtons = AnsweringButtons(m_nMessageBoxButtons, anBits) == 0;
    // A fade of 0.25 with fAlpha 1 gives 0.75 * 255, cut to 191.
    const auto alpha = static_cast<int>((1.0f - m_fMessageBoxFade) * fAlpha * 255.0f);
    const D3DCOLOR colour = WithAlphaByte(fAlpha < 1.0f ? kHighlightColour : kTextColour, alpha);
    DrawBoxText(*m_pMenuText, m_szMessageText, scale, colour, layout.x0,
                noButtons ? layout.fTextY - kNoButtonsTextDrop : layout.fTextY);
}

void GameMenu::DrawMessageLabels(const TMessageBoxLayout& layout, float fAlpha, int nSelection)
{
    if (!m_pMenuText)
        return;
    const float scale = layout.bCompact ? 0.00045f : 0.0005f;
    const int a = static_cast<int>((1.0f - m_fMessageBoxFade) * fAlpha * 255.0f);
    const auto colourOf = [a](bool highlighted)
    { return highlighted ? WithAlphaByte(kHighlightColour, a) : WithAlphaByte(kTextColour, a / 2); };
    std::uint32_t anBits[2] = {};
    const int k = AnsweringButtons(m_nMessageBoxButtons, anBits);
    const float h = layout.ButtonY();
    if (k == 1)
    {
        const float x =
            IsNegativeKind(anBits[0]) ? layout.x0 + layout.fOffset : layout.x0 - kSingleButtonLeftShift;
        DrawBoxText(*m_pMenuText, LabelOf(anBits[0]), scale, colourOf(nSelection != -1), x, h);
        return;
    }
    if (k == 2)
    {
        CLocalizedStringsBank& bank = GetLocalizedStringsBank();
        // The sides must match PlaceMessageButtons: index 1 on the left, index 0 on the right.
        // Bits not named here fall back to OK on the left and Cancel on the right.
        const char16_t* pszLeft = anBits[1] == MSGBTN_YES       ? bank.GetString(LS_YES)
                                  : anBits[1] == MSGBTN_DISCARD ? u"Discard"
                                                                : bank.GetString(LS_OK);
        const char16_t* pszRight = anBits[0] == MSGBTN_NO     ? bank.GetString(LS_NO)
                                   : anBits[0] == MSGBTN_BACK ? bank.GetString(LS_BACK)
                                                              : bank.GetString(LS_CANCEL);
        DrawBoxText(*m_pMenuText, pszLeft, scale, colourOf(nSelection == 1), layout.x0 - layout.fSpacing, h);
        DrawBoxText(*m_pMenuText, pszRight, scale, colourOf(nSelection == 0), layout.x0 + layout.fSpacing, h);
        return;
    }
    // Without buttons no label sets a text: the message is drawn again at the label's scale.
    DrawBoxText(*m_pMenuText, m_szMessageText, scale, WithAlphaByte(kHighlightColour, a), layout.x0,
                layout.fTextY - kNoButtonsTextDrop);
}

void GameMenu::DrawMessageBox(float fAlpha)
{
    CreateMessageButtons();
    // During play the box is drawn only while the front root is playing. This return also skips
    // the highlights at the end.
    if (m_eState == GMS_PLAYING && !(m_pFrontRoot && m_pFrontRoot->m_bPlaying))
        return;
    if (m_fMessageBoxFade < 1.0f)
    {
        TMessageBoxLayout layout;
        layout.bCompact = m_bPauseVisible && m_eState == GMS_PAUSE;
        if (m_eState == GMS_MAIN || m_eState == GMS_SETTINGS || m_eState == GMS_END_VIDEO ||
            m_eState == GMS_VIDEO_SETTINGS)
        {
            layout.fTextY = 0.1f;
            layout.fRowTop = -0.525f;
            layout.fRowBottom = -0.35f;
        }
        // Compact implies GMS_PAUSE, so it cannot meet the four states above. The Yes/No spacing
        // below is for the wide layouts only.
        if (layout.bCompact)
        {
            layout.x0 = -0.675f;
            layout.fTextY = 0.28f;
            layout.fRowTop = -0.295f;
            layout.fRowBottom = -0.175f;
            layout.fSpacing = 0.1f;
            layout.fOffset = 0.0f;
        }
        else if ((m_nMessageBoxButtons & (MSGBTN_YES | MSGBTN_NO)) == (MSGBTN_YES | MSGBTN_NO))
            layout.fSpacing = 0.15f;
        const int selection = MessageBoxSelection();
        // Placing comes first because it rebuilds the item list and moves the layers that the
        // invisible render and DrawHighlights use below.
        PlaceMessageButtons(layout);
        DrawMessageText(layout, fAlpha);
        DrawMessageLabels(layout, fAlpha, selection);
        // Drawn invisible: their placement keeps the box menu's hit areas and highlight current.
        if (fAlpha > kFullAlpha)
        {
            for (CGUILayer* pButton : {m_pMessageButtonRight, m_pMessageButtonLeft})
            {
                if (!pButton)
                    continue;
                pButton->SetAlphaRecursive(0.0f);
                pButton->Render(1.0f);
            }
        }
    }
    // Tests the open flag, not the fade: the highlight goes at once with the answer, while text
    // and labels are still fading out.
    if (fAlpha == 1.0f && m_bMessageBoxOpen)
        m_pMessageBoxMenu->DrawHighlights();
}
