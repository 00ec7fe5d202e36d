#pragma once

// How long an action mode winds up (rise) and then hands the body its new velocity (fall), in
// seconds of scene step time.
struct TActionTiming
{
    float fRise = 0.0f;
    float fFall = 0.0f;
};

// The charging pose winds up longer for a player who has the air strike; talking sways as long as the
// bubble that speaks through the group still talks (kNoTalkBubble: no bubble).
inline constexpr int kNoTalkBubble = -1;
TActionTiming GetActionTiming(int nActionMode, bool bAirStrikeTalent, int nTalkLinesLeft = kNoTalkBubble);
// The talking sway's length for a bubble with that many voice lines left.
float GetTalkRise(int nTalkLinesLeft);

// The clocks one reaction step reads: seconds in the mode after this step, and the scene's two clocks
// the talking sway runs on.
struct TActionClock
{
    float fTime = 0.0f;
    float fSceneTime = 0.0f;
    float fRealTime = 0.0f;
};

// One reaction step's shaping: fFall is the share of each ball's velocity replaced by the action
// direction; fV (0 .. 1 outside the talking sway) and fK scale the forces that squeeze the body.
struct TActionEnvelope
{
    float fFall = 0.0f;
    float fV = 0.0f;
    float fK = 1.0f;
};

TActionEnvelope EvaluateActionEnvelope(int nActionMode, const TActionTiming& timing, bool bAirStrikeTalent,
                                       const TActionClock& clock);
