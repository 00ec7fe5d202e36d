/*
 * Builds the list of sharp circles for one frame from the gathered inputs, keeping no state. The
 * focus circle is added first and later widened by its index, so it must stay at index 0; the
 * object, tutorial and training circles follow when their conditions hold.
 */
#include "powder/App/FocusCircles.h"

namespace
{
// Radii are given in pixels of the 1468-pixel diagonal of the reference screen.
constexpr float kCircleScale = 0.0006809184f;
constexpr float kFocusRadius = 700.0f;
constexpr float kFocusShrink = 200.0f;
constexpr float kAttachedWidening = 200.0f;
constexpr float kAttachedRadius = 150.0f;
constexpr float kTutorialRadius = 400.0f;
// Already a normalised radius, so it is not multiplied by kCircleScale.
constexpr float kTrainingRadius = 0.25f;
constexpr int kMaxCirclesBeforeTraining = 3;

void Add(TAlphaCircles& circles, const D3DXVECTOR2& vCentre, float fRadius)
{
    circles.circles[circles.nCount++] = D3DXVECTOR4(vCentre.x, vCentre.y, fRadius, 1.0f);
}
} // namespace

TAlphaCircles BuildFocusCircles(const TFocusCircleInputs& in)
{
    TAlphaCircles circles{};
    if (in.fFocus == 0.0f)
        return circles;
    const float k = kCircleScale;
    // At focus 1 and factor 1 the radius is 500 pixels, about 0.34; an attached object widens it
    // to 700, about 0.48.
    Add(circles, in.vCentre, (kFocusRadius - kFocusShrink * in.fFocus) * in.fFactor * k);
    if (in.bAttached)
    {
        circles.circles[0].z += kAttachedWidening * in.fFocus * k;
        Add(circles, in.vAttached, kAttachedRadius * in.fFocus * k);
        if (in.bTutorialRunning)
            Add(circles, D3DXVECTOR2(0.0f, 1.0f), kTutorialRadius * in.fFocus * k);
    }
    // The training circle gives way when the focus, object and tutorial circles are all present,
    // so the list never exceeds three.
    if (in.bTrainingCircle && circles.nCount < kMaxCirclesBeforeTraining)
        Add(circles, in.vTrainingCentre, kTrainingRadius);
    return circles;
}
