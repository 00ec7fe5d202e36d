#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

// The game manager's input tables as the player controllers read them. A kind is kInputPressed (down
// now, up in the previous input frame), kInputReleased (up now, down before) or anything else (down
// now). Without a game manager nothing is down and no pad is connected.

// Pad buttons the controllers use.
inline constexpr std::uint16_t kPadButtonA = 0x1000;
inline constexpr std::uint16_t kPadButtonB = 0x2000;
inline constexpr std::uint16_t kPadButtonY = 0x8000;

// Virtual keys the controllers use.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyShift = 16;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyR = 82;
inline constexpr int kKeyY = 89;

int ReadMouseButton(int nButton, int nKind);
int ReadKey(int nKey, int nKind);
// The merged pad's buttons; never while no pad is connected.
int ReadPadButton(std::uint16_t wMask, int nKind);
// Either trigger. The pad record keeps no trigger state of the poll before, so a released trigger is
// never seen.
int ReadPadTrigger(int nKind);
// The mouse movement of this input frame (pixels, y downwards).
D3DXVECTOR2 ReadMouseMovement();
// The left stick, -1..1 on each axis (y upwards), outside its dead zone; (0, 0) without a pad.
D3DXVECTOR2 ReadLeftStick();
bool IsPadConnected();
// The player uses the pad rather than the keyboard and mouse.
bool IsPadInputMode();
// The pad was lost at this poll.
bool IsPadJustLost();
