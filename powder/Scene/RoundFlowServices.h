#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CTempSprite;

// Front-end states the round flow reads and sets.
inline constexpr int kMenuStatePlaying = 14;
inline constexpr int kMenuStateScore = 16;
inline constexpr int kMenuStateTutorialScore = 17;

// The clips the round flow shows as transient sprites (kind 1, or kind 3 for the level-complete star
// video): the "watch this" and "you're up" titles of the how-to offer, in-game clip 15 of a passed
// round and the star video of the event end.
enum ERoundFlowClip
{
    ROUND_FLOW_CLIP_WATCH_THIS,
    ROUND_FLOW_CLIP_YOURE_UP,
    ROUND_FLOW_CLIP_ROUND_PASSED,
    ROUND_FLOW_CLIP_LEVEL_COMPLETE
};

// One clip sprite: the clip (the star video's segment for the level-complete clip), where, and the
// sprite's life, size, fade time and kind.
struct TRoundFlowSprite
{
    ERoundFlowClip eClip = ROUND_FLOW_CLIP_WATCH_THIS;
    int nSegment = 0;
    D3DXVECTOR3 vPos;
    float fLife = 0.0f;
    float fSize = 0.0f;
    float fFade = 0.0f;
    int nKind = 1;
};

// The stars an attempt earned, as the profile judges them when the event ends.
struct TStarEvaluation
{
    int nStars = 1;
    int bBetter = 0;
    int bNewBest = 0;
};

// What the round flow, the event end and the restart ask of the game around the level: the front
// end's menu states and pause, the stage end, the music, the clip sprites, the
// profile's star evaluation, the message box and the frame pacing. The game manager installs them;
// while none are installed (tests, tools, headless runs) the front end reads as playing and unpaused,
// nothing is shown or played, every attempt earns one star and nothing else happens.
class IRoundFlowServices
{
public:
    virtual ~IRoundFlowServices() = default;

    // The front end's state shown now and the one it is switching to (14 while an event is played).
    virtual int GetMenuState() = 0;
    virtual int GetPendingMenuState() = 0;
    // The front end's pause flag.
    virtual int IsMenuPaused() = 0;
    // Switches the front end (16: the score menu).
    virtual void SetMenuState(int nState) = 0;
    // Ends the stage after a watched full-level clip.
    virtual void RequestStageEnd() = 0;

    virtual void SetMenuMusicTarget(float fVolume, float fVolumeRate, float fPitch, float fPitchRate) = 0;
    // Starts a level track when none plays (-1: the next one).
    virtual void EnsureLevelMusic(int nTrack) = 0;

    // The sprite in the scene's list (which owns it); null when none could be made.
    virtual CTempSprite* ShowClipSprite(const TRoundFlowSprite& sprite) = 0;
    // The sprite fades out with the value (the level-complete sprite when the score menu opens).
    virtual void FadeSprite(CTempSprite* pSprite, float fFade) = 0;

    virtual TStarEvaluation EvaluateLevelStars() = 0;
    // A modal information box with the title and text.
    virtual void ShowMessage(const char* pszTitle, const char* pszText) = 0;
    virtual void ResetFramePacing() = 0;
};

// Installs the services (null removes them); returns the previous ones. Not owned.
IRoundFlowServices* SetRoundFlowServices(IRoundFlowServices* pServices);
IRoundFlowServices* GetRoundFlowServices();
