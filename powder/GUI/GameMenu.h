#pragma once

// The front end's menu manager: one object for the program's life, made by the game manager and
// reached by it through IGameMenu. This file holds its record (the state enumeration, the fields every
// front-end piece reads and the concrete menus write, the small accessors), what its constructor
// builds (the interface effect, the fonts and the three shared text objects, the message box's menu),
// the palette colours faded with the menus, the message box and the front-end assets the loader
// thread loads. The state machine, transitions, pause overlay and stage start build on it.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/LeaderboardReader.h"
#include "powder/GUI/GameControllerFrontEnd.h"
#include "powder/GUI/GameMenuAssets.h"

#include <cstdint>

class CBaseEffect;
class CBaseMenu;
class CClipPlaybackOverlay;
class CGUILayer;
class CRankBar;
class CTextObject;
class CTextureHandle;
class CVideoWrapper;
struct TMessageBoxLayout;

enum enGameMenuState : std::int32_t
{
    GMS_NONE = 0,
    GMS_MAIN = 3,
    GMS_DROBBLE_TV = 4,
    GMS_LEADERBOARDS = 5,
    GMS_SETTINGS = 6,
    GMS_CONTROLS = 7,
    GMS_SHOW_OFF = 8,
    GMS_THEMES = 9,
    GMS_LEVELS = 10,
    GMS_STAGES = 11,
    GMS_EVENTS = 12,
    GMS_LOADING = 13,
    GMS_PLAYING = 14,
    GMS_PAUSE = 15,
    GMS_SCORE = 16,
    GMS_TUTORIAL_SCORE = 17,
    GMS_CREDITS = 18,
    GMS_END_VIDEO = 19,
    GMS_THEME_UNLOCK_VIDEO = 20,
    GMS_VIDEO_SETTINGS = 21,
};

inline constexpr int kGameMenuStateCount = 22;
// The catalogue as the front end keeps selections for it.
inline constexpr int kFrontEndThemes = 6;
inline constexpr int kFrontEndStagesPerTheme = 20;
inline constexpr int kMessageTextCapacity = 512;

// Button bits of a message box; with two set the lower is the negative answer (right), the higher the
// positive one (left).
inline constexpr std::uint32_t MSGBTN_NO = 0x01;
inline constexpr std::uint32_t MSGBTN_BACK = 0x02;
inline constexpr std::uint32_t MSGBTN_CANCEL = 0x04;
inline constexpr std::uint32_t MSGBTN_OK = 0x08;
inline constexpr std::uint32_t MSGBTN_YES = 0x10;
inline constexpr std::uint32_t MSGBTN_DISCARD = 0x20;
inline constexpr std::uint32_t MSGBTN_THANKS = 0x40;

// Front-end sounds the manager and its menus play.
inline constexpr int kSoundMenuMove = 184;
inline constexpr int kSoundBoxConfirm = 185;
inline constexpr int kSoundBoxCancel = 186;
inline constexpr int kSoundBoxOpen = 188;

class GameMenu final : public IGameMenu
{
public:
    GameMenu();
    ~GameMenu() override;
    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;

    // --- IGameMenu
    void Teardown() override;
    void Update() override;
    void Render() override;
    void SetState(int nState, int nTimed) override;
    void StartStage(int nReplay) override;
    int GetState() const override { return m_eState; }
    int GetNextState() const override { return m_eNextState; }
    void PushHistory(int nState) override;
    int PopHistory() override;
    int IsHistoryEmpty() const override { return m_History.IsEmpty() ? 1 : 0; }
    int IsInHistory(int nState) const override;
    int IsMenuActive() const override { return m_bMenusActive; }
    int IsTransitionBusy() const override { return m_bTransition; }
    int GetPendingNotification() const override { return m_nUnlockedTheme; }
    void SetNewlyUnlockedTheme(int nTheme) override { m_nUnlockedTheme = nTheme; }
    void LoadAssets() override;
    void LoadControllerMap() override;
    int GetTextPrinterFont() const override { return m_nFontArial; }
    // The HUD's counters and clock are drawn with the middle menu font.
    int GetHUDFont() const override { return m_nFontSAF42; }
    CTextureHandle* GetBackgroundVideoFrame(float* pUVRect) override;
    int IsOverlayActive() const override { return m_bPauseVisible; }
    // The summary tip picture of the slot (0 .. 4) as its texture slot (EGUITexture); 0 while it is not
    // loaded or the slot is outside the five.
    int GetTipValue(int nSlot) const override;
    int IsPaused() const override { return m_bPauseVisible; }
    void RequestStageEnd() override;
    void SetMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) override;
    void ShowMessage(const char* pszTitle, const char* pszText) override;
    void RefreshRankBar() override;
    void ShowClipPlaybackHint() override;
    int AreClipButtonsHidden() const override;
    int IsClipPlaybackBarOpen() const override;

    // --- The trophy tip and the gamepad cursor over the badges (GameMenuTrophyTip.cpp)
    // Shows the tip with the text at the normalised position, fading in from transparent.
    void ShowTrophyTip(const D3DXVECTOR3& vPosition, const String& text);
    void FadeOutTrophyTip();
    // The cursor's step: X steps it over the current menu's badges and asks the menu for their tips.
    void UpdateTrophyCursor();
    void DrawTrophyTipAndCursor();

    // --- The DrobbleTV panel and the mini leaderboard (GameMenuDrobbleTV.cpp)
    // Resets the panel and its reader whenever a transition ends in the level, stage, event or score
    // state.
    void PrepareDrobbleTVPanel();
    // One step of the panel's input and animation; the menus then read m_bPanelClicked.
    void UpdateDrobbleTVPanel();
    void DrawDrobbleTVPanel(float fAlpha);
    // The mini leaderboard's texts and rows, and the panel.
    void DrawMiniLeaderboard(float fAlpha);

    // --- The state machine's steps (GameMenuStates.cpp)
    void EndTransition();
    void UpdateTransition();
    void UpdateGUIAlpha();
    // Moves the game manager's selection one event on (the next unlocked event, else the next stage).
    void AdvanceToNextEvent();
    // Renders the live scene into the game manager's capture targets (the still behind the menus).
    void CaptureSceneStill();
    // The pause overlay's step: its clock, and the scene held once the overlay has settled.
    void UpdatePauseOverlay();
    // The layer that carries the transition: the pause root in the pause state, else the front root.
    CGUILayer* TransitionLayer() const;
    // Draws only the current menu: its lines when fAlpha is exactly 1, then its own drawing.
    void RenderCurrentMenu(float fAlpha);
    // Shows or hides the menus and runs the transition step.
    void SetMenusShown(int bShow);
    // The target type of event nIndex of the current stage when it is 4, else the game's setting
    // clamped to 0 .. 3.
    int GetEventTargetKind(int nIndex) const;

    // Back to state 0 with everything cleared but the history.
    void Reset();
    // The profile, then the settings, are written at the start of the next step (the menus update in
    // every step, a question open or not), or when the menus are reset or go before it.
    void SaveNextStep() { m_bSaveWaiting = 1; }
    bool IsSaveWaiting() const { return m_bSaveWaiting != 0; }

    // --- The record's accessors
    void ShowCursor();
    void HideCursor();
    void ClearSelectionMemory();
    float GetMenuAlpha() const { return m_fGUIAlpha * m_fMessageBoxFade; }
    int IsShowingMenus() const { return m_bShowMenus; }
    void SetShowingMenus(int bShow) { m_bShowMenus = bShow; }
    int IsCursorShown() const { return m_bCursorShown; }
    void OnViewportReset() {}

    // --- Palette colours faded with the menus
    D3DCOLOR* GetFadedGUIColor(D3DCOLOR* pOut, int nIndex, float fFactor) const;
    D3DCOLOR* GetTimedGUIColor(D3DCOLOR* pOut, int nIndex, float fFactor, int nTimer, float fDelay) const;

    // --- The message box
    void ShowMessageBox(const char16_t* pszText, std::uint32_t nButtons);
    void ShowYesNoBox(const char16_t* pszText);
    int IsMessageBoxAnswered() const { return m_bMessageBoxAnswered; }
    int TakeMessageBoxAnswer();
    // The box's fade, once per step: in within 0.1 s while open, back out within 1/3 s.
    void UpdateMessageBoxFade();
    void UpdateMessageBox();
    void DrawMessageBox(float fAlpha);

    // --- Selection memory, by state, by theme and by theme and stage; values outside the catalogue's
    // limits are clamped into them (logged once).
    int& SavedSelectionOf(int nState);
    int& StageSelectionOf(int nTheme);
    int& EventSelectionOf(int nTheme, int nStage);

    // --- Front-end assets; values outside the tables give an empty slot (logged once).
    CVideoWrapper** GetEventTypeVideo(int nType);
    CVideoWrapper** GetEventTitleVideo(int nType, int nDifficulty, int nTraining);
    CVideoWrapper** GetStarVideo(unsigned n);
    CTextureHandle* GetTexture(EGUITexture eTexture) const { return m_apTextures[eTexture]; }
    CVideoWrapper* GetClip(EGUIClip eClip) const { return m_apClips[eClip]; }

    // --- The record (fields read by every front-end piece and written by the concrete menus)
    CLeaderboardReader m_LeaderboardReader;
    // The DrobbleTV panel.
    int m_bBoardAvailable = 0;
    int m_bRowsShown = 0;
    int m_bPanelPressed = 0;
    int m_bPanelClicked = 0;
    int m_bPanelHover = 0;
    CGUILayer* m_pPanelIcon = nullptr;
    CGUILayer* m_pPanelButton = nullptr;
    CGUILayer* m_pFrontRoot = nullptr;
    CGUILayer* m_pPauseRoot = nullptr;
    int m_bMenusActive = 0;
    int m_bCursorShown = 1;
    CClipPlaybackOverlay* m_pClipOverlay = nullptr;
    CRankBar* m_pRankBar = nullptr;
    int m_bPauseVisible = 0;
    float m_fPauseClock = 0.0f;
    int m_nPointerX = 0;
    int m_nPointerY = 0;
    // For the leaderboard menus: the board and filter of the next opening (-1 and 3 after Reset).
    int m_nLeaderboardBoard = -1;
    int m_nLeaderboardFilter = 3;
    // For the DrobbleTV menu (2 and 1 after loading).
    int m_anDrobbleTVShared[2] = {};
    int m_bScoreAltSelection = 0;
    // For the leaderboard menu and the clip overlay: the watched clip's owner and row.
    String m_SharedText;
    TLeaderboardRow m_WatchedClip;
    int m_nReturnTheme = 0;
    int m_nReturnStage = 0;
    int m_nReturnEvent = 0;
    // For the score menus; cleared when the score state is left and by Reset.
    int m_anScoreShared[2] = {};
    int m_nUnlockedTheme = kNoNotification;
    CGUILayer* m_pDrobbleTVTop = nullptr;
    CGUILayer* m_pDrobbleTVBottom = nullptr;
    int m_bClipReplay = 0;
    char16_t m_szMessageText[kMessageTextCapacity] = {};
    int m_bMessageBoxOpen = 0;
    int m_bSaveWaiting = 0;
    std::uint32_t m_nMessageBoxButtons = 0;
    // 1 = no box visible, 0 = the box fully shown.
    float m_fMessageBoxFade = 1.0f;
    int m_bMessageBoxAnswer = 0;
    int m_bMessageBoxAnswered = 0;
    CGUILayer* m_pMessageButtonRight = nullptr;
    CGUILayer* m_pMessageButtonLeft = nullptr;
    CBaseMenu* m_pMessageBoxMenu = nullptr;
    CGUILayer* m_pTipLayer = nullptr;
    String m_TipText;
    CGUILayer* m_pTrophyCursor = nullptr;
    int m_nTrophyCursor = -1;
    int m_nFontSAF24 = -1;
    int m_nFontSAF42 = -1;
    int m_nFontSAF88 = -1;
    int m_nFontArial = -1;
    CTextObject* m_pMenuText = nullptr;
    CTextObject* m_pLabelText = nullptr;
    CTextObject* m_pSmallText = nullptr;
    CBaseEffect* m_pEffect = nullptr;
    int m_bShowMenus = 0;
    int m_bTransition = 0;
    int m_nCountdown = 0;
    CBaseMenu* m_pMenu = nullptr;
    CBaseMenu* m_pPendingMenu = nullptr;
    float m_fTransitionClock = 0.0f;
    float m_fGUIAlpha = 1.0f;
    float m_fFrontX = 0.0f;
    int m_SavedSelection[kGameMenuStateCount] = {};
    int m_StageSelection[kFrontEndThemes] = {};
    int m_EventSelection[kFrontEndThemes * kFrontEndStagesPerTheme] = {};
    int m_nLastTheme = -1;
    int m_nLastStage = -1;
    int m_nLastEvent = -1;
    enGameMenuState m_eState = GMS_NONE;
    enGameMenuState m_eNextState = GMS_NONE;
    enGameMenuState m_eBackState = GMS_NONE;
    DynArray<enGameMenuState> m_History;

    // --- Asset slots (null until LoadAssets fills them; a missing file leaves its slot null)
    CTextureHandle* m_apTextures[kGUITextureCount] = {};
    CVideoWrapper* m_apClips[kGUIClipCount] = {};
    // By event type / 10.
    CVideoWrapper* m_EventTypeVideos[kEventTypeVideoCount] = {};
    // By event type + difficulty.
    DynArray<CVideoWrapper*> m_EventTitleVideos;
    // By training event index.
    CVideoWrapper* m_TrainingTitleVideos[kTrainingTitleVideoCount] = {};
    // By stars earned.
    CVideoWrapper* m_StarVideos[kStarVideoCount] = {};
    // By stunt type.
    CVideoWrapper* m_FlyingIconVideos[kFlyingIconVideoCount] = {};
    // Four instances of the Air Strike flying icon.
    CVideoWrapper* m_FlyingIconInstances[kFlyingIconInstanceCount] = {};

private:
    // The steps of SetState and Update.
    void TravelFromEvent(enGameMenuState eTo);
    void ArmTimedTransition(int bLeavingEvent);
    void SelectEntryOfNewMenu(enGameMenuState eLeft);
    void UpdateLoadingState();
    void SaveWaiting();
    void UpdatePlayingState(int bFrontWasPlaying);
    void UpdatePauseRequest(int bFrontWasPlaying);
    void UpdateTalentUnlock();
    void ReadDebugKeys();
    void UpdateCurrentMenuSlot(int bFrontWasPlaying);
    void PublishState() const;
    void AnimatePanelIcon(CGUILayer& icon);
    // The current menu's badges the cursor steps over (null: none in this state) and its resting place.
    const DynArray<CGUILayer*>* CursorBadges(D3DXVECTOR3* pRest) const;
    void CreateFontsAndTextObjects();
    void ReleaseAssets();
    void LoadRootLayers();
    void LoadDrobbleTVStrips();
    void LoadClipTables();
    // The message box's pieces.
    void CreateMessageButtons();
    void PlaceMessageButtons(const TMessageBoxLayout& layout);
    void DrawMessageText(const TMessageBoxLayout& layout, float fAlpha);
    void DrawMessageLabels(const TMessageBoxLayout& layout, float fAlpha, int nSelection);
    int MessageBoxSelection() const;
    // The slot the clip getters give for values outside their tables (always empty).
    CVideoWrapper** EmptyClipSlot();

    CVideoWrapper* m_pNoClip = nullptr;
    // The pause root holds the scene (registered as one of its pause holders).
    int m_bPauseHolding = 0;
    // What the player controllers ask of the menus, installed for the manager's life.
    CGameControllerFrontEnd m_ControllerFrontEnd{*this};
    IControllerFrontEnd* m_pPreviousFrontEnd = nullptr;
};

// The game's menu manager, or null while the game manager has none (or a test's own).
GameMenu* GetGameMenu();
