#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cfloat>

class CPowderGroup;
class CTempSprite;
class CTextObject;
class CVideoWrapper;

// Seconds the selection timer (game timer 45) waits before a controller without a group picks one.
inline constexpr float kControllerSelectionDelay = 0.5f;

// Turns one player's input into play: keeps the aim cursor around the controlled body, picks which
// body is controlled, charges and launches it, and draws the aim. While a clip records it writes the
// player's decisions; while a clip plays back it takes them from the clip. The scene owns one per
// player.
class CPlayerController
{
public:
    // The field values below; restarts the selection timer (game timer 45) with 0.5 s.
    CPlayerController(int nPlayer, int nColorFilter);
    ~CPlayerController();
    CPlayerController(const CPlayerController&) = delete;
    CPlayerController& operator=(const CPlayerController&) = delete;

    // Deletes the cursor quad and forgets the cursor sprite (scene shut-down).
    void Release();
    void Update();
    void SetActive(int bOn);
    // The controlled group becomes pGroup (null: none, and the selection timer restarts); a switch
    // between two groups counts as a move. Every group's Helpful Nudge watch starts afresh.
    void SelectGroup(CPowderGroup* pGroup, int bQuiet);
    void SelectNextGroup();
    // A group leaves the scene: the controller lets go of it when it is the controlled one.
    void OnGroupRemoved(CPowderGroup* pGroup);
    void ResetRoundMoves() { m_nRoundMoves = 0; }
    // Level restart: both move counters 0, no idle voice scheduled.
    void ResetMoves();
    // Notes the scene's real time as the last input time.
    void StampInputTime();
    void ResetAim();
    int IsContinuePressed() const;
    // The flip control (kind 2 pressed this frame, 1 released, else held); 0 while the game menu
    // blocks input or the player has not unlocked the flip.
    int IsFlipInput(int nKind) const;
    void Render();
    void RenderGlow();

    // Launch operations.
    void BeginCharge();
    void CancelCharge();
    void QuickLaunch();
    void Launch();

    int m_nPlayer = 0;
    int m_bActive = 1;
    int m_bInputSeen = 1;
    // ColorID a controllable group must have; -1 any.
    int m_nColorFilter = -1;
    CPowderGroup* m_pGroup = nullptr;
    CPowderGroup* m_pLastReleased = nullptr;
    float m_fLastInputTime = 0.0f;
    // ColorID of the controlled group's last powder ball that is not a bomb; 100 none.
    int m_nLastColorID = 100;
    CVideoWrapper* m_pCursorSprite = nullptr;
    CTextObject* m_pCursorText = nullptr;
    D3DXVECTOR2 m_vBillboardDir{1.0f, 0.0f};
    CTempSprite* m_pBillboard = nullptr;
    float m_fNextIdleVoice = FLT_MAX;
    float m_fLastIdleVoice = FLT_MAX;
    // Launches and switches since the level started, and in the current round.
    int m_nMoves = 0;
    int m_nRoundMoves = 0;
    // Scene time the current charge began; -1 when not charging.
    float m_fChargeStart = -1.0f;
    int m_bLaunchQueued = 0;
    D3DXVECTOR2 m_vPrevLineEnd{50.0f, 50.0f};
    D3DXVECTOR2 m_vLineEnd{50.0f, 50.0f};
    float m_fLineBlend = 0.2f;
    float m_fSelectTime = 0.0f;
    D3DXVECTOR2 m_vCursorOffset{100.0f, 0.0f};
    float m_fCursorClock = 0.0f;
    D3DXVECTOR2 m_vAnchor{50.0f, 50.0f};
    D3DXVECTOR2 m_vCursor{50.0f, 50.0f};
    D3DXVECTOR2 m_vLaunchVelocity{1.0f, 0.0f};
    float m_fLaunchSpeed = 0.0f;
    D3DXVECTOR2 m_vAimDir{1.0f, 0.0f};
    int m_bShowAim = 0;

private:
    // An attached billboard popup ends: its life is cut to its fade and the controller forgets it.
    void EndBillboard();
};
