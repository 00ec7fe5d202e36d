// The score screens' texts: the button labels, the header on the monitor, the star targets and trophy
// names under the slots, and the status line that gives way to the mini leaderboard.

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/WideText.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/XML/XMLText.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/GUI/BaseScoreMenu.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Trophies/TrophyFactory.h"

#include <algorithm>
#include <cmath>

namespace
{

// Draws the texts of the score screens over the layers built elsewhere. Render is the entry:
// labels, header and target texts wait until the screen is fully opaque, while the status line is
// drawn at any alpha. The status line goes through stages, from a pulsing message while results
// are pending, through a short saved message, to the mini leaderboard. DrawStatTexts does more
// than draw, since it also moves the star slots when the three targets are equal. The text objects
// belong to the game menu and are shared, so a mask set on one has to be taken off again.
constexpr DWORD kLabelFlags = 0x1400;
constexpr DWORD kHeaderFlags = 0x1100;
constexpr DWORD kTrophyNameFlags = 0x400;
constexpr float kLabelScale = 0.00056f;
constexpr float kHeaderScale = 0.0005f;
constexpr float kStatusScale = 0.0007f;
constexpr float kTargetScale = 0.00075f;
constexpr int kHeaderY = 70;
constexpr int kSlotY = 637;
constexpr int kOffScreen = 2500;
constexpr float kStatusSeconds = 1.2f;
constexpr int kSoundClipShared = 125;
constexpr int kColorLabelSelected = 3;
constexpr int kColorEventName = 17;
constexpr int kColorEventType = 16;
constexpr int kColorSharedStatus = 7;
constexpr int kPendingResults = 1;

const CGameLevelData* CurrentEvent()
{
    return gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
}

} // namespace

const char* StarTargetUnit(int nEventType)
{
    switch (nEventType)
    {
    case 20:
    case 30:
        return "Stunts";
    case 40:
        return "Coins";
    case 50:
        return "Views";
    default:
        return "";
    }
}

// The thousands are cut by integer division, not rounded: 1999 gives "1K Views" and 999999 gives
// "999K Views". From 1000000 on one decimal is written, so that value gives "1.0M Views". A type
// without a unit word leaves the number followed by a space.
String FormatStarTarget(int nValue, int nEventType)
{
    String text;
    const char* pszUnit = StarTargetUnit(nEventType);
    if (nEventType != 50)
        text.Format("%d %s", nValue, pszUnit);
    else if (nValue < 1000000)
        text.Format("%dK %s", nValue / 1000, pszUnit);
    else
        text.Format("%.1fM %s", static_cast<double>(nValue) * 1e-6, pszUnit);
    return text;
}

void CBaseScoreMenu::Render(float fAlpha)
{
    if (fAlpha >= 0.999999f)
    {
        RenderLabels(fAlpha);
        RenderHeader();
        DrawStatTexts();
    }
    RenderStatusLine(fAlpha);
}

void CBaseScoreMenu::RenderLabels(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pLabelText || m_ItemLayers.GetSize() < 2)
        return;
    // While the pointer is shown the highlight follows the hovered item, otherwise the one chosen
    // by keys. If neither index matches, both labels keep the unselected colour.
    const int nSelected = pMenu->IsCursorShown() ? m_nHovered : m_nSelection;
    const char* apszLabel[2] = {"Play Again", "Next"};
    const int anX[2] = {188, 297};
    for (int i = 0; i < 2; ++i)
    {
        // The button's own alpha (a button without its picture draws no vertices to read it from).
        const float fLayerAlpha = static_cast<float>(m_ItemLayers[i]->GetColor() >> 24) / 255.0f;
        const D3DCOLOR dwColor = FadedMenuColor(
            i == nSelected ? kColorLabelSelected : kGUIColorUnselectedLine, fLayerAlpha * fAlpha);
        DrawMenuTextAtPixel(*pMenu->m_pLabelText, String(apszLabel[i]), anX[i], 580, kLabelFlags, kLabelScale,
                            dwColor);
    }
}

void CBaseScoreMenu::RenderHeader()
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pLabelText)
        return;
    CTextObject& text = *pMenu->m_pLabelText;
    const float fName = DrawMenuTextAtPixel(text, m_EventName, 260, kHeaderY, kHeaderFlags, kHeaderScale,
                                            FadedMenuColor(kColorEventName, 1.0f));
    // Each text starts 10 pixels after the end of the one before, using the width the draw call
    // returns. A name 120 wide puts the type at 390, and a type 80 wide puts the difficulty at 390
    // + 80 + 10 = 480.
    const int nTypeX = 270 + static_cast<int>(fName);
    const float fType = DrawMenuTextAtPixel(text, m_EventTypeName, nTypeX, kHeaderY, kHeaderFlags,
                                            kHeaderScale, FadedMenuColor(kColorEventType, 1.0f));
    DrawMenuTextAtPixel(text, m_DifficultyName, nTypeX + static_cast<int>(fType) + 10, kHeaderY, kHeaderFlags,
                        kHeaderScale, FadedMenuColor(m_nDifficultyColor, 1.0f));
}

void CBaseScoreMenu::DrawStatTexts()
{
    GameMenu* pMenu = GetGameMenu();
    const CGameLevelData* pEvent = CurrentEvent();
    // The code below indexes slots 0 to 5 without further checks, so it needs exactly six.
    if (m_StatSlots.GetSize() != kStatSlotCount || !pMenu || !pMenu->m_pSmallText || !pEvent)
        return;
    CTextObject& text = *pMenu->m_pSmallText;
    text.SetMaskTexture(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE));
    for (int i = 0; i < m_TrophyBadges.GetSize() && i < CGameLevelData::kTrophySlots; ++i)
    {
        if (pEvent->m_nTrophyType[i] == 0)
            continue;
        String name;
        GetTrophyName(name, pEvent->m_nTrophyType[i], pEvent->m_nTrophyValue[i]);
        // The name is placed from the badge's current position, so it travels along while the
        // badge slides in.
        const D3DXVECTOR3& vBadge = m_TrophyBadges[i]->m_vPosition;
        DrawMenuTextAt(text, name, vBadge.x - 0.0035f, vBadge.y - 0.065f, kTrophyNameFlags, kStatusScale,
                       FadedMenuColor(kGUIColorHighlight, 1.0f));
    }
    // The small text object is shared, so the mask must come off here or the target texts below
    // would be cut by it too.
    text.SetMaskTexture(nullptr);

    const D3DCOLOR dwColor = FadedMenuColor(kGUIColorUnselectedLine, 1.0f);
    const int* pTargets = pEvent->m_nScoreTarget;
    // With three equal targets one text stands for all three stars. Slots 0, 2 and 4 move far off
    // the left side, and slots 1, 3 and 5 go side by side to x = 269, 285 and 301, with the text
    // at 321. The positions come from the fixed table, so repeating this on each draw does not add
    // up.
    if (pTargets[0] == pTargets[1] && pTargets[1] == pTargets[2])
    {
        for (int i = 0; i < 3; ++i)
        {
            m_StatSlots[2 * i]->SetPixelCentre(g_StatSlotX[i] - kOffScreen, kSlotY, 0.85f);
            m_StatSlots[2 * i + 1]->SetPixelCentre(g_StatSlotX[3 + i] - 200, kSlotY, 0.85f);
        }
        DrawMenuTextAtPixel(text, String("Complete Level"), g_StatSlotX[5] - 180, kSlotY, kHeaderFlags,
                            kTargetScale, dwColor);
        return;
    }
    // The first star is labelled "Complete Level" and its target number is not written. Each text
    // starts 20 pixels right of the last slot in its group: slot 0, slot 2 and slot 5.
    DrawMenuTextAtPixel(text, String("Complete Level"), g_StatSlotX[0] + 20, kSlotY, kHeaderFlags,
                        kTargetScale, dwColor);
    DrawMenuTextAtPixel(text, FormatStarTarget(pTargets[1], pEvent->m_nTargetType), g_StatSlotX[2] + 20,
                        kSlotY, kHeaderFlags, kTargetScale, dwColor);
    DrawMenuTextAtPixel(text, FormatStarTarget(pTargets[2], pEvent->m_nTargetType), g_StatSlotX[5] + 20,
                        kSlotY, kHeaderFlags, kTargetScale, dwColor);
}

void CBaseScoreMenu::RenderStatusLine(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = gGlobalGameManager;
    if (!pMenu || !pMenu->m_pLabelText)
        return;
    CTextObject& text = *pMenu->m_pLabelText;
    if (pManager && pManager->HasPendingSerial(kPendingResults))
    {
        // l swings between 0 and 1 with the total time, and the alpha is 1 - l * l: at l = 0.5 it
        // is 0.75, at l = 1 the text is gone. Returning here also keeps the status timer from
        // starting, so the saved message begins only after the posting has ended.
        const float l = (std::sin(3.0f * pManager->m_fTotalTime) + 1.0f) / 2.0f;
        DrawMenuTextAt(text, LocalizedMenuText(LS_POSTING_GAME_RESULTS), pMenu->m_fFrontX + 0.46f, -0.5f,
                       kLabelFlags, kStatusScale,
                       FadedMenuColor(kGUIColorHighlight, (1.0f - l * l) * fAlpha));
        return;
    }
    CGameTimer& status = gGameTimers[kTimerScoreMenu3];
    // Sharing the run's clip is reported by the clip-sharing screens; until then the run reads as saved.
    const bool bShared = false;
    if (!status.IsStarted())
    {
        if (bShared)
            PlaySceneSound(kSoundClipShared, 1.0f, 1.0f);
        status.Start(kStatusSeconds, 1);
    }
    // f rises from 0 to 1 in the first quarter second and g does so in the quarter second after
    // the 1.2 s have run out. About 1.45 s after the start g reaches 1, and the mini leaderboard
    // takes the place of the message.
    const float f = std::clamp(4.0f * status.GetElapsedTime(), 0.0f, 1.0f);
    const float g = status.IsExpired() ? std::clamp(4.0f * status.GetTimePastEnd(), 0.0f, 1.0f) : 0.0f;
    if (1.0f - g < 1e-6f)
    {
        pMenu->DrawMiniLeaderboard(fAlpha);
        return;
    }
    // v is 1 when the text is invisible and 0 when it is full. At 0.1 s f is 0.4 and g is 0, so v
    // is 0.6 and the text has 40 percent of its colour.
    const float v = 1.0f - (1.0f - g) * f;
    const D3DCOLOR dwFrom = FadedMenuColor(bShared ? kColorSharedStatus : kGUIColorHighlight, 1.0f);
    D3DCOLOR dwColor = 0;
    // All four bytes are scaled, alpha as well as red, green and blue, so the text darkens while
    // it turns transparent. At v = 0.5 a byte of 255 becomes 127, the fraction being cut off.
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float fByte = static_cast<float>((dwFrom >> nShift) & 0xFFu) * (1.0f - v);
        dwColor |= static_cast<D3DCOLOR>(std::clamp(fByte, 0.0f, 255.0f)) << nShift;
    }
    DrawMenuTextAt(text, bShared ? String("Clip shared on Drobble TV") : LocalizedMenuText(LS_GAME_SAVED),
                   0.46f, -0.51f, kLabelFlags, kStatusScale, dwColor);
}
