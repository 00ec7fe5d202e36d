#pragma once

#include "coreengine/Templates/DynArray.h"

#include <climits>

// A timer that counts whole update frames of one of two clocks: the game clock (the game manager's
// update count, 1/60 s a frame) or the scene clock (the current scene's frame count, the event's
// Speed x 0.013333335 s a frame). Durations in seconds become frames with the clock's step, truncated.
class CGameTimer
{
public:
    // Start and end INT_MAX, elapsed 0, inactive, game clock.
    void Reset();
    // Starts on the chosen clock: the end lies the duration's whole frames after now.
    void Start(float fSeconds, int bGameClock);
    // 1 once, when the running timer has passed its end.
    int CheckDone();
    int IsExpired() const;
    float GetElapsedTime() const;
    float GetTimePastEnd() const;
    // Stores and returns the frames since the start.
    int UpdateElapsed();
    // 1 when `fSeconds` after the start lies between the last UpdateElapsed and now.
    int HasPassed(float fSeconds) const;
    // Moves the start back so that fSeconds have already passed; returns the new start.
    int SetElapsedTime(float fSeconds);
    bool IsStarted() const { return m_nStartFrame != INT_MAX; }

    int m_nStartFrame = INT_MAX;
    int m_nElapsedFrames = 0;
    int m_nEndFrame = INT_MAX;
    int m_bActive = 0;
    int m_bGameClock = 1;

private:
    int Now() const;
    float Step() const;
    int SecondsToFrames(float fSeconds) const;
};

inline constexpr int kGameTimerCount = 73;
// Fixed roles by index (indices not named here have no role and stay free for new uses). "Scene"
// timers are also reset when a level loads or restarts.
inline constexpr int kTimerGameStart = 0;       // started by the game manager; level intro, HUD, menus
inline constexpr int kTimerScoreBoardText1 = 1; // score-board texts
inline constexpr int kTimerScoreBoard = 2;      // score board, reset at restart
inline constexpr int kTimerScoreBoardText2 = 3;
inline constexpr int kTimerComboBar = 4; // combo bar of the score boards (scene)
inline constexpr int kTimerScoreBoardText3 = 5;
inline constexpr int kTimerScoreBoardText4 = 6;
inline constexpr int kTimerSceneActivated = 7;  // since the pending scene began to run
inline constexpr int kTimerMenuTransition = 10; // menu-manager transitions
inline constexpr int kTimerScoreMenuAnimation1 = 11;
inline constexpr int kTimerScoreMenuAnimation2 = 12;
inline constexpr int kTimerScoreMenuAnimation3 = 13;
inline constexpr int kTimerMainMenu = 14;
inline constexpr int kTimerMenuTransitionThemes = 16; // transitions and the theme menu
inline constexpr int kTimerActionCamera = 17;         // the floating camera's action shots
inline constexpr int kTimerLeftStage = 22;            // since the game last left a stage for the menus
inline constexpr int kTimerScoreMenu1 = 25;
inline constexpr int kTimerScoreMenu2 = 26;
inline constexpr int kTimerEndVideo = 27;
inline constexpr int kTimerRoundClipRecord = 28;
inline constexpr int kTimerRoundClipPlay = 29;
inline constexpr int kTimerRoundClipRun = 30;
inline constexpr int kTimerLevelLoaded = 31; // since the level was loaded or restarted
inline constexpr int kTimerRoundLogic = 32;
inline constexpr int kTimerBillboardPage = 33; // billboards and how-to pages
inline constexpr int kTimerControllableRebuild = 35;
inline constexpr int kTimerScoreMenu3 = 36;
inline constexpr int kTimerDrobbleTV = 39;
inline constexpr int kTimerClipUpload = 40;
inline constexpr int kTimerGroupOperation = 43;
inline constexpr int kTimerControllerSelection = 45;
inline constexpr int kTimerLevelReset1 = 46; // reset at level load and restart
inline constexpr int kTimerHUD1 = 48;
inline constexpr int kTimerHUD2 = 49;
inline constexpr int kTimerHUD3 = 50;
inline constexpr int kTimerHUD4 = 51;
inline constexpr int kTimerTalkBubble = 52; // sequenced talk bubbles
inline constexpr int kTimerStagesMenu1 = 53;
inline constexpr int kTimerStagesMenu2 = 54;
inline constexpr int kTimerStagesMenu3 = 55;
inline constexpr int kTimerScoreMenu4 = 56; // also show-off, training, freestyle and olympics scores
inline constexpr int kTimerRound = 57;
inline constexpr int kTimerLeaderboards = 59;
inline constexpr int kTimerLevelIntro = 60;
inline constexpr int kTimerPauseMenu = 61;
inline constexpr int kTimerShowOffMenu = 62;
inline constexpr int kTimerSettings1 = 63;
inline constexpr int kTimerSettingsCountdown = 64; // the display change's confirmation
inline constexpr int kTimerSettings2 = 65;
inline constexpr int kTimerHUDRound = 66; // reset at each round start
inline constexpr int kTimerLevelReset2 = 67;
inline constexpr int kTimerRoundLogicAtLoad = 68; // reset at level load, read by the pause menu
inline constexpr int kTimerShowOffMenu2 = 69;
inline constexpr int kTimerVCRSwitch = 70; // the VCR switch and its white flash
inline constexpr int kTimerFreestyleIntro = 71;
inline constexpr int kTimerMenuMusicDelay = 72; // the menu music after the title shows

// The program's timer table, every timer reset before main runs.
extern DynArray<CGameTimer> gGameTimers;

// Operations on a timer of a table by index; the index must lie within the table (a runtime check).
void StartTimer(DynArray<CGameTimer>& timers, int nIndex, float fSeconds, int bGameClock);
float GetTimerElapsedSeconds(const DynArray<CGameTimer>& timers, int nIndex);
int IsTimerStarted(const DynArray<CGameTimer>& timers, int nIndex);
int UpdateTimerElapsedFrames(DynArray<CGameTimer>& timers, int nIndex);
int HasTimerJustPassed(const DynArray<CGameTimer>& timers, int nIndex, float fSeconds);
// The one-shot end (CheckDone).
int HasTimerExpired(DynArray<CGameTimer>& timers, int nIndex);
int IsExpiredAt(const DynArray<CGameTimer>& timers, int nIndex);
void ResetAt(DynArray<CGameTimer>& timers, int nIndex);
