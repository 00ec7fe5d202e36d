#pragma once

// The beat of a button under the mouse pointer: its value climbs to a peak and falls back to rest, again
// and again, while the pointer stays; off the button it falls back to rest and stays there. The button
// grows with the value.

#include <algorithm>

struct TButtonPulse
{
    // Climbs at 1.0 a second to 1.4, falls at 1.25 a second to 0.
    static constexpr float kPeak = 1.4f;
    static constexpr float kGrowRate = 1.0f;
    static constexpr float kRest = 0.0f;
    static constexpr float kShrinkRate = -1.25f;
    // The button's size at the peak is this much over its own.
    static constexpr float kScaleGain = 0.1f;

    float fValue = kRest;
    bool bFalling = false;

    void Step(bool bHovered, float fSeconds)
    {
        if (!bHovered || bFalling)
        {
            fValue = std::max(kRest, fValue + kShrinkRate * fSeconds);
            bFalling = bHovered && fValue > kRest;
            return;
        }
        fValue = std::min(kPeak, fValue + kGrowRate * fSeconds);
        bFalling = fValue >= kPeak;
    }
    void Reset() { *this = TButtonPulse{}; }
    float ScaleFactor() const { return 1.0f + kScaleGain * fValue; }
};
