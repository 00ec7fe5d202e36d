#pragma once

// What the player sees and uses while a downloaded clip plays back from the DrobbleTV screen: a top
// panel naming the clip's player and event (it slides in as the level intro ends and out five seconds
// later), and a bottom bar of four buttons (resume, hide or show the replay's control hints, fast
// forward, quit) that pauses the replay while it is open. The overlay also keeps the online presence
// and the music in step with the bar and ends the playback when the player quits, the clip has played
// to its end or the replay drifted from its recording (the scene then keeps that it failed).
//
// The panel shows the player's country flag beside the name, from the watched row's country code.
//
// The menu manager owns the one overlay, lends it the two DrobbleTV strips (panel and bar), updates it
// in the playing state and draws it first in its frame, both only while a shared clip plays back.
// Main thread only.

#include "coreengine/Templates/String.h"
#include "powder/GUI/ButtonPulse.h"

class CGUILayer;

class CClipPlaybackOverlay
{
public:
    enum EButton
    {
        BUTTON_RESUME,
        BUTTON_HINTS,
        BUTTON_FAST_FORWARD,
        BUTTON_QUIT,
        BUTTON_COUNT
    };

    // The strips are the menu manager's (either may be null: then that part is not drawn). The button
    // layers and the flag layer are made here, each button showing the control icon of its input.
    CClipPlaybackOverlay(CGUILayer* pPanel, CGUILayer* pBar);
    // Gives the button and flag layers back to the pool; the strips stay with the menu manager.
    ~CClipPlaybackOverlay();
    CClipPlaybackOverlay(const CClipPlaybackOverlay&) = delete;
    CClipPlaybackOverlay& operator=(const CClipPlaybackOverlay&) = delete;

    // A playback starts: the bar closed and faded out, the panel waiting for the intro's end, the event's
    // name read for the panel.
    void BeginPlayback();
    // One step of the game while the clip plays.
    void Update();
    void Render();
    // Opens the bar (the scene is paused by the caller's hold) or closes it.
    void ShowBar();
    void HideBar();
    // The replay's control-hint sprites are hidden by the player's toggle.
    int AreButtonsHidden() const { return m_bButtonsShown ? 0 : 1; }
    // A stage starts: the hints show again.
    void ShowButtons() { m_bButtonsShown = 1; }
    int IsBarOpen() const { return m_bMenuOpen; }
    // The button's label as the bar shows it now.
    const char* ButtonLabel(int nButton) const;

    // Fields; tests and the menu manager read them.
    float m_fLastInputTime = 0.0f;
    float m_fShowTime = -1000.0f;
    float m_fBarFadeIn = 0.0f;
    float m_fBarFadeOut = 0.0f;
    float m_fPanelAlpha = 0.0f;
    // Seconds the panel has been fully in.
    float m_fPanelTime = 0.0f;
    int m_bPresenceIdle = 0;
    int m_bMenuOpen = 0;
    int m_bQuitRequested = 0;
    int m_bButtonsShown = 1;
    // The panel was started for this playback by the intro's end.
    int m_bPanelShown = 0;
    // The panel was shown at least once since the playback began.
    int m_bPanelStarted = 0;
    // The panel is sliding out (its fade runs backwards).
    int m_bPanelLeaving = 0;
    // The overlay is one of the scene's pause holders.
    int m_bHoldingScene = 0;
    // The button under the pointer in mouse mode; -1 none.
    int m_nSelection = -1;
    // The input mode the button icons show (-1 before the first frame).
    int m_nIconMode = -1;
    CGUILayer* m_pPanel = nullptr;
    CGUILayer* m_pBar = nullptr;
    CGUILayer* m_apButtons[BUTTON_COUNT] = {};
    // In mouse mode the button under the pointer beats; the others rest.
    TButtonPulse m_aPulses[BUTTON_COUNT];
    // The watched player's country flag beside the name (clear until a playback shows it).
    CGUILayer* m_pFlag = nullptr;
    String m_EventName;

private:
    void UpdatePanel(float fNow, float fStep);
    void UpdateOpenBar(float fNow);
    // The pointer's part of the open bar; true when it closes the bar.
    bool UpdatePointer(float fNow);
    void UpdatePresence(float fNow);
    void StepPulses(bool bMouse);
    void UpdateClosedBar(float fNow);
    void EndPlayback();
    void ToggleButtons(float fNow);
    void SlidePanelIn();
    void HoldScene(int bHold);
    int ButtonUnderPointer() const;
    void ShowWatchedFlag();
    void DrawPanel();
    void DrawFlag(float fNameWidth);
    void DrawBar();
    // The button's icon at its place on the bar, at its size of the moment.
    void PlaceButton(int nButton);
};
