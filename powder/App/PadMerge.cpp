/*
 * Folds the pads into one merged record for the current step. While m_bPadSearch is set every pad
 * takes part, and the lowest-numbered one being touched becomes the active pad; otherwise only the
 * active pad is read. Stick positions are added as ints and clamped at the end, buttons and flags
 * are ORed, and triggers take the largest value.
 */
#include "powder/App/GameManager.h"

#include <cstdlib>

namespace
{

constexpr int kLeftDeadZone = XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE;
constexpr int kRightDeadZone = XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE;

bool Outside(int value, int deadZone)
{
    return std::abs(value) > deadZone;
}

// Two sticks at 20000 add up to 40000, which a SHORT cannot hold; the result is 32767, and -40000
// gives -32768.
SHORT ClampToStick(int sum)
{
    if (sum > 32767)
        return 32767;
    if (sum < -32767)
        return -32768;
    return static_cast<SHORT>(sum);
}

// Pressed: a button down, or a trigger whose pressed and down states differ (it went down this poll).
bool CountsAsPressed(const PadRecord& pad)
{
    return pad.Gamepad.wButtons != 0 || pad.bLeftTriggerPressed != pad.bLeftTriggerDown ||
           pad.bRightTriggerPressed != pad.bRightTriggerDown;
}

} // namespace

void CGameManager::MergePadStates()
{
    m_MergedPad = PadRecord{};
    int leftX = 0;
    int leftY = 0;
    int rightX = 0;
    int rightY = 0;
    int firstTouched = -1;
    for (int c = 0; c < kPadCount; ++c)
    {
        const PadRecord& pad = m_aPads[c];
        if (!(m_bPadSearch || c == m_nActivePad))
            continue;
        // A pad that has just gone is no longer connected, but its loss is news for this step.
        m_MergedPad.bJustLost |= pad.bJustLost;
        m_MergedPad.bJustConnected |= pad.bJustConnected;
        if (!pad.bConnected)
            continue;
        const XINPUT_GAMEPAD& state = pad.Gamepad;
        // One axis beyond the dead zone lets both axes in, so a small value on the other axis
        // still counts and the stick's direction is kept.
        const bool leftOut = Outside(state.sThumbLX, kLeftDeadZone) || Outside(state.sThumbLY, kLeftDeadZone);
        const bool rightOut =
            Outside(state.sThumbRX, kRightDeadZone) || Outside(state.sThumbRY, kRightDeadZone);
        if (leftOut)
        {
            leftX += state.sThumbLX;
            leftY += state.sThumbLY;
        }
        if (rightOut)
        {
            rightX += state.sThumbRX;
            rightY += state.sThumbRY;
        }
        // These are already 0 inside their dead zones, so they need no test here.
        m_MergedPad.fRightX += pad.fRightX;
        m_MergedPad.fRightY += pad.fRightY;
        m_MergedPad.fLeftX += pad.fLeftX;
        m_MergedPad.fLeftY += pad.fLeftY;
        m_MergedPad.Gamepad.wButtons |= state.wButtons;
        m_MergedPad.wPressed |= pad.wPressed;
        m_MergedPad.wPreviousButtons |= pad.wPreviousButtons;
        m_MergedPad.bLeftTriggerPressed |= pad.bLeftTriggerPressed;
        m_MergedPad.bRightTriggerPressed |= pad.bRightTriggerPressed;
        m_MergedPad.bLeftTriggerDown |= pad.bLeftTriggerDown;
        m_MergedPad.bRightTriggerDown |= pad.bRightTriggerDown;
        // The larger value rather than the sum, which could wrap in a byte.
        if (state.bLeftTrigger > m_MergedPad.Gamepad.bLeftTrigger)
            m_MergedPad.Gamepad.bLeftTrigger = state.bLeftTrigger;
        if (state.bRightTrigger > m_MergedPad.Gamepad.bRightTrigger)
            m_MergedPad.Gamepad.bRightTrigger = state.bRightTrigger;
        m_MergedPad.bConnected |= pad.bConnected;
        if (firstTouched < 0 && (CountsAsPressed(pad) || leftOut || rightOut))
            firstTouched = c;
    }
    m_MergedPad.Gamepad.sThumbLX = ClampToStick(leftX);
    m_MergedPad.Gamepad.sThumbLY = ClampToStick(leftY);
    m_MergedPad.Gamepad.sThumbRX = ClampToStick(rightX);
    m_MergedPad.Gamepad.sThumbRY = ClampToStick(rightY);
    // With no pad touched, the earlier choice stands. The search flag itself is left as it is.
    if (m_bPadSearch && firstTouched >= 0)
        m_nActivePad = firstTouched;
}
