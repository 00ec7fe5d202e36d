/*
 * Draws the text of the stage choice and the event view over their layers, and turns targets,
 * times and counts into strings. Render is the entry: it checks the menu and its three text
 * objects once, and the private Draw methods rely on that check. The header texts take their fade
 * from the first header icon, while the selected stage's name line and the trophy names follow
 * m_fEventTextAlpha. The text objects belong to the menu and are shared between these methods, so
 * a mask texture set for one block is cleared again at its end.
 */
#include "powder/GUI/StagesMenu.h"

#include "coreengine/Graphics/Text/DirectTextPass.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Localization/LocalizedStringsBank.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserLevelPerformance.h"
#include "powder/App/UserPerformanceRecords.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/GUIPalette.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/MenuText.h"
#include "powder/GUI/StagesMenuParts.h"
#include "powder/Trophies/TrophyFactory.h"

#include <algorithm>
#include <cstdint>

using namespace stages_menu;

namespace
{

constexpr int kLanguageFrench = 1;
// Values of m_nTargetType that get their own wording here. Star targets of other types, combo rush
// included, are written as points.
constexpr int kTypeMasterShots = 20;
constexpr int kTypeFreestyle = 30;
constexpr int kTypeCoins = 40;
constexpr int kTypeComboRush = 50;
constexpr DWORD kTextRightAligned = 0x1200;
constexpr DWORD kTextPlainCentred = 0x400;
constexpr int kColorLabel = 10;
constexpr int kColorTitle = 12;
constexpr int kColorTarget = 8;
constexpr int kMaxCountedEvents = 6;
// The pyramid's first star of each row: the targets stand beside them.
constexpr int kRowFirstStar[3] = {0, 1, 3};

D3DCOLOR Faded(int nIndex, float fAlpha)
{
    // Stays 0, which has a zero alpha byte, when there is no game menu.
    D3DCOLOR dwColor = 0;
    if (const GameMenu* pMenu = GetGameMenu())
        pMenu->GetFadedGUIColor(&dwColor, nIndex, fAlpha);
    return dwColor;
}

String WithCommas(std::uint64_t nValue)
{
    String text;
    text.SetNumberWithCommas(nValue);
    return text;
}

struct TCounters
{
    // The zeros matter: without a stage or a profile record the header shows "0 / 0" for both
    // pairs.
    int nStarsEarned = 0;
    int nStarsPossible = 0;
    int nTrophiesEarned = 0;
    int nTrophiesPossible = 0;
};

// The current stage's stars and trophies, over the events the profile keeps records of.
TCounters CountCurrentStage()
{
    TCounters counters;
    CGameManager* pManager = Manager();
    IUserInformation* pProfile = pManager ? pManager->GetUserInfo() : nullptr;
    const CGameStage* pStage = pManager ? pManager->GetCurrentStage() : nullptr;
    // A profile is only found through the manager, so a non-null pProfile also proves pManager
    // valid for the two index reads. The stage counted is the manager's current one, not
    // m_nSelectedStage.
    const CUserStagePerformance* pRecord =
        pProfile ? pProfile->FindStageRecord(pManager->m_nCurrentTheme, pManager->m_nCurrentStage) : nullptr;
    if (!pRecord || !pStage)
        return counters;
    // The smallest of the three sizes keeps e a valid index in both the record's levels and the
    // stage's events, and counts no more than six events.
    const int n =
        std::min({static_cast<int>(pRecord->m_Levels.size()), kMaxCountedEvents, pStage->m_Events.GetSize()});
    for (int e = 0; e < n; ++e)
    {
        // The possible totals grow before the record is looked at, so unplayed events count too:
        // six events give 18 possible stars. Training events add stars but no possible trophies.
        const CGameLevelData& event = *pStage->m_Events[e];
        counters.nStarsPossible += 3;
        if (event.m_nTargetType != CGameLevelData::kTrainingType)
            counters.nTrophiesPossible += event.GetTrophyCount();
        // A level entry may be null; such an event, like one not completed, earns nothing.
        const CUserLevelPerformance* pLevel = pRecord->m_Levels[static_cast<std::size_t>(e)].get();
        if (!pLevel || !pLevel->Complete)
            continue;
        counters.nStarsEarned += pLevel->Star1 + pLevel->Star2 + pLevel->Star3;
        for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
            counters.nTrophiesEarned += pLevel->Trophy[k] ? 1 : 0;
    }
    return counters;
}

String Pair(int a, int b)
{
    String text;
    text.Format("%d / %d", a, b);
    return text;
}

} // namespace

String StarTargetText(int nTargetType, int nTarget)
{
    // The zero test comes before the type tests, so a zero target reads "Complete Level" for coins
    // and stunts too. Thousands are cut by integer division, so 999999 gives "999K", while
    // millions are rounded to one decimal, so 1960000 gives "2.0M". The clamp to 0 keeps a
    // negative stunt target from turning into a huge unsigned number.
    String text;
    if (nTarget == 0)
        text = "Complete Level";
    else if (nTargetType == kTypeCoins)
        text.Format("%d", nTarget);
    else if (nTargetType == kTypeFreestyle || nTargetType == kTypeMasterShots)
        text.SetNumberWithCommas(static_cast<std::uint64_t>(std::max(nTarget, 0)));
    else if (nTarget >= 1000000)
        text.Format("%.1fM", static_cast<double>(nTarget) * 0.000001);
    else
        text.Format("%dK", nTarget / 1000);
    return text;
}

String BestTimeText(unsigned nMilliseconds)
{
    // Milliseconds are dropped, not rounded: 125999 gives 2 minutes and 125 % 60 = 5 seconds,
    // "2:05". Minutes are not split into hours, so 3600000 reads "60:00".
    String text;
    text.Format("%u:%02u", nMilliseconds / 60000u, (nMilliseconds / 1000u) % 60u);
    return text;
}

float SecondResultLineOffset(int nLanguage)
{
    // The offset is where the value ends, since value and label are laid out leftwards from it.
    // French moves that edge 0.05 to the right.
    return nLanguage == kLanguageFrench ? -0.03f : -0.08f;
}

void CStagesMenu::Render(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    if (!pMenu || !pMenu->m_pMenuText || !pMenu->m_pSmallText || !pMenu->m_pLabelText)
        return;
    EnableMenuTextBlending();
    // SetSelectedStage stores any index unchecked, hence the range test here. The texture is set
    // only when it differs from the one the bar already has.
    if (m_pStageBar && m_nSelectedStage >= 0 && m_nSelectedStage < m_aStageBarTextures.GetSize() &&
        m_pStageBar->m_pTexture != m_aStageBarTextures[m_nSelectedStage])
        m_pStageBar->SetTexture(m_aStageBarTextures[m_nSelectedStage]);
    for (CGUILayer* pIcon : m_aHeaderIcons)
    {
        if (!pIcon)
            continue;
        // The icons stay shown in both views; only their alpha changes, towards 0 in the event
        // view and towards the menu's GUI alpha otherwise. Once the alpha byte reaches 0 the draw
        // is skipped.
        pIcon->Show();
        if (m_bEventView)
            pIcon->BlendAlpha(0.0f, 0.2f, 1);
        else
            pIcon->BlendAlpha(pMenu->m_fGUIAlpha, 0.1f, 1);
        if ((pIcon->GetColor() >> 24) != 0)
            pIcon->Render(1.0f);
    }
    const TCounters counters = CountCurrentStage();
    const CGUILayer* pTrophyIcon = m_aHeaderIcons.GetSize() > 0 ? m_aHeaderIcons[0] : nullptr;
    const CGUILayer* pStarIcon = m_aHeaderIcons.GetSize() > 1 ? m_aHeaderIcons[1] : nullptr;
    // The trophy icon's alpha byte scaled to 0..1, so the header texts fade in step with the
    // icons: a byte of 128 gives about 0.5. Without icons it is 0 and the header texts are left
    // out.
    const float h = pTrophyIcon ? static_cast<float>(pTrophyIcon->GetColor() >> 24) / 255.0f : 0.0f;
    if (h > 0.0f)
    {
        CTextObject& large = *pMenu->m_pMenuText;
        const D3DXVECTOR3 vTitle = ReferencePoint(640, 87);
        DrawMenuTextAt(large, String("Stages"), vTitle.x, vTitle.y, kMenuTextCentred, 0.00035f,
                       Faded(kColorTitle, h * fAlpha));
        CTextObject& small = *pMenu->m_pSmallText;
        DrawMenuTextAt(small, Pair(counters.nStarsEarned, counters.nStarsPossible), pStarIcon->m_vPosition.x,
                       -0.62f, kMenuTextCentred, 0.001f, Faded(kGUIColorHighlight, h * fAlpha));
        DrawMenuTextAt(small, Pair(counters.nTrophiesEarned, counters.nTrophiesPossible),
                       pTrophyIcon->m_vPosition.x, -0.62f, kMenuTextCentred, 0.001f,
                       Faded(kGUIColorHighlight, h * fAlpha));
        DrawMenuTextAt(small, String("Stage"), -0.8f, -0.54f, kMenuTextLeft, 0.001f,
                       Faded(kColorLabel, h * fAlpha));
        if (m_nSelectedStage >= 0 && m_nSelectedStage < m_aStageNames.GetSize())
            DrawMenuTextAt(large, m_aStageNames[m_nSelectedStage], -0.8f, -0.603f, kMenuTextLeft, 0.0005f,
                           Faded(kColorTitle, h * fAlpha));
    }
    // Tests the fade value and not m_bEventView, so the line can still be drawn after the view
    // flag is cleared, until the fade has run down.
    if (m_fEventTextAlpha > 0.000001f && m_nSelectedStage >= 0 && m_nSelectedStage < m_aStageNames.GetSize())
        DrawMenuTextAt(*pMenu->m_pMenuText, String("Stage: ") + m_aStageNames[m_nSelectedStage], -0.525f,
                       0.7625f, kMenuTextLeft, 0.00025f, Faded(kColorLabel, m_fEventTextAlpha * fAlpha));
    // Called in both views because the names fade with m_fEventTextAlpha. The event information
    // has no such fade and stops as soon as m_bEventView is cleared.
    DrawTrophyNames(fAlpha);
    if (m_bEventView)
        DrawEventInfo(fAlpha);
}

void CStagesMenu::DrawTrophyNames(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
    if (!pMenu || !pEvent || m_aTrophyIcons.IsEmpty())
        return;
    CTextObject& text = *pMenu->m_pSmallText;
    text.SetMaskTexture(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE));
    // The names share one pass of the font: one draw while they have one colour and page.
    const CDirectTextPass pass(text);
    // Icons are matched to the filled trophy slots only, so icon advances separately from k: with
    // types 5, 0 and 7, slot 0 takes icon 0 and slot 2 takes icon 1. A null icon still uses up its
    // place, which keeps later names beside their own icons.
    for (int k = 0, icon = 0; k < CGameLevelData::kTrophySlots && icon < m_aTrophyIcons.GetSize(); ++k)
    {
        if (pEvent->m_nTrophyType[k] == 0)
            continue;
        const CGUILayer* pIcon = m_aTrophyIcons[icon++];
        if (!pIcon)
            continue;
        String name;
        GetTrophyName(name, pEvent->m_nTrophyType[k], pEvent->m_nTrophyValue[k]);
        DrawMenuTextAt(text, name, pIcon->m_vPosition.x - 0.0035f, pIcon->m_vPosition.y - 0.065f,
                       kTextPlainCentred, 0.0007f, Faded(kGUIColorHighlight, m_fEventTextAlpha * fAlpha));
    }
    // The header counts use this same text object on the next frame and set no mask themselves, so
    // the mask must not stay on it.
    text.SetMaskTexture(nullptr);
}

void CStagesMenu::DrawEventInfo(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    CTextObject& large = *pMenu->m_pMenuText;
    large.SetFlags(kMenuTextCentred);
    large.m_fScale = 0.0005f;
    // Drawn before the event is looked up, so the leaderboard appears even with no event selected
    // or a locked one.
    pMenu->DrawMiniLeaderboard(fAlpha);
    const CGameLevelData* pEvent = EventData(m_nSelectedEvent);
    if (!pEvent)
        return;
    CTextObject& medium = *pMenu->m_pLabelText;
    // For a locked event this message replaces both the results and the star targets.
    if (pEvent->m_bLocked)
    {
        DrawMenuFreeText(medium, String("Complete Earlier Events\r\nTo Play this one."), kMenuTextCentred,
                         0.0006f, Faded(kGUIColorHighlight, fAlpha), D3DXVECTOR3(-0.21f, -0.515f, 1.0f));
        return;
    }
    // The results finish their font pass on the label text before DrawStarTargets opens its own on
    // the same object.
    DrawEventResults(*pEvent, fAlpha);
    if (pEvent->m_nTargetType != CGameLevelData::kTrainingType)
        DrawStarTargets(*pEvent);
}

void CStagesMenu::DrawEventResults(const CGameLevelData& event, float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    CTextObject& medium = *pMenu->m_pLabelText;
    const CDirectTextPass pass(medium);
    // The record may be null for an event without results; each value then falls back to zero,
    // giving "0", "x0" or "0:00".
    const CUserLevelPerformance* pRecord = LevelRecord(m_nSelectedEvent);
    const float rootX = pMenu->m_fFrontX;
    const float y = -0.75f;
    DrawMenuFreeText(medium, LocalizedMenuText(LS_HIGH_SCORE), kTextRightAligned, 0.0006f,
                     Faded(kColorLabel, fAlpha), D3DXVECTOR3(rootX - 0.61f, y, 1.0f));
    DrawMenuFreeText(medium, WithCommas(pRecord ? pRecord->BestScore : 0u), kMenuTextLeft, 0.0006f,
                     Faded(kGUIColorHighlight, fAlpha), D3DXVECTOR3(rootX - 0.59f, y, 1.0f));
    const float x = rootX + SecondResultLineOffset(GetLocalizedStringsBank().GetLanguage());
    String value;
    String label;
    switch (event.m_nTargetType)
    {
    case kTypeComboRush:
        value = String("x") + WithCommas(pRecord ? pRecord->BestComboEver : 0u);
        label = LocalizedMenuText(LS_BEST_COMBO);
        break;
    case kTypeFreestyle:
    case kTypeMasterShots:
        value = WithCommas(pRecord ? pRecord->BestStunts : 0u);
        label = "Num. Stunts";
        break;
    case kTypeCoins:
        value = BestTimeText(pRecord ? pRecord->BestTime : 0u);
        label = "Best Time";
        break;
    default:
        break;
    }
    // Target types outside the switch leave the value empty and show only the high score.
    if (!value.IsEmpty())
    {
        // The returned width places the label left of the value with a gap of 0.02: with x at
        // rootX - 0.08 and a width of 0.10, the label ends at rootX - 0.20.
        const float w = DrawMenuFreeText(medium, value, kTextRightAligned, 0.0006f,
                                         Faded(kGUIColorHighlight, fAlpha), D3DXVECTOR3(x, y, 1.0f));
        DrawMenuFreeText(medium, label, kTextRightAligned, 0.0006f, Faded(kColorLabel, fAlpha),
                         D3DXVECTOR3(x - w - 0.02f, y, 1.0f));
    }
}

void CStagesMenu::DrawStarTargets(const CGameLevelData& event)
{
    GameMenu* pMenu = GetGameMenu();
    CTextObject& text = *pMenu->m_pLabelText;
    text.SetMaskTexture(pMenu->GetTexture(GUITEX_TWO_SMALL_MONITOR_MATTE));
    // The targets and their labels share one colour and one pass of the font.
    const CDirectTextPass pass(text);
    const D3DCOLOR dwColor = Faded(kColorTarget, 1.0f);
    for (int row = 0; row < 3; ++row)
    {
        // Row 0, 1 or 2 pairs m_nScoreTarget[row] with star 0, 1 or 3 of the pyramid. The text
        // follows that star's current position, and a row whose star is missing is skipped.
        const int star = kRowFirstStar[row];
        if (star >= m_aStarBoxes.GetSize() || !m_aStarBoxes[star])
            continue;
        const D3DXVECTOR3& vStar = m_aStarBoxes[star]->m_vPosition;
        const int target = event.m_nScoreTarget[row];
        const float w = DrawMenuFreeText(text, StarTargetText(event.m_nTargetType, target), kMenuTextLeft,
                                         0.0005f, dwColor, D3DXVECTOR3(vStar.x + 0.035f, vStar.y, 1.0f));
        // "Complete Level" needs no unit behind it.
        if (target <= 0)
            continue;
        String label;
        if (event.m_nTargetType == kTypeFreestyle || event.m_nTargetType == kTypeMasterShots)
            label = "stunts";
        else if (event.m_nTargetType == kTypeCoins)
            label = "coins";
        else
            label = LocalizedMenuText(LS_PTS);
        // The target starts 0.035 right of the star and is w wide, so 0.05 + w leaves a gap of
        // 0.015 before the unit.
        DrawMenuFreeText(text, label, kMenuTextLeft, 0.0005f, dwColor,
                         D3DXVECTOR3(vStar.x + 0.05f + w, vStar.y, 1.0f));
    }
    // DrawEventResults uses the same label text without setting a mask, so it has to be cleared
    // here.
    text.SetMaskTexture(nullptr);
}
