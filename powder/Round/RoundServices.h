#pragma once

#include "platform/d3dx9/D3DXVector.h"

// Virtual keys a clip author presses: letters by their capital, and Ctrl.
inline constexpr int kKeyControl = 0x11;

// The in-game clips a round start shows: the number of rounds left, the final round, a retry, and
// the digit clips that write a number beside the first.
enum ERoundClip
{
    ROUND_CLIP_ROUNDS_LEFT,
    ROUND_CLIP_FINAL_ROUND,
    ROUND_CLIP_TRY_AGAIN,
    ROUND_CLIP_COMBO_DIGIT,
    ROUND_CLIP_STUNT_DIGIT
};

// One announcement sprite: a transient sprite of kind 1 at depth 60 that plays the clip (a digit clip
// shows nDigit) for 3 s with a fade of 0.0001 s.
struct TRoundClipSprite
{
    ERoundClip eClip = ROUND_CLIP_ROUNDS_LEFT;
    int nDigit = 0;
    D3DXVECTOR2 vPos = D3DXVECTOR2(0.0f, 0.0f);
    float fSize = 0.3f;
};

// What a round's start and update ask of the game around play: the game manager's announcement clips,
// announcer and hint flag, the level music, the tutorial hints, the player's profile, the keyboard
// of clip authoring, and saving the round a recording session changed. The game manager installs
// them; while none are installed (tests, tools, headless runs) nothing is shown or played, no key is
// down, every offer counts as unseen and nothing is saved.
class IRoundServices
{
public:
    virtual ~IRoundServices() = default;

    virtual void ShowRoundClip(const TRoundClipSprite& sprite) = 0;
    // The game manager has its announcer.
    virtual bool HasAnnouncer() = 0;
    virtual void SetLevelMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) = 0;
    // The game manager's hint flag.
    virtual void SetHintFlag(int bOn) = 0;
    // The game manager's switch target.
    virtual void SetSwitchTarget(int nTarget) = 0;
    // The profile recomputes its progress values.
    virtual void RecalculateProgress(int nWhat) = 0;
    virtual void ShowTutorialHint(int nKind) = 0;
    // The player has seen the offer (the show-me-how offer is 11).
    virtual bool HasSeenOffer(int nOffer) = 0;
    // A virtual key is held in this frame, and was held in the previous one.
    virtual bool IsKeyDown(int nKey) = 0;
    virtual bool WasKeyDown(int nKey) = 0;
    // Saves the scene's current round into its file (a clip author's talk bubbles went into it).
    virtual void SaveCurrentRound() = 0;
};

// Installs the services (null removes them); returns the previous ones. Not owned.
IRoundServices* SetRoundServices(IRoundServices* pServices);
IRoundServices* GetRoundServices();

// The key went down in this frame (held now and not in the previous one); no key without services.
bool RoundKeyWentDown(int nKey);
bool RoundKeyHeld(int nKey);
