#pragma once

// The menu manager of the front end as the game manager drives it. The front end builds it; until
// then the game manager's slot stays null and the front-end state draws a cleared frame.
class IGameMenu
{
public:
    // Menu states the game manager uses.
    static constexpr int kStateMainMenu = 3;
    static constexpr int kStateDrobbleTV = 4;
    static constexpr int kStateLeaderboards = 5;
    static constexpr int kStateThemes = 9;
    static constexpr int kStateStages = 11;
    static constexpr int kStateStagesAlternate = 12;
    static constexpr int kStateLoading = 13;
    static constexpr int kStatePlaying = 14;
    static constexpr int kStatePaused = 15;
    static constexpr int kStateScore = 16;
    static constexpr int kStateTutorialScore = 17;
    static constexpr int kNoNotification = -1;

    virtual ~IGameMenu() = default;

    // Called before the manager deletes the menu.
    virtual void Teardown() = 0;
    // One update step, once loading has finished.
    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual void SetState(int nState, int nFlag) = 0;
    virtual void StartStage(int nArg) = 0;

    virtual int GetState() const = 0;
    virtual int GetNextState() const = 0;
    virtual void PushHistory(int nState) = 0;
    // The last state of the history, taken off it; -1 when it is empty.
    virtual int PopHistory() = 0;
    virtual int IsHistoryEmpty() const = 0;
    virtual int IsInHistory(int nState) const = 0;
    // A menu is shown.
    virtual int IsMenuActive() const = 0;
    // A transition between states runs.
    virtual int IsTransitionBusy() const = 0;
    // The pending theme-unlock notification; kNoNotification when none.
    virtual int GetPendingNotification() const = 0;
    // The profile dropped its unlock notices: no notification is pending any more.
    virtual void ClearPendingNotification() {}
    // The profile's progress points changed: the rank bar takes its rank from them again.
    virtual void RefreshRankBar() {}
    // The theme (1 or 2) the progress has just opened; the end of an event shows the theme menu.
    virtual void SetNewlyUnlockedTheme(int) {}
    // A stage starts: the clip-playback overlay shows its hint.
    virtual void ShowClipPlaybackHint() {}
    // The player hid the replay's control hints on the clip-playback overlay.
    virtual int AreClipButtonsHidden() const { return 0; }
    // The clip-playback overlay's bar is open (the replay is paused under it).
    virtual int IsClipPlaybackBarOpen() const { return 0; }
    // The front end's own assets, on the loader thread.
    virtual void LoadAssets() {}
    // Reloads the localized controller map after a language change.
    virtual void LoadControllerMap() {}
    // The frame of the menu's background video and its texture rectangle (u0, v0, u1, v1), or null
    // while no menu shows one.
    virtual class CTextureHandle* GetBackgroundVideoFrame(float* pUVRect)
    {
        (void)pUVRect;
        return nullptr;
    }
    // One of the five values the tip line shows with its texts (0 .. 4); 0 while no menu keeps them.
    virtual int GetTipValue(int nSlot) const
    {
        (void)nSlot;
        return 0;
    }
    // The font list index of the game manager's text printer.
    virtual int GetTextPrinterFont() const { return 0; }
    // The font list index the in-game HUD draws its texts with; -1 while the menus have none.
    virtual int GetHUDFont() const { return -1; }
    // A menu overlay covers the game (the scene is blurred behind it).
    virtual int IsOverlayActive() const { return 0; }

    // What the round flow asks of the front end (GameRoundServices forwards here). Until the menus
    // answer, the game reads as unpaused and nothing is shown or played.
    // The pause overlay holds the game.
    virtual int IsPaused() const { return 0; }
    // Ends the stage after a watched full-level clip.
    virtual void RequestStageEnd() {}
    // The menu music's volume and pitch targets and the rates they are reached at.
    virtual void SetMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate)
    {
        (void)fVolume, (void)fVolumeRate, (void)fPitch, (void)fPitchRate;
    }
    // A modal information box with the title and text.
    virtual void ShowMessage(const char* pszTitle, const char* pszText) { (void)pszTitle, (void)pszText; }
};
