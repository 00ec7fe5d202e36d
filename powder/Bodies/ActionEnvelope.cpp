#include "powder/Bodies/ActionEnvelope.h"

#include "coreengine/math/FastTrig.h"
#include "powder/Bodies/ActionModes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
// Below this a fall time counts as none: the velocity is handed over at once.
constexpr float kNoFall = 1e-6f;

constexpr float kChargeRise = 0.35f;
constexpr float kAirStrikeChargeRise = 0.65f;
constexpr float kAirActionRise = 0.02f;
constexpr float kAirStrikeRise = 0.06f;
constexpr float kBallisticRise = 0.032f;
// Talking without a bubble sways for a second; a bubble keeps the sway going half a second for each
// voice line it still has to say, and half a second for the one it says now.
constexpr float kTalkRise = 1.0f;
constexpr float kTalkRisePerLine = 0.5f;
constexpr float kLaunchFall = 0.05f;
constexpr float kAirStrikeFall = 0.025f;
constexpr float kRelaunchFall = 0.02f;

// The talking sway: two waves whose frequencies are 1 : 1.7 apart never line up.
constexpr float kSwayRate = 2.0f * kTwoPi * 2.0f;
constexpr float kSwayDetune = 1.7f;
constexpr float kSwayStrength = 1.2f;

// The charging pose with the air strike: a long soft squeeze, then a hard pulse.
constexpr float kAirStrikeSqueezeEnd = 0.6f;
constexpr float kAirStrikeSqueezeK = 0.4f;
constexpr float kAirStrikeSqueezeScale = 1.6666666f;
constexpr float kAirStrikePulseK = 6.0f;
constexpr float kAirStrikePulseScale = 2.5f;
// The plain charging pose: a squeeze, a rest, then a pulse.
constexpr float kChargeSqueezeEnd = 0.5f;
constexpr float kChargeRestEnd = 0.8f;
constexpr float kChargeSqueezeK = 0.6f;
constexpr float kChargePulseK = 4.0f;
constexpr float kChargePulseScale = 5.0f;
// The air strike's squeeze only starts once 70 % of its rise has passed.
constexpr float kAirStrikeSqueezeStart = 0.7f;
constexpr float kAirStrikeSqueezeGain = 3.5f;

// A triangle from 1 down to 0 and back to 1 over p = 0 .. 1.
float Vee(float p)
{
    return std::fabs(p - 0.5f) * 2.0f;
}

TActionEnvelope ShapeAirStrikeCharge(float v)
{
    if (v < kAirStrikeSqueezeEnd)
        return {0.0f, v * kAirStrikeSqueezeScale, kAirStrikeSqueezeK};
    return {0.0f, Vee((v - kAirStrikeSqueezeEnd) * kAirStrikePulseScale), kAirStrikePulseK};
}

TActionEnvelope ShapePlainCharge(float v)
{
    if (v < kChargeSqueezeEnd)
        return {0.0f, v * 2.0f, kChargeSqueezeK};
    if (v > kChargeRestEnd)
        return {0.0f, Vee((v - kChargeRestEnd) * kChargePulseScale), kChargePulseK};
    return {0.0f, 0.0f, 1.0f};
}

float TalkingSway(const TActionClock& clock)
{
    const float a = clock.fTime * kSwayRate;
    return (FastSin(clock.fSceneTime + a) - FastSin(kSwayDetune * a + clock.fRealTime)) * 0.5f;
}

TActionEnvelope Rising(int nActionMode, float fRise, bool bAirStrikeTalent, const TActionClock& clock)
{
    // A step that did not advance the clock has nothing to divide by; the pose stands at its end.
    const float v = fRise > 0.0f ? std::min(1.0f, clock.fTime / fRise) : 1.0f;
    if (nActionMode == ACTION_MODE_TALKING)
        return {0.0f, TalkingSway(clock), kSwayStrength};
    if (nActionMode == ACTION_MODE_CHARGING)
        return bAirStrikeTalent ? ShapeAirStrikeCharge(v) : ShapePlainCharge(v);
    return {0.0f, v, 1.0f};
}
} // namespace

float GetTalkRise(int nTalkLinesLeft)
{
    return nTalkLinesLeft < 0 ? kTalkRise : static_cast<float>(nTalkLinesLeft + 1) * kTalkRisePerLine;
}

TActionTiming GetActionTiming(int nActionMode, bool bAirStrikeTalent, int nTalkLinesLeft)
{
    switch (nActionMode)
    {
    case ACTION_MODE_CHARGING:
        return {bAirStrikeTalent ? kAirStrikeChargeRise : kChargeRise, 0.0f};
    case ACTION_MODE_LAUNCHED:
        return {0.0f, kLaunchFall};
    case ACTION_MODE_AIR_ACTION:
        return {kAirActionRise, kLaunchFall};
    case ACTION_MODE_AIR_STRIKE:
        return {kAirStrikeRise, kAirStrikeFall};
    case ACTION_MODE_BALLISTIC:
        return {kBallisticRise, kLaunchFall};
    case ACTION_MODE_RELAUNCH:
        return {0.0f, kRelaunchFall};
    case ACTION_MODE_TALKING:
        return {GetTalkRise(nTalkLinesLeft), 0.0f};
    default:
        return {};
    }
}

TActionEnvelope EvaluateActionEnvelope(int nActionMode, const TActionTiming& timing, bool bAirStrikeTalent,
                                       const TActionClock& clock)
{
    const float t = clock.fTime;
    TActionEnvelope envelope;
    if (t >= timing.fRise + timing.fFall)
    {
        envelope = {1.0f, 0.0f, 1.0f};
    }
    else if (timing.fRise < t && timing.fFall > kNoFall)
    {
        const float v = std::max(0.0f, 1.0f - (t - timing.fRise) / timing.fFall);
        envelope = {1.0f - v, v, 1.0f};
    }
    else
    {
        envelope = Rising(nActionMode, timing.fRise, bAirStrikeTalent, clock);
    }
    // The charging pose squeezes hardest where the shape above is lowest.
    if (nActionMode == ACTION_MODE_CHARGING)
        envelope.fV = std::clamp(1.0f - 4.0f * envelope.fV, 0.0f, 1.0f);
    else if (nActionMode == ACTION_MODE_AIR_STRIKE)
        envelope.fV = std::clamp((envelope.fV - kAirStrikeSqueezeStart) * kAirStrikeSqueezeGain, 0.0f, 1.0f);
    return envelope;
}
