#pragma once

#include "platform/xinput/XInput.h"

#include <cstdint>

// One pad as the game reads it: the pad's state as polled, whether it answered, and what changed
// since the poll before.
struct PadRecord
{
    XINPUT_GAMEPAD Gamepad;
    std::uint8_t bConnected;
    std::uint8_t bJustConnected;
    std::uint8_t bJustLost;
    std::uint8_t bSpare;
    // Sticks / 32767 outside their dead zones, else 0.
    float fRightX;
    float fRightY;
    float fLeftX;
    float fLeftY;
    // Buttons down now and up at the previous poll.
    std::uint16_t wPressed;
    std::uint8_t bLeftTriggerPressed;
    std::uint8_t bRightTriggerPressed;
    std::uint16_t wPreviousButtons;
    std::uint8_t bLeftTriggerDown;
    std::uint8_t bRightTriggerDown;
};

inline constexpr int kPadCount = 4;
// A trigger counts as down beyond this value.
inline constexpr int kTriggerDownThreshold = 30;
