#pragma once

// The pause menu (state 15) over a running event: resume, restart, DrobbleTV, the Show Off Area, the
// options, leaving the event and - after repeated failure - skipping it for a shame card. The screens
// it opens come back to it through the menu manager's history.

#include "coreengine/Templates/String.h"
#include "powder/GUI/BaseMenu.h"

class CGUILayer;

class CPauseMenu final : public CBaseMenu
{
public:
    enum ELine
    {
        LINE_RESUME,
        LINE_RESTART,
        LINE_DROBBLE_TV,
        LINE_SHOW_OFF,
        LINE_OPTIONS,
        LINE_EXIT,
        LINE_SKIP,
    };
    // Seconds after the repeated failures began before the skip may be taken.
    static constexpr float kSkipWait = 120.0f;

    void Open() override;
    int Update() override;
    void Render(float fAlpha) override;

    int IsSkipOffered() const { return m_bSkipOffered; }
    int IsSkipConfirmPending() const { return m_bSkipConfirmPending; }
    int IsSkipConfirmed() const { return m_bSkipConfirmed; }
    CGUILayer* GetShameCard() const { return m_pShameCardLayer; }
    CGUILayer* GetCharacter() const { return m_pCharacter; }
    // "Ready in m:ss" while the skip waits, else empty.
    String SkipCountdownText() const;

private:
    void BuildCharacter(CGUILayer* pRoot);
    void AnimateCharacter();
    void TakeAnswer();
    void Act(int nLine);
    void CloseTo(int nState);
    void Resume();
    void OpenDrobbleTV();
    void AcceptSkip();
    void LeaveEvent(int bCompleted);
    void UpdatePresence();

    int m_bSkipOffered = 0;
    int m_bSkipConfirmPending = 0;
    int m_bSkipConfirmed = 0;
    CGUILayer* m_pShameCardLayer = nullptr;
    CGUILayer* m_pCharacter = nullptr;
    int m_bPresenceIdle = 0;
};

// The pause menu's music: the level loop slows and fades out, or plays on again.
void SetPauseMusic(int bPaused, int bMenuMusicToo);
