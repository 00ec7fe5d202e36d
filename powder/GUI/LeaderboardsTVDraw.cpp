// The leaderboards screen's drawing: the board's title, the table of eight rows (or the retrieving,
// downloading and empty-board texts), the button captions and the clip information of the cursor row.
// Every text goes through the menu manager's shared text objects, one after the other.
// Line breaks are plain "\n": the text objects draw a carriage return as a glyph.

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Localization/LocalizedStringIds.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameTheme.h"
#include "powder/App/LeaderboardInfo.h"
#include "powder/GUI/CountryFlagAtlas.h"
#include "powder/GUI/GUILayer.h"
#include "powder/GUI/GameMenu.h"
#include "powder/GUI/LeaderboardsTVMenu.h"
#include "powder/GUI/MenuText.h"

#include <chrono>
#include <cmath>

namespace
{

// Indices for GetFadedGUIColor. Some names share a number, such as title and caption, so a change
// to one of them does not carry over to the other.
constexpr int kPaletteSelected = 1;
constexpr int kPaletteSelectedDim = 5;
constexpr int kPaletteHeader = 1;
constexpr int kPaletteLabel = 8;
constexpr int kPaletteValue = 9;
constexpr int kPaletteTitle = 10;
constexpr int kPaletteCaption = 10;
constexpr int kPaletteCursor = 12;
constexpr int kPaletteEventLabel = 13;
constexpr float kDimmedAlpha = 0.4f;
// Rows run downwards from here: the first sits at 0.48 and the eighth at 0.48 - 7 * 0.07 = -0.01.
constexpr float kRowTop = 0.48f;
constexpr float kRowStep = 0.07f;
// Half a row step above kRowTop, so the ranks shown while retrieving do not line up with those of
// the finished table.
constexpr float kRetrievingRowTop = 0.515f;
constexpr float kRowTextScale = 0.00055f;
constexpr int kEventTypeComboRush = 50;
constexpr float kDotsPeriod = 1.5f;
constexpr float kDotStep = 0.5f;

D3DCOLOR Palette(int nIndex, float fFactor)
{
    D3DCOLOR dwColor = 0;
    const GameMenu* pMenu = GetGameMenu();
    // The colour is copied out of the returned pointer before dwColor goes out of scope. Without a
    // menu manager the result is 0, which is fully transparent.
    return pMenu ? *pMenu->GetFadedGUIColor(&dwColor, nIndex, fFactor) : 0;
}

// Dots after a waiting text: one more every half second, three in all.
int DotsNow()
{
    // The phase runs from 0 to 1.5 and starts over: 0.3 gives one dot, 0.7 two and 1.2 three.
    const float fPhase = std::fmod(GameClockNow(), kDotsPeriod);
    return 1 + (fPhase > kDotStep ? 1 : 0) + (fPhase > 2.0f * kDotStep ? 1 : 0);
}

String Commas(std::int64_t nValue)
{
    String text;
    // The comma formatter takes an unsigned number, in which a negative value would turn into a
    // huge one, so negatives are printed plainly.
    if (nValue < 0)
    {
        text.Format("%lld", static_cast<long long>(nValue));
        return text;
    }
    text.SetNumberWithCommas(static_cast<std::uint64_t>(nValue));
    return text;
}

// Gives the first line of an event's label and, through pFactor, the scale for the whole label.
// The line carries its own line break, so an unlisted type returns an empty string and leaves the
// difficulty as a single line. pFactor is written on every path and must not be null.
const char* EventTypeLine(int nType, float* pFactor)
{
    *pFactor = 1.0f;
    switch (nType)
    {
    case 20:
        *pFactor = 0.9f;
        return "Master Shots\n";
    case 30:
        return "Freestyle\n";
    case 40:
        return "Bonus Event\n";
    case 50:
        return "Combo Rush\n";
    default:
        return "";
    }
}

constexpr const char* kDifficultyNames[] = {"Easy", "Medium", "Hard", "Extreme"};

} // namespace

String FormatResultDate(std::int64_t nSeconds)
{
    using namespace std::chrono;
    // Rounds down to the whole day in UTC, with no local time zone applied. 0 gives "1.1.1970" and
    // 86400 gives "1.2.1970", in the order month, day, year without leading zeros.
    const sys_days day = floor<days>(sys_seconds(seconds(nSeconds)));
    const year_month_day date(day);
    String text;
    text.Format("%u.%u.%d", static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(date.year()));
    return text;
}

// Picks the caption colour and, for the selected item, multiplies the caller's scale in place, so
// pScale must hold the base size on entry. Any alpha below 1 counts as dimmed and gets the fixed
// 0.4; the exact alpha does not reach the colour, so captions switch between two looks instead of
// fading smoothly.
D3DCOLOR CLeaderboardsTVMenu::SetButtonTextColor(int nItem, float fAlpha, float* pScale, float fFactor) const
{
    const bool bDimmed = fAlpha < 1.0f;
    if (nItem == m_nSelection)
    {
        *pScale *= fFactor;
        return bDimmed ? Palette(kPaletteSelectedDim, kDimmedAlpha) : Palette(kPaletteSelected, 1.0f);
    }
    return bDimmed ? Palette(kPaletteLabel, kDimmedAlpha) : Palette(kPaletteCaption, 1.0f);
}

void CLeaderboardsTVMenu::Draw(float fAlpha)
{
    GameMenu* pMenu = GetGameMenu();
    CGameManager* pManager = gGlobalGameManager;
    // The helpers below use the menu manager and the game manager without testing them again, so
    // they depend on this check and must be reached through Draw.
    if (!pMenu || !pManager || !pMenu->m_pMenuText || !pMenu->m_pLabelText || !pMenu->m_pSmallText)
        return;
    CTextObject& large = *pMenu->m_pMenuText;
    CTextObject& medium = *pMenu->m_pLabelText;
    CTextObject& small = *pMenu->m_pSmallText;
    const int nBoard = pMenu->m_LeaderboardReader.GetWantedBoard();
    // Boards from kGlobalBoardCount up belong to events, those from 0 up to it are the global
    // ones, and a negative number draws no title.
    if (nBoard >= kGlobalBoardCount)
    {
        // The event title and icon labels need full alpha and vanish as soon as the screen dims,
        // while a global board's title is drawn at any alpha.
        if (fAlpha == 1.0f)
        {
            DrawEventLabels(fAlpha);
            String title;
            // The part is printed as one character counted from '1': theme 0 reads "Part 1". This
            // holds for indices 0 to 8.
            title.Format("Part %c - %s", static_cast<char>('1' + pManager->m_nCurrentTheme),
                         m_strEventName.c_str());
            DrawMenuTextAt(large, title, -0.5f, 0.78f, kMenuTextLeft, 0.00035f,
                           Palette(kPaletteTitle, fAlpha));
            String difficulty;
            int nColour = 0;
            pManager->GetDifficultyName(difficulty, nColour);
            // The drawn width is kept because the event type goes on the same line, 0.02 after the
            // end of the difficulty, whatever the length of its name.
            const float fWidth = DrawMenuFreeText(small, difficulty, kMenuTextLeft, 0.0008f,
                                                  Palette(nColour, fAlpha), D3DXVECTOR3(-0.5f, 0.73f, 1.0f));
            String type;
            pManager->GetEventTypeName(type);
            DrawMenuTextAt(small, type, -0.5f + fWidth + 0.02f, 0.73f, kMenuTextLeft, 0.0008f,
                           Palette(kPaletteLabel, fAlpha));
        }
    }
    else if (nBoard >= 0)
    {
        // Indexed by the board number, so the list needs an entry for each board below
        // kGlobalBoardCount, in board order.
        constexpr const char* kTitles[] = {"Global Leaderboard - Total views",
                                           "Global Leaderboard - Total stunts",
                                           "Global Leaderboard - Best combo ever"};
        DrawMenuTextAt(large, String(kTitles[nBoard]), 0.0f, 0.77f, kMenuTextCentred, 0.00035f,
                       Palette(kPaletteTitle, fAlpha));
    }
    // The board comes before the buttons: it settles m_bRowHasClip for the cursor row, and
    // DrawButtons reads that for the watch button and its caption.
    DrawBoard(fAlpha, medium);
    DrawButtons(fAlpha, medium);
    // The text object is shared with the other menus, so its blend mode is put back to 0 for
    // whoever draws next.
    small.m_nBlendMode = 0;
}

void CLeaderboardsTVMenu::DrawEventLabels(float fAlpha)
{
    GameMenu& menu = *GetGameMenu();
    const CGameManager& manager = *gGlobalGameManager;
    const CGameTheme* pTheme = manager.GetCurrentTheme();
    const CGameStage* pStage =
        pTheme && manager.m_nCurrentStage >= 0 && manager.m_nCurrentStage < pTheme->m_Stages.GetSize()
            ? pTheme->m_Stages[manager.m_nCurrentStage]
            : nullptr;
    CTextObject& small = *menu.m_pSmallText;
    for (int i = 0; i < kLeaderboardEventIcons && pStage; ++i)
    {
        const CGUILayer* pIcon = m_apEventIcons[i];
        if (!pIcon || pIcon->m_bSkip)
            continue;
        // Icon slot i stands for the i-th playable event, whose index in the stage can be higher
        // than i. Everything below uses e for that reason.
        const int e = menu.m_LeaderboardReader.FindNthPlayableEvent(i);
        if (e < 0 || e >= pStage->m_Events.GetSize() || !pStage->m_Events[e])
            continue;
        const CGameLevelData& event = *pStage->m_Events[e];
        float fFactor = 1.0f;
        String label(EventTypeLine(event.m_nTargetType, &fFactor));
        // A difficulty outside 0..3 falls back to entry 0, which keeps the table lookup in range.
        const int nDifficulty = event.m_nDifficulty >= 0 && event.m_nDifficulty < 4 ? event.m_nDifficulty : 0;
        label += kDifficultyNames[nDifficulty];
        // The top byte of the layer's colour is its alpha: 0x80 gives 128 / 255, about 0.5.
        // Multiplied by the screen's alpha, it makes the label fade together with its icon.
        const float fIconAlpha = static_cast<float>(pIcon->GetColor() >> 24) / 255.0f;
        // The current event's label is drawn with mode 0 and the others with mode 1. The mode
        // stays on the shared text object, hence the reset after the loop.
        small.m_nBlendMode = e == manager.m_nCurrentEvent ? 0 : 1;
        DrawMenuTextAt(small, label, pIcon->m_vPosition.x, pIcon->m_vPosition.y, kMenuTextCentred,
                       0.0008f * fFactor, Palette(kPaletteEventLabel, fIconAlpha * fAlpha));
    }
    small.m_nBlendMode = 0;
}

// Sets one target for all eight flags and another for all eight clip icons. It serves the states
// without a table; DrawTable decides row by row instead.
void CLeaderboardsTVMenu::FadeRowLayers(float fFlags, float fClips)
{
    for (int i = 0; i < kBoardPageRows; ++i)
    {
        if (m_apRowFlags[i])
            m_apRowFlags[i]->BlendAlpha(fFlags, 0.5f, 0);
        if (m_apRowClipIcons[i])
            m_apRowClipIcons[i]->BlendAlpha(fClips, 0.5f, 0);
    }
}

void CLeaderboardsTVMenu::FadeHints(float fTarget, bool bHintA)
{
    for (CGUILayer* pHint : {m_pHintX, m_pHintY})
    {
        if (pHint)
            pHint->BlendAlpha(fTarget, 0.5f, 0);
    }
    // Passing false leaves hint A at whatever target it had, rather than fading it out.
    if (bHintA && m_pHintA)
        m_pHintA->BlendAlpha(fTarget, 0.5f, 0);
}

void CLeaderboardsTVMenu::PlaceHighlight(float y, bool bShown)
{
    if (!m_pRowHighlight)
        return;
    // When hidden, y is not used, which is why callers pass 0 for it.
    m_pRowHighlight->m_bSkip = bShown ? 0 : 1;
    if (bShown)
        m_pRowHighlight->SetTransform(D3DXVECTOR3(0.14f, y, 0.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f),
                                      kGUIReferenceWidth, kGUIReferenceHeight, 0);
}

// Chooses one of four views, tested in this order: retrieving, downloading, nothing to show, and
// the table. Each of the first three also fades out the rows' flags and clip icons, since those
// layers would otherwise keep the look of the last table drawn.
void CLeaderboardsTVMenu::DrawBoard(float fAlpha, CTextObject& text)
{
    const GameMenu& menu = *GetGameMenu();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    // Cleared up front because three of the four paths leave early. DrawTable alone sets it again,
    // so the watch button cannot stay lit from an earlier frame.
    m_bRowHasClip = 0;
    // Ranks of seven characters and more ("100,000") push the names and clip icons to the right.
    const String lastRank = Commas(static_cast<std::int64_t>(m_nPageTop) + kBoardPageRows);
    const int nRankLength = lastRank.Length();
    // Each character beyond five adds 0.013: "10,000" shifts by 0.013 and "100,000" by 0.026. The
    // measured rank is page top plus eight, one past the last row, so a page at 9,992 is shifted
    // already.
    const float fShift = nRankLength > 5 ? static_cast<float>(nRankLength - 5) * 0.013f : 0.0f;
    const bool bDimmed = fAlpha < 1.0f;
    const std::uint32_t dwFilter = reader.GetWantedFilter();
    // The player's own filter counts as empty when their row was not found, even if the reader
    // holds other rows.
    const bool bNoOwnEntry = dwFilter == kReaderFilterMyScore && !reader.IsMyRowFound();
    // Tested before the row count, so that count is judged only once the reader is idle and a
    // fetch under way does not show as an empty board.
    if (!reader.IsIdle())
    {
        DrawRetrieving(fAlpha, text);
        return;
    }
    if (m_bDownloading)
    {
        String waiting("Downloading Game-Clip\nStand by to be amazed!\n");
        for (int i = 0; i < DotsNow(); ++i)
            waiting += ".";
        DrawMenuTextAt(text, waiting, 0.15f, 0.3f, kMenuTextCentred, 0.00075f,
                       Palette(kPaletteCursor, fAlpha));
        FadeRowLayers(0.0f, 0.0f);
        FadeHints(0.0f, true);
        PlaceHighlight(0.0f, false);
        // Drawing changes the screen's state here. For as long as the download lasts, each pass
        // clears m_bEnabled and m_bAccepted and sets m_bRefreshLayers, so other values given to
        // them do not outlast the next draw.
        m_bEnabled = 0;
        m_bRefreshLayers = 1;
        m_bAccepted = 0;
        return;
    }
    if (reader.GetRowCount() == 0 || bNoOwnEntry)
    {
        int nText = LS_NO_LEADERBOARD_INFO;
        if (dwFilter == kReaderFilterFriends)
            nText = LS_YOUR_FRIENDS_ARE_NOT_YET_RANKED;
        else if (dwFilter == kReaderFilterMyScore)
            nText = LS_YOU_ARE_NOT_YET_RANKED_ON_THIS_LEADERBOARD;
        DrawMenuTextAt(text, LocalizedMenuText(nText), 0.15f, 0.26f, kMenuTextCentred, 0.00075f,
                       bDimmed ? Palette(kPaletteLabel, kDimmedAlpha) : Palette(kPaletteValue, fAlpha));
        FadeRowLayers(0.0f, 0.0f);
        // Only hint A goes; X and Y keep their last target, as the filter can still be changed
        // from an empty board.
        if (m_pHintA)
            m_pHintA->BlendAlpha(0.0f, 0.5f, 0);
        PlaceHighlight(0.0f, false);
        return;
    }
    DrawTable(fAlpha, text, fShift);
}

// While the reader fetches, the ranks stay with the cursor; names and scores wait.
void CLeaderboardsTVMenu::DrawRetrieving(float fAlpha, CTextObject& text)
{
    const CLeaderboardReader& reader = GetGameMenu()->m_LeaderboardReader;
    const D3DCOLOR dwText = Palette(kPaletteValue, fAlpha);
    DrawMenuTextAt(text, LocalizedMenuText(LS_RETRIEVING_LEADERBOARD_INFORMATION), 0.15f, 0.34f,
                   kMenuTextCentred, 0.00075f, dwText);
    // The string starts with one dot, so the loop counts from 1 and adds the rest: a count of
    // three gives " ...".
    String dots(" .");
    for (int i = 1; i < DotsNow(); ++i)
        dots += ".";
    DrawMenuTextAt(text, dots, 0.15f, 0.29f, kMenuTextCentred, 0.00075f, dwText);
    FadeHints(1.0f, false);
    FadeRowLayers(0.0f, 0.0f);
    bool bHighlight = false;
    float y = kRetrievingRowTop;
    // An unplaced page draws no ranks, and the highlight is then hidden after the loop.
    for (int i = 0; i < kBoardPageRows && m_nPageTop != kNoPage; ++i)
    {
        const std::int64_t nRank = static_cast<std::int64_t>(m_nPageTop) + i;
        // Ranks count from 1, so the one equal to the total is the last to be drawn.
        if (nRank > reader.GetTotal())
            break;
        String rank;
        rank.Format("%d", static_cast<int>(nRank));
        DrawMenuTextAt(text, rank, -0.165f, y, kMenuTextLeft, kRowTextScale, Palette(kPaletteLabel, fAlpha));
        if (i == m_nCursorRow)
        {
            PlaceHighlight(y, true);
            bHighlight = true;
        }
        y -= kRowStep;
    }
    if (!bHighlight)
        PlaceHighlight(0.0f, false);
}

// Draws the page row by row from the part of the board the reader holds. Each row's rank comes
// from the page top, and the rank is turned into an index in the reader's window. A rank on the
// board but outside the window still gets its line, with dots for the name and score.
void CLeaderboardsTVMenu::DrawTable(float fAlpha, CTextObject& text, float fShift)
{
    GameMenu& menu = *GetGameMenu();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    const int nBoard = reader.GetWantedBoard();
    const bool bDimmed = fAlpha < 1.0f;
    FadeHints(1.0f, false);
    const D3DCOLOR dwHeader = Palette(kPaletteHeader, bDimmed ? 0.3f : fAlpha);
    DrawMenuTextAt(text, String("Rank"), fShift - 0.19f, 0.585f, kMenuTextCentred, kRowTextScale, dwHeader);
    DrawMenuTextAt(text, String("Name"), fShift - 0.05f, 0.585f, kMenuTextLeft, kRowTextScale, dwHeader);
    const char* pszScore = nBoard == 1 ? "Stunts" : nBoard == 2 ? "Combo" : "Views";
    DrawMenuTextAt(text, String(pszScore), 0.375f, 0.585f, kMenuTextLeft, kRowTextScale, dwHeader);
    bool bHighlight = false;
    for (int i = 0; i < kBoardPageRows; ++i)
    {
        const float y = kRowTop - kRowStep * static_cast<float>(i);
        const std::int64_t nRank = static_cast<std::int64_t>(m_nPageTop) + i;
        // Placed before the test for rows past the end, so an icon that is fading out also follows
        // a change of fShift.
        if (m_apRowClipIcons[i])
            m_apRowClipIcons[i]->SetTransform(D3DXVECTOR3(fShift - 0.07f, y, 0.0f),
                                              D3DXVECTOR3(1.0f, 1.0f, 1.0f), kGUIReferenceWidth,
                                              kGUIReferenceHeight, 0);
        // The loop goes on instead of stopping here, because every remaining row must have its
        // flag and icon faded out, or a short board would keep those of a longer one.
        if (m_nPageTop == kNoPage || nRank > reader.GetTotal())
        {
            if (m_apRowFlags[i])
                m_apRowFlags[i]->BlendAlpha(0.0f, 0.5f, 0);
            if (m_apRowClipIcons[i])
                m_apRowClipIcons[i]->BlendAlpha(0.0f, 0.5f, 0);
            continue;
        }
        // Three limits apply: the window's start, its exclusive end, and the rows actually
        // delivered, which can be fewer than the window spans. With a start of 51, rank 60 becomes
        // index 9 and needs at least ten rows.
        const bool bInWindow = nRank >= reader.GetWindowStart() && nRank < reader.GetWindowEnd() &&
                               nRank - reader.GetWindowStart() < reader.GetRowCount();
        const int nIndex = bInWindow ? static_cast<int>(nRank - reader.GetWindowStart()) : -1;
        // Global boards offer no clips, so their rows fade the icon out and leave m_bRowHasClip at
        // 0.
        const bool bClip = nBoard >= kGlobalBoardCount && nIndex >= 0 && reader.RowHasWatchableClip(nIndex);
        if (bClip && i == m_nCursorRow)
            m_bRowHasClip = 1;
        if (m_apRowClipIcons[i])
            m_apRowClipIcons[i]->BlendAlpha(bClip ? 1.0f : 0.0f, 0.5f, 0);
        if (m_apRowFlags[i])
        {
            m_apRowFlags[i]->BlendAlpha(1.0f, 0.5f, 0);
            // A row not downloaded shows the unknown country's cell.
            const auto country = static_cast<_scountry_ID>(nIndex >= 0 ? reader.GetRow(nIndex).nColumn3 : 0);
            GetCountryFlagAtlas()->SetLayerFlag(m_apRowFlags[i], country);
        }

        const bool bCursor = i == m_nCursorRow;
        const bool bHovered = i == m_nHoveredRow;
        D3DCOLOR dwRow = 0;
        // The cursor row is told apart from the hovered one, and a row can be both. On a dimmed
        // screen a row that is neither gets colour 0, whose alpha is 0, so only the cursor and
        // hovered rows keep visible text.
        if (bCursor)
            dwRow = bDimmed ? Palette(kPaletteCursor, bHovered ? 1.0f : 0.3f)
                            : Palette(bHovered ? kPaletteValue : kPaletteCursor, fAlpha);
        else if (bHovered)
            dwRow = bDimmed ? Palette(kPaletteSelectedDim, 0.3f) : Palette(kPaletteValue, fAlpha);
        else
            dwRow = bDimmed ? 0 : Palette(kPaletteLabel, fAlpha);
        if (bCursor)
        {
            PlaceHighlight(y, true);
            bHighlight = true;
        }
        DrawMenuTextAt(text, Commas(nRank), -0.165f, y, kMenuTextLeft, kRowTextScale, dwRow);
        const TLeaderboardRow* pRow = nIndex >= 0 ? &reader.GetRow(nIndex) : nullptr;
        DrawMenuTextAt(text, pRow ? String(pRow->szName) : String("....."), fShift - 0.05f, y, kMenuTextLeft,
                       kRowTextScale, dwRow);
        String score(".....");
        if (pRow)
        {
            // Widened to 64 bits before the factor of 100 is applied: 30,000,000 units become
            // 3,000,000,000, which a signed 32-bit number cannot hold.
            std::int64_t nScore = pRow->nScore;
            // The views board keeps hundreds of views as one unit.
            if (nBoard == 0)
                nScore *= 100;
            score = Commas(nScore);
        }
        DrawMenuTextAt(text, score, 0.375f, y, kMenuTextLeft, kRowTextScale, dwRow);
    }
    // Reached without a highlight when the page is unplaced or the cursor lies on a row past the
    // end of the board.
    if (!bHighlight)
        PlaceHighlight(0.0f, false);
}

void CLeaderboardsTVMenu::DrawButtons(float fAlpha, CTextObject& text)
{
    const GameMenu& menu = *GetGameMenu();
    ShowWatchButton(m_bRowHasClip != 0);
    // The scale is taken by value, so the growth of the selected caption stays within one call:
    // 0.0007 with a factor of 1.2 is drawn at 0.00084. The caption follows its button sideways,
    // but its height is fixed.
    auto caption = [&](int nItem, const CGUILayer* pButton, const char* pszText, float fScale, float fFactor)
    {
        if (!pButton)
            return;
        const D3DCOLOR dwColor = SetButtonTextColor(nItem, fAlpha, &fScale, fFactor);
        const D3DXVECTOR3 vAt(pButton->m_vPosition.x, -0.75f, 1.0f);
        DrawMenuFreeText(text, String(pszText), kMenuTextCentred, fScale, dwColor, vAt);
    };
    if (m_bRowHasClip)
        caption(LBTV_ITEM_WATCH, m_pWatchButton, "Watch Clip", 0.0007f, 1.2f);
    else
        caption(LBTV_ITEM_WATCH, m_pWatchButton, "No Video\nAttached", 0.0005f, 1.2f);
    constexpr const char* kFilters[] = {"Filter:Friends", "Filter:My Score", "Filter:World"};
    const std::uint32_t dwFilter = menu.m_LeaderboardReader.GetWantedFilter();
    // A filter value of 3 or more shows the World caption, which keeps the lookup inside the three
    // entries.
    caption(LBTV_ITEM_FILTER, m_pFilterButton, kFilters[dwFilter < 3 ? dwFilter : 2], 0.00054f, 1.2f);
    caption(LBTV_ITEM_EVENT, m_pEventButton, "Go To\nSelected Event", 0.00054f, 1.2f);
    DrawClipInfo(fAlpha, text);
}

void CLeaderboardsTVMenu::DrawClipInfo(float fAlpha, CTextObject& text)
{
    const GameMenu& menu = *GetGameMenu();
    const CLeaderboardReader& reader = menu.m_LeaderboardReader;
    const bool bNoOwnEntry = reader.GetWantedFilter() == kReaderFilterMyScore && !reader.IsMyRowFound();
    const TLeaderboardRow* pRow = CursorRow();
    // The details need a settled screen: the reader idle, alpha practically 1, an event board with
    // rows, and a row under the cursor. In the player's own filter their row must have been found
    // as well.
    if (!reader.IsIdle() || fAlpha <= 0.999999f || reader.GetWantedBoard() < kGlobalBoardCount ||
        reader.GetRowCount() == 0 || bNoOwnEntry || !pRow)
        return;
    const CGameLevelData* pEvent = gGlobalGameManager->GetCurrentLevelData();
    const bool bComboRush = pEvent && pEvent->m_nTargetType == kEventTypeComboRush;
    // Combo Rush has a third line and starts ten units earlier: its lines fall at 533, 556 and
    // 579, against 543 and 566 for the other types.
    const int y0 = bComboRush ? 510 : 520;
    constexpr float kScale = 0.00058f * 0.9f;
    float fScale = 0.00058f;
    // Passing the selection as the item picks the selected colour whichever button is chosen.
    // fScale is there because the call needs one to multiply; the texts are drawn with kScale.
    const D3DCOLOR dwTitle = SetButtonTextColor(m_nSelection, fAlpha, &fScale, 1.0f);
    DrawMenuFreeText(text, String("Clip Info:"), kMenuTextLeft, kScale, dwTitle, ReferencePoint(390, y0));
    const D3DCOLOR dwLabel = Palette(kPaletteLabel, fAlpha);
    const D3DCOLOR dwValue = Palette(kPaletteValue, fAlpha);
    auto line = [&](int nLine, const char* pszLabel, const String& value)
    {
        const int y = y0 + 23 * nLine;
        const float fWidth =
            DrawMenuFreeText(text, String(pszLabel), kMenuTextLeft, kScale, dwLabel, ReferencePoint(390, y));
        // Text widths are in screen units, where the full width is 2, so half the reference width
        // converts them: a width of 0.1 is 5% of the reference width. Starting from 400 instead of
        // 390 leaves a gap of ten after the label.
        const int nValueX = 400 + static_cast<int>(fWidth * kGUIReferenceWidth / 2.0f);
        DrawMenuFreeText(text, value, kMenuTextLeft, kScale, dwValue, ReferencePoint(nValueX, y));
    };
    // The date column holds unsigned seconds: dates past 2038 still read right.
    line(1, "Date", FormatResultDate(static_cast<std::int64_t>(static_cast<std::uint32_t>(pRow->nColumn4))));
    String stunts;
    stunts.Format("%d", pRow->nColumn1);
    line(2, "Stunts", stunts);
    if (bComboRush)
    {
        String combo;
        combo.Format("x%d", pRow->nColumn2);
        line(3, "Combo", combo);
    }
}
