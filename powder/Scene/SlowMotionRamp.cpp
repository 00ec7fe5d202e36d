#include "powder/Scene/SlowMotionRamp.h"

namespace
{
// The ramps leave and join the hold with a slope of a tenth of the distance between the speeds.
constexpr float kRampTangent = 0.1f;

float FrameFraction(unsigned nFrame, unsigned nLength)
{
    return static_cast<float>(nFrame) / static_cast<float>(nLength);
}

float RampValue(const TSlowMotionRamp& ramp, unsigned f)
{
    const float S = ramp.fScale;
    const unsigned g = ramp.nRampIn;
    const unsigned h = ramp.nHold;
    const unsigned o = ramp.nRampOut;
    if (f < g)
        return HermiteBlend(1.0f, 0.0f, S, kRampTangent * (1.0f - S), FrameFraction(f, g));
    if (f - g < h)
    {
        const float fTangent = kRampTangent * (S - 1.0f);
        return HermiteBlend(S, fTangent, S, fTangent, FrameFraction(f - g, h));
    }
    if (f - g - h < o)
        return HermiteBlend(S, kRampTangent * (1.0f - S), 1.0f, 0.0f, FrameFraction(f - g - h, o));
    return 1.0f;
}
} // namespace

float HermiteBlend(float a, float ta, float b, float tb, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * a + (s3 - 2.0f * s2 + s) * ta + (-2.0f * s3 + 3.0f * s2) * b +
           (s3 - s2) * tb;
}

float EvaluateSlowMotionRamp(const TSlowMotionRamp& ramp, unsigned nFrame)
{
    const float y = RampValue(ramp, nFrame);
    return y > ramp.fScale ? y : ramp.fScale;
}

bool IsSlowMotionRampOver(const TSlowMotionRamp& ramp, unsigned nFrame)
{
    // Wide sums: hold counts such as 123456789 must not wrap past the frame counter.
    const unsigned long long nEnd =
        static_cast<unsigned long long>(ramp.nRampIn) + ramp.nHold + ramp.nRampOut;
    return nFrame > nEnd;
}
