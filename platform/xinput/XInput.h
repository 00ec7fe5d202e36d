#pragma once

// Our stand-in for XInput over the display library's game controllers: up to four pads, each in the
// lowest free slot when it connects (so slots follow the order of connection), unplugging and
// plugging while the game runs. Sticks read positive to the right and up, triggers 0 to 255.
//
// Controller mappings: the SDL_GAMECONTROLLERCONFIG environment variable as the display library reads
// it, and "$XDG_CONFIG_HOME/RozarEzadeviz/gamecontrollerdb.txt" ("~/.config" when XDG_CONFIG_HOME is
// unset, empty or relative) when that file exists. Call from one thread (the game's main thread).

#include "platform/win32/WinErrors.h"
#include "platform/win32/WinTypes.h"

using SHORT = std::int16_t;

struct XINPUT_GAMEPAD
{
    WORD wButtons;
    BYTE bLeftTrigger;
    BYTE bRightTrigger;
    SHORT sThumbLX;
    SHORT sThumbLY;
    SHORT sThumbRX;
    SHORT sThumbRY;
};

struct XINPUT_STATE
{
    // Changes whenever the pad's state changed since the previous call.
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION
{
    WORD wLeftMotorSpeed;
    WORD wRightMotorSpeed;
};

inline constexpr DWORD XUSER_MAX_COUNT = 4;

inline constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
inline constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
inline constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
inline constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
inline constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
inline constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
inline constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
inline constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
inline constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
inline constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
inline constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

inline constexpr SHORT XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE = 7849;
inline constexpr SHORT XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE = 8689;
inline constexpr BYTE XINPUT_GAMEPAD_TRIGGER_THRESHOLD = 30;

inline constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

// ERROR_SUCCESS with the pad's state; ERROR_DEVICE_NOT_CONNECTED (state untouched) when no pad is in
// the slot; ERROR_BAD_ARGUMENTS for a slot of 4 or more or a null state.
DWORD XInputGetState(DWORD userIndex, XINPUT_STATE* state);
// Sets both motors (0 stops them; a pad without motors accepts any speed). ERROR_SUCCESS, or the
// errors of XInputGetState.
DWORD XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);

// Not of the vendor's interface: the pad's name in the slot, for the log; ERROR_SUCCESS with the name
// (cut to fit, always terminated), or the errors above.
DWORD XInputGetPadName(DWORD userIndex, char* name, DWORD size);
// Not of the vendor's interface: closes every pad and lets go of the display library's controller
// support (the next call starts afresh).
void XInputShutdown();
