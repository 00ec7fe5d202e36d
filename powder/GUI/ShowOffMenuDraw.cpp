// The show-off area's texts: the highlighted stunt's tip, the stunt names under the icons that have
// settled, the lifetime statistics and progression, and the star, trophy and achievement counts.

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/ShowOffMenu.h"
#include "powder/Scoring/Stunt.h"

#include <cstdint>
#include <string>

namespace
{

constexpr int kColorTip = 13;
constexpr int kColorStuntName = 7;
constexpr int kColorLabel = 10;
constexpr int kColorValue = 1;
constexpr float kTipScale = 0.0005f;
constexpr float kStuntNameScale = 0.00045f;
constexpr float kStatisticsScale = 0.000275f;
constexpr float kCountScale = 0.0003f;
constexpr DWORD kCentredBelow = 0x400;
// The gap between a statistics label and its value, in reference pixels.
constexpr int kValueGap = 10;

// The texts break their lines with "\r\n"; the menu font breaks at '\n' alone and would draw the '\r'.
String WithLineBreaks(const char* pszText)
{
    // "Slam directly into\r\npods." becomes "Slam directly into\npods.", which the font draws as
    // two lines. The text must not be null, which StuntTip guarantees by returning an empty string
    // for unknown types.
    std::string text(pszText);
    std::erase(text, '\r');
    return String(text.c_str());
}

String WithCommas(std::uint64_t nValue)
{
    String text;
    text.SetNumberWithCommas(nValue);
    return text;
}

String Percent(std::uint32_t nPart, std::uint32_t nTotal)
{
    // Rounded down by WholePercent, so 199 of 200 shows as 99% and 100% is not reached before
    // everything is done.
    String text;
    text.Format("%u%%", WholePercent(nPart, nTotal));
    return text;
}

String Fraction(std::uint32_t nPart, std::uint32_t nTotal)
{
    // A total of 0 needs no special case here, since nothing is divided; it reads "0 / 0".
    String text;
    text.Format("%u / %u", nPart, nTotal);
    return text;
}

// A label and, 10 reference pixels right of its end, its value.
void DrawStatistic(CTextObject& text, const char* pszLabel, const String& value, int px, int py, float fAlpha)
{
    // Drawing the label returns its width, which places the value. A label at x 433 that is 120.7
    // pixels wide puts its value at 433 + 120 + 10 = 563.
    const float fWidth = DrawMenuTextAtPixel(text, String(pszLabel), px, py, kMenuTextLeft, kStatisticsScale,
                                             FadedMenuColor(kColorLabel, fAlpha));
    DrawMenuTextAtPixel(text, value, px + static_cast<int>(fWidth) + kValueGap, py, kMenuTextLeft,
                        kStatisticsScale, FadedMenuColor(kColorValue, fAlpha));
}

} // namespace

void CShowOffMenu::Render(float fAlpha)
{
    const GameMenu* pMenu = GetGameMenu();
    // The drawing methods below use the menu and its two text objects without testing them, so
    // they must not be called when one is missing.
    if (!pMenu || !pMenu->m_pMenuText || !pMenu->m_pLabelText)
        return;
    EnableMenuTextBlending();
    DrawTip(fAlpha);
    DrawStuntNames(fAlpha);
    DrawStatistics(fAlpha);
}

void CShowOffMenu::DrawTip(float fAlpha)
{
    const int nIcon = GetHighlightedIcon();
    // PlaceTip, run in Update, decides where the panel is and whether it shows; the text follows
    // the panel and is left out when that is hidden.
    if (nIcon < 0 || !m_pTipPanel || !m_pTipPanel->m_bVisible)
        return;
    const D3DXVECTOR3 vAt(m_pTipPanel->m_vPosition.x - 0.12f, m_pTipPanel->m_vPosition.y + 0.025f, 1.0f);
    // The icon's position is mapped to its stunt type here, because the tips are kept by type.
    DrawMenuFreeText(*GetGameMenu()->m_pLabelText, WithLineBreaks(StuntTip(kStuntOrder[nIcon])),
                     kMenuTextLeft, kTipScale, FadedMenuColor(kColorTip, fAlpha), vAt);
}

void CShowOffMenu::DrawStuntNames(float fAlpha)
{
    CTextObject& text = *GetGameMenu()->m_pLabelText;
    for (int i = 0; i < kStuntIcons; ++i)
    {
        const CGUILayer* pIcon = m_apStuntIcons[i];
        // The top byte of the drawn colour is the alpha: 0x80 gives 128 / 255, about 0.5. A
        // missing layer counts as fully transparent.
        const float fIconAlpha = pIcon ? static_cast<float>(pIcon->GetDrawColor() >> 24) / 255.0f : 0.0f;
        // A name waits until its icon has stopped moving. The first icon starts at 1.0 s and takes
        // 0.5 s, so its name appears at about 1.5 s.
        if (!pIcon || !pIcon->m_bVisible || fIconAlpha < 0.000001f || pIcon->m_bAnimating)
            continue;
        const D3DXVECTOR3 vAt(pIcon->m_vPosition.x, pIcon->m_vPosition.y - 0.1f, 1.0f);
        DrawMenuFreeText(text, WithLineBreaks(GetStuntIconName(kStuntOrder[i])), kCentredBelow,
                         kStuntNameScale, FadedMenuColor(kColorStuntName, fAlpha), vAt);
    }
}

// The statistics with the larger menu font: at their small scale the label font is hard to read.
void CShowOffMenu::DrawStatistics(float fAlpha)
{
    CTextObject& text = *GetGameMenu()->m_pMenuText;
    const CGameManager* pManager = gGlobalGameManager;
    const IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const std::uint64_t nStunts = pProfile ? pProfile->GetTotalStunts() : 0u;
    // The summed scores are kept / 100; in 64 bits the views never wrap.
    const std::uint64_t nViews = pProfile ? static_cast<std::uint64_t>(pProfile->GetTotalScore()) * 100u : 0u;
    // Without a profile this value and the two above are 0, so the lines are still drawn.
    const std::uint64_t nCombo = pProfile ? pProfile->GetBestAllTimeCombo() : 0u;
    String combo;
    // The temporary string lives until the end of this statement, long enough for Format to copy
    // its characters. A combo of 1250 reads "X1,250".
    combo.Format("X%s", WithCommas(nCombo).c_str());
    DrawStatistic(text, "Stunts To Date", WithCommas(nStunts), 433, 520, fAlpha);
    DrawStatistic(text, "Total Views", WithCommas(nViews), 433, 545, fAlpha);
    DrawStatistic(text, "Best Combo Ever", combo, 433, 570, fAlpha);
    const D3DCOLOR dwLabel = FadedMenuColor(kColorLabel, fAlpha);
    const D3DCOLOR dwValue = FadedMenuColor(kColorValue, fAlpha);
    DrawMenuTextAtPixel(text, String("Progression:"), 717, 505, kMenuTextLeft, kStatisticsScale, dwLabel);
    // These figures were counted when the screen opened and stay as they are; the three statistics
    // above are read from the profile at each drawing.
    const TShowOffFigures& f = m_Figures;
    DrawStatistic(text, "Events", Percent(f.nEventsCompleted, f.nEvents), 717, 529, fAlpha);
    DrawStatistic(text, "Stars", Percent(f.nStarsEarned, f.nStarsPossible), 717, 553, fAlpha);
    DrawStatistic(text, "Trophies", Percent(f.nTrophiesWon, f.nTrophiesPossible), 717, 577, fAlpha);
    DrawMenuTextAtPixel(text, String("ACHIEVEMENTS"), 255, 532, kMenuTextLeft, kStatisticsScale, dwLabel);
    DrawMenuTextAtPixel(text, Fraction(f.nAchieved, f.nAchievements), 255, 556, kMenuTextLeft,
                        kStatisticsScale, dwValue);
    // The star and trophy counts are centred at x 1030 and 1120, the same columns where
    // BuildPictures put their pictures.
    DrawMenuTextAtPixel(text, Fraction(f.nStarsEarned, f.nStarsPossible), 1030, 580, kMenuTextCentred,
                        kCountScale, dwValue);
    DrawMenuTextAtPixel(text, Fraction(f.nTrophiesWon, f.nTrophiesPossible), 1120, 580, kMenuTextCentred,
                        kCountScale, dwValue);
}
