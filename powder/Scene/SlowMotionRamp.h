#pragma once

// The frame counts and target of a slow-motion ramp: ease from full speed to the target over the
// ramp-in frames, hold it, ease back over the ramp-out frames.
struct TSlowMotionRamp
{
    float fScale = 1.0f;
    unsigned nRampIn = 0;
    unsigned nHold = 0;
    unsigned nRampOut = 0;
};

// The cubic Hermite blend from a (tangent ta) at s = 0 to b (tangent tb) at s = 1.
float HermiteBlend(float a, float ta, float b, float tb, float s);

// The time scale of the ramp at frame f (frames since the ramp started), never below the target.
// Phases of zero frames are skipped without dividing by their length, and frames at or past the end
// of the ramp-out give full speed, so no count of frames forms a NaN.
float EvaluateSlowMotionRamp(const TSlowMotionRamp& ramp, unsigned nFrame);

// True once frame f lies beyond the ramp: the ramp ends and time runs at full speed again.
bool IsSlowMotionRampOver(const TSlowMotionRamp& ramp, unsigned nFrame);
