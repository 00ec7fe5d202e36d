#pragma once

// Scripted pads for tests: while a script is on, the four slots hold exactly what the test put in
// them and the display library's controllers are not read. Not of the vendor's interface.

#include "platform/xinput/XInput.h"

// Turns the script on (every slot empty) or off (back to the real pads).
void XInputUseScript(bool on);
// Plugs a pad with this state into the slot, or unplugs it (null).
void XInputScriptPad(DWORD userIndex, const XINPUT_GAMEPAD* state, const char* name = "Scripted Pad");
// Calls of XInputGetState since the script was turned on.
unsigned XInputScriptGetStateCalls();
// The last vibration set on the slot.
XINPUT_VIBRATION XInputScriptVibration(DWORD userIndex);
