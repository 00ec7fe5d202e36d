#pragma once

// The input, focus, capture and paint messages of the game window, with the cursor services around
// them. Keys, mouse buttons, motion, the wheel and focus changes of the display arrive as window
// messages through the message pump (PeekMessageW), like every other message of the window:
//
// - WM_KEYDOWN / WM_KEYUP carry the virtual-key code (VirtualKeys.h) in wParam; lParam holds the
//   repeat count 1 in bits 0-15, bit 30 set when the key was already down (an auto-repeat) and bit 31
//   set for a release. Keys pressed while Alt is held, and Alt and F10 themselves, arrive as
//   WM_SYSKEYDOWN / WM_SYSKEYUP. The left and right Shift, Control and Alt keys both give VK_SHIFT,
//   VK_CONTROL and VK_MENU.
// - Mouse messages carry the client position as the signed low and high words of lParam and the
//   MK_* button state in wParam; WM_MOUSEWHEEL carries WHEEL_DELTA (120) per notch, signed, in the high
//   word of wParam (positive away from the player) and the cursor's screen position in lParam.
// - WM_ACTIVATEAPP with wParam TRUE or FALSE when the window gains or loses the keyboard focus.
// - WM_CAPTURECHANGED goes to the window that loses the mouse capture; lParam is the new owner.

#include "platform/win32/Window.h"

inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

// Mouse-message button state (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

inline constexpr int WHEEL_DELTA = 120;

// Key-message lParam bits.
inline constexpr LPARAM KF_REPEAT_BIT = LPARAM{1} << 30;
inline constexpr LPARAM KF_UP_BIT = LPARAM{1} << 31;

constexpr WORD LOWORD(std::uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFFu);
}
constexpr WORD HIWORD(std::uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFFu);
}
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(low)) |
                               (static_cast<std::uint32_t>(static_cast<WORD>(high)) << 16));
}
// The signed coordinates of a mouse message.
constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wParam)
{
    return static_cast<short>(HIWORD(wParam));
}

using LPPOINT = POINT*;

struct HDC__;
using HDC = HDC__*;

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Painting belongs to the OpenGL device: these only validate the window (a non-null token for a
// window, null otherwise).
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Client and screen coordinates of a window (its client area's top-left on the desktop).
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Moves the system cursor to a desktop position; FALSE when the display cannot move it.
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(LPPOINT point);
// The cursor's display count: TRUE adds one, FALSE takes one away; the cursor shows while the count is
// 0 or more (it starts at 0). Returns the new count; the display follows when it is open.
int ShowCursor(BOOL show);

// The mouse capture: the window keeps receiving mouse messages while a button is held outside it.
// Taking the capture from another window sends that window WM_CAPTURECHANGED; ReleaseCapture sends it
// to the owner with lParam 0.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
