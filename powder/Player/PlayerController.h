#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cfloat>
#include <cstdint>

class CGameScene;
class CPowderGroup;
class CTempSprite;
class CTextObject;
class CVideoWrapper;
enum ECursorSprite : int;

// Seconds the selection timer (game timer 45) waits before a controller without a group picks one.
inline constexpr float kControllerSelectionDelay = 0.5f;
// The wait before the next try when a choice found nothing.
inline constexpr float kControllerRetryDelay = 0.1f;
// Seconds of scene time between two group choices.
inline constexpr float kControllerChoiceGap = 0.2f;
// Scene seconds of a full charge, with and without the air-strike talent.
inline constexpr float kChargeTimeWithAirStrike = 0.6f;
inline constexpr float kChargeTime = 0.3f;
// Launch speeds, level units per second.
inline constexpr float kChargeSpeed = 40.0f;
inline constexpr float kFullChargeSpeed = 2000.0f;
inline constexpr float kRelaunchSpeed = 1200.0f;
inline constexpr float kBallisticSpeed = 2800.0f;
inline constexpr float kAirStrikeSpeed = 2000.0f;
// The cursor's distance from the anchor.
inline constexpr float kCursorReach = 100.0f;

// The speed of a quick launch with the air strike talent, aimed with that upward share of the aim
// (-1 down to 1 up) and held that share of the charge time.
float QuickLaunchSpeed(float fAimY, float fHeldShare);
// Kinds of the input tests.
inline constexpr int kInputReleased = 1;
inline constexpr int kInputPressed = 2;
inline constexpr int kInputHeld = 0;
// A controller's colour filter that takes any group.
inline constexpr int kAnyColor = -1;
// m_nLastColorID when no group was controlled.
inline constexpr int kNoLastColor = 100;

// Turns one player's input into play: keeps the aim cursor around the controlled body, picks which
// body is controlled, charges and launches it, switches to another, and draws the aim. While a clip
// records it writes the player's decisions (aims, charges, launches, switches); while a clip plays back
// it takes them from the clip instead of the input and shows which control was used. The scene owns
// one per player and updates them once per game update, after the physics.
//
// Input comes from the game manager's tables (player 0 alone reads the mouse and the keyboard; every
// player reads the pad); without a game manager nothing is pressed. The cursor's videos, its quad, the
// glow, the billboard popup and the front end's locks come through the controller's seams
// (ControllerPresentation.h, ControllerBillboard.h, ControllerFrontEnd.h); the aim dashes go into the
// scene's line batch (StuntLines.h) and the playback hints into the scene's sprites (StuntSprites.h).
class CPlayerController
{
public:
    // The field values below; restarts the selection timer with 0.5 s, takes the idle cursor sprite
    // looping and makes the cursor quad that shows it.
    CPlayerController(int nPlayer, int nColorFilter);
    ~CPlayerController();
    CPlayerController(const CPlayerController&) = delete;
    CPlayerController& operator=(const CPlayerController&) = delete;

    // Deletes the cursor quad and forgets the cursor sprite (scene shut-down).
    void Release();
    // The per-update step: talents, idle voices, billboard, group bookkeeping and choice, aim, launch
    // and switch (from the input, or from the clip during playback), cursor sprite, aim end point.
    void Update();
    // The cursor's look: active (the mouse or a pushed stick) or dimmed (the stick rests).
    void SetActive(int bOn);

    // --- Group choice
    // The controlled group becomes pGroup (null: none, and the selection timer restarts); a switch
    // between two groups counts as a move. Every group's Helpful Nudge watch starts afresh.
    void SelectGroup(CPowderGroup* pGroup, int bQuiet);
    // The lowest round index among the groups that may be controlled (the last colour costs 100).
    void SelectNextGroup();
    // The group best lined up with the aim.
    void SelectGroupInAimDirection();
    // A group leaves the scene: the controller lets go of it when it is the controlled one.
    void OnGroupRemoved(CPowderGroup* pGroup);
    void ResetRoundMoves() { m_nRoundMoves = 0; }
    // Level restart: both move counters 0, no idle voice scheduled.
    void ResetMoves();
    // Notes the scene's real time as the last input time.
    void StampInputTime();

    // --- Launch operations (each first ends an attached billboard)
    void BeginCharge();
    void CancelCharge();
    void QuickLaunch();
    void Launch();

    // --- Input tests (kind: kInputPressed this update, kInputReleased, anything else held)
    // Mouse button 0 or pad A; 0 while the front end blocks input or a popup is open. A press while
    // the stick rests is not taken (unless the group may re-launch) and counts as a failed launch.
    int IsLaunchInput(int nKind);
    // Space or either pad trigger; 0 while input is blocked or the flip talent is missing.
    int IsFlipInput(int nKind) const;
    // Y or pad Y; 0 while input is blocked.
    int IsYInput(int nKind) const;
    // What skips talk bubbles and popups: mouse buttons, A or B, Enter, Escape, Space or R.
    int IsContinuePressed() const;
    int IsKeyboardContinuePressed() const;

    // --- Drawing: the dashes of the aim, then the cursor quad (main pass) or the glow trail.
    // The dashed aim line (main pass), the cursor (the frame's composition) and the glow trail with the
    // dashes (glow pass).
    void RenderAim();
    void Render();
    void RenderGlow();

    // Seconds of scene time a full charge takes (set every update from the profile's talents).
    float GetChargeTime() const { return m_fChargeTime; }

    int m_nPlayer = 0;
    int m_bActive = 1;
    int m_bInputSeen = 1;
    // ColorID a controllable group must have; kAnyColor any.
    int m_nColorFilter = kAnyColor;
    CPowderGroup* m_pGroup = nullptr;
    CPowderGroup* m_pLastReleased = nullptr;
    float m_fLastInputTime = 0.0f;
    // ColorID of the controlled group's last powder ball that is not a bomb; kNoLastColor none.
    int m_nLastColorID = kNoLastColor;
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
    // Always of length 100; y grows upwards on screen.
    D3DXVECTOR2 m_vCursorOffset{100.0f, 0.0f};
    // -2 while the cursor sprite plays freely (not scrubbed by a charge).
    float m_fCursorClock = 0.0f;
    D3DXVECTOR2 m_vAnchor{50.0f, 50.0f};
    D3DXVECTOR2 m_vCursor{50.0f, 50.0f};
    D3DXVECTOR2 m_vLaunchVelocity{1.0f, 0.0f};
    float m_fLaunchSpeed = 0.0f;
    D3DXVECTOR2 m_vAimDir{1.0f, 0.0f};
    int m_bShowAim = 0;
    // 1 while a second shot is available to the player (the training enforcers watch it), and set
    // once the second-shot tip has been shown.
    int m_nSecondShotState = 0;
    int m_bSecondShotTip = 0;

private:
    // Steps of Update.
    void UpdateIdleVoice(const CGameScene& scene);
    void KeepGroupInHand();
    void UpdateAim();
    void PlayRecordedLaunch(CGameScene& scene);
    void TakeLaunchInput(CGameScene& scene);
    void TakeChargeInput(CGameScene& scene);
    void UpdateSwitch();
    void UpdateCursorSprite();
    void UpdateLineEnd(const CGameScene& scene);
    void UpdateShowAim(const CGameScene& scene);
    void PlaceBillboard();
    // An attached billboard popup ends: its life is cut to its fade and the controller forgets it.
    void EndBillboard();

    // Pieces of the aim and the launches.
    // False (and the clip marked out of step) for an aim that is no direction.
    bool SetAimFromClip(const D3DXVECTOR2& vAim, int bSwitch);
    void LaunchWithTalent(float fSpeed);
    void RecordLaunch(std::uint32_t dwType, std::uint32_t dwKey);
    void RescheduleIdleVoice();
    void CountMove();
    void ShowControlHint(int nIcon);
    // The 0.2 s gate of both group choices and the resets they share; false while the gate is shut.
    bool OpenChoiceGate();

    // Pieces of the cursor sprite.
    void ShowCursorSprite(ECursorSprite eRole, std::uint32_t nPlayMode);
    void ScrubCursorSprite(ECursorSprite eRole, float fFraction);
    // nLeadIn: the role that plays to its end first, or -1.
    void PlayCursorSpriteFreely(ECursorSprite eRole, int nLeadIn);
    CVideoWrapper* CursorSprite(ECursorSprite eRole) const;

    // Pieces of the drawing.
    void DrawDashes();
    float DashClock() const;

    float m_fChargeTime = kChargeTime;
    // The role of the cursor sprite shown now (ECursorSprite); -1 before the first.
    int m_nCursorRole = -1;
};
