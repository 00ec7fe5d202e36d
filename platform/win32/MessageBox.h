#pragma once

// The modal message box. With a display it is an SDL message box; without one (no DISPLAY or
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER offscreen/dummy), or when SDL cannot show it, the caption and text
// are written to stderr and appended to "debug.txt" and the answer is UnseenAnswerOf(type) (IDOK for
// the OK boxes). The same happens, display or
// not, when the environment variable REZ_MESSAGE_BOXES is "default": every test program sets it, so no
// box ever waits for a person in a test run. Tests script the answers with MessageBoxScript
// (MessageBoxScript.h).

#include "platform/win32/WinTypes.h"

struct HWND__;
using HWND = HWND__*;

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The answer of a box nobody saw (no display, or answered without showing): OK for the OK boxes; for
// the questions the answer that changes nothing, Cancel where there is one, else No.
int UnseenAnswerOf(UINT type);

// Shows the box and blocks until it is closed; returns the button (IDOK, or IDCANCEL for a cancelled
// OK/Cancel box), or 0 on failure with the last error set.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The environment variable that answers every box with its default button without showing it.
inline constexpr char kMessageBoxesVariable[] = "REZ_MESSAGE_BOXES";

// How many boxes this process has handed to the display so far.
unsigned MessageBoxesShownOnDisplay();
