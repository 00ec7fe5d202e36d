#pragma once

// The DrobbleTV leaderboards screen (state 5): one board of the catalogue at a time (the three global
// boards, then one per event), eight rows a page under the World, Friends or My Score filter. The
// player switches boards and filters, moves a cursor and pages through the board, watches the clip of
// an entry (download, then a replay of the event under the clip) or jumps to the board's event in the
// stages menu. The rows come from the menu manager's leaderboard reader, which this screen drives.
//
// LeaderboardsTVMenu.cpp: opening, the update, going back and the watch and go-to-event flows.
// LeaderboardsTVNavigation.cpp: boards, filter, cursor, pages and the mouse.
// LeaderboardsTVLayers.cpp: textures, layers, the event icons and the board picture.
// LeaderboardsTVDraw.cpp: the title, the table and the button captions.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "powder/GUI/BaseMenu.h"
#include "powder/GUI/LeaderboardPage.h"

#include <cstdint>
#include <vector>

class CGUILayer;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;
struct TLeaderboardRow;

// Base-menu items of the screen, in the order they are appended.
enum ELeaderboardsTVItem : int
{
    LBTV_ITEM_WATCH = 0,
    LBTV_ITEM_PLAYER_CARD = 1,
    LBTV_ITEM_FILTER = 2,
    LBTV_ITEM_EVENT = 3,
    LBTV_ITEM_ARROW_UP = 4,
    LBTV_ITEM_ARROW_DOWN = 5,
    LBTV_ITEM_ARROW_LEFT = 6,
    LBTV_ITEM_ARROW_RIGHT = 7,
    LBTV_ITEM_FIRST_EVENT_ICON = 8,
};

inline constexpr int kLeaderboardEventIcons = 4;
inline constexpr int kGlobalBoardCount = 3;
// The board the screen opens on when nothing else is remembered.
inline constexpr int kDefaultLeaderboardBoard = 24;
// Shown on the return from a watched clip whose replay could not go on.
inline constexpr const char16_t* kPlaybackFailedMessage =
    u"Something went wrong during playback,\r\nThe rest of the recording is unavailable.";

class CLeaderboardsTVMenu final : public CBaseMenu
{
public:
    CLeaderboardsTVMenu() = default;
    ~CLeaderboardsTVMenu() override;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override { Draw(fAlpha); }
    // Lets go of the borrowed clip video, then every layer.
    void ReleaseLayers() override;

    int UpdateActions();
    int UpdateNavigation();
    // The textures InitScreen loads (under the GUI folder) and the watch button's video.
    static std::vector<const char*> TextureNames();
    static const char* WatchVideoName();
    void InitScreen();
    void RebuildEventIcons();
    void Draw(float fAlpha);
    void DrawBoard(float fAlpha, CTextObject& text);
    void DrawButtons(float fAlpha, CTextObject& text);
    // The caption colour of a button; the selected one's text grows by the factor.
    D3DCOLOR SetButtonTextColor(int nItem, float fAlpha, float* pScale, float fFactor) const;
    void ReleaseAssets();

    // The page as the table shows it.
    TBoardPage Page() const { return TBoardPage{m_nCursorRow, m_nPageTop}; }

    // --- State (read by the tests)
    int m_nCursorRow = 0;
    int m_nPageTop = kNoPage;
    int m_bGoToEventPending = 0;
    int m_bWatchPending = 0;
    int m_bDownloading = 0;
    int m_bClipLoaded = 0;
    int m_bDownloadFailed = 0;
    int m_bRowHasClip = 0;
    int m_nLastClickedRow = -1;
    float m_fLastClickTime = 0.0f;
    int m_nHoveredRow = -1;
    String m_strEventName;

    // --- Textures and the button video
    CVideoWrapper* m_pWatchVideo = nullptr;
    CTextureHandle* m_pNoClipTexture = nullptr;
    CTextureHandle* m_pPlayerCardTexture = nullptr;
    CTextureHandle* m_pAllPlayersTexture = nullptr;
    CTextureHandle* m_pFilterWorldTexture = nullptr;
    CTextureHandle* m_pFilterMyTexture = nullptr;
    CTextureHandle* m_pFilterFriendsTexture = nullptr;
    CTextureHandle* m_pPlayEventTexture = nullptr;
    CTextureHandle* m_pWatchedTexture = nullptr;
    CTextureHandle* m_apBoxTextures[4] = {};
    CTextureHandle* m_apSmallEventTextures[4] = {};
    CTextureHandle* m_pArrowUpTexture = nullptr;
    CTextureHandle* m_pArrowDownTexture = nullptr;
    CTextureHandle* m_pArrowLeftTexture = nullptr;
    CTextureHandle* m_pArrowRightTexture = nullptr;
    CTextureHandle* m_pSelectionTexture = nullptr;
    CTextureHandle* m_pSelectionLargeTexture = nullptr;
    CTextureHandle* m_pBlueStripTexture = nullptr;
    CTextureHandle* m_pRedStripTexture = nullptr;
    CTextureHandle* m_apBoardTextures[kGlobalBoardCount] = {};
    CTextureHandle* m_pFlagAtlasTexture = nullptr;
    CTextureHandle* m_pStageBarTexture = nullptr;

    // --- Layers (every one on the base menu's owned list, under the front-end root)
    CGUILayer* m_pBackdrop = nullptr;
    CGUILayer* m_pTitleStrip = nullptr;
    CGUILayer* m_pWatchButton = nullptr;
    CGUILayer* m_pPlayerCard = nullptr;
    CGUILayer* m_pFilterButton = nullptr;
    CGUILayer* m_pEventButton = nullptr;
    CGUILayer* m_pBoardPicture = nullptr;
    CGUILayer* m_pArrowUp = nullptr;
    CGUILayer* m_pArrowDown = nullptr;
    CGUILayer* m_pArrowLeft = nullptr;
    CGUILayer* m_pArrowRight = nullptr;
    CGUILayer* m_apEventIcons[kLeaderboardEventIcons] = {};
    CGUILayer* m_pRowHighlight = nullptr;
    CGUILayer* m_apRowFlags[kBoardPageRows] = {};
    CGUILayer* m_apRowClipIcons[kBoardPageRows] = {};
    CGUILayer* m_pHintA = nullptr;
    CGUILayer* m_pHintX = nullptr;
    CGUILayer* m_pHintY = nullptr;
    DynArray<CGUILayer*> m_RetiredLayers;

private:
    // Open's steps.
    void ChooseOpeningBoard();
    void BuildLayers();
    // A layer under the root on the owned list, showing the texture at the pixel centre.
    CGUILayer* AddLayer(CTextureHandle* pTexture, int px, int py, float fScale, bool bMasked);
    void SetFilterButtonTexture();
    // The board picture: the global board's picture or the event's "Unlocked" clip.
    void ShowBoardPicture(bool bSlide);
    // The board's event becomes the game manager's selection and its name is read.
    void SelectBoardEvent();
    void FreeRetiredLayers();
    void DetachWatchVideo();
    void Retire(CGUILayer* pLayer);

    // Update's steps.
    // False while the message about a watched clip that could not be played on is up.
    bool UpdatePlaybackFailure();
    // True when the screen was left: the state switch may have deleted it already.
    bool UpdateBack(int bWasDownloading);
    int StartReplay();
    int UpdateGoToEvent(bool bRequest);
    int UpdateDownload();
    bool UpdateDoubleClick();
    void UpdateWatchRequest(bool bDoubleClick);
    int StartDownload();

    // UpdateNavigation's steps.
    int BoardByKeys(int nBoard, bool& bInsideStage);
    int BoardByArrows(int nBoard, int nItem);
    void UpdateFilter(int nClicked);
    void UpdateRows(bool bArrowUpClicked, bool bArrowDownClicked);
    void PlaceFirstPage();
    void RequestFirstWindow();
    void UpdateRowMouse();
    void HighlightEventIcons(bool bForce);
    void ChangeBoard(int nBefore, int nAfter, bool bInsideStage);

    // Drawing's pieces.
    void FadeRowLayers(float fFlags, float fClips);
    void FadeHints(float fTarget, bool bHintA);
    void DrawRetrieving(float fAlpha, CTextObject& text);
    void DrawTable(float fAlpha, CTextObject& text, float fShift);
    void DrawEventLabels(float fAlpha);
    void DrawClipInfo(float fAlpha, CTextObject& text);
    void PlaceHighlight(float y, bool bShown);
    // The cursor row's index in the reader's rows, or -1.
    int CursorRowIndex() const;
    const TLeaderboardRow* CursorRow() const;
    // The watch button shows the clip video (a watchable row) or the no-clip picture.
    void ShowWatchButton(bool bClip);

    int m_nShownPictureBoard = -1;
    int m_bWatchShowsClip = 0;
};

// The repeat delay of the cursor keys, one for every instance of the screen.
TCursorRepeat& LeaderboardCursorRepeat();
// The date of a result (seconds since 1970, 64-bit) as "month.day.year".
String FormatResultDate(std::int64_t nSeconds);
