#pragma once

// The window services of the game window: window classes, one top-level window per handle, its style,
// position and visibility, the message queue with its pump, and the desktop size. Windows are SDL
// windows made for OpenGL; sizes are client sizes, since the window manager adds its own frame.
//
// Messages: closing a window (or the process being asked to quit) queues WM_CLOSE for the window;
// DefWindowProcW answers WM_CLOSE by destroying the window, which sends WM_DESTROY to its procedure.
// WM_QUIT, queued by PostQuitMessage, is handed out by PeekMessageW whatever the filter asks for.
// One queue serves the whole process.

#include "platform/win32/WinTypes.h"

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;

using ATOM = WORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_USER = 0x0400;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;

// System colours, cursors, metrics.
inline constexpr int COLOR_WINDOW = 5;
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(32512)))
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// PeekMessageW.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// SetWindowLongW.
inline constexpr int GWL_STYLE = -16;

// SetWindowPos.
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2)))
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;

// The program's module; null names the program itself.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// A cursor handle for the system cursors; only the arrow exists.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursorName);

// Classes are told apart by name (case ignored). 0 when the name is taken or missing.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// A hidden window of the class; null when the class is unknown or the display cannot make one.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY to the window's procedure, then closes the window and drops its queued messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// TRUE when the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindowVisible(HWND window);

// Frames belong to the window manager here, so the window and client rectangles are the same.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// GWL_STYLE only: WS_POPUP makes the window borderless, a caption gives it a frame. Returns the
// previous style, 0 on failure.
LONG SetWindowLongW(HWND window, int index, LONG newLong);
LONG GetWindowLongW(HWND window, int index);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The client area's size, at (0, 0).
BOOL GetClientRect(HWND window, LPRECT rect);

// The message queue.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// SM_CXSCREEN and SM_CYSCREEN: the desktop's size; 0 when there is no display.
int GetSystemMetrics(int index);

// The SDL_Window behind a handle (as void*), or null: the hook that lets the OpenGL device draw into
// the game window.
void* GetSDLWindowOfHandle(HWND window);
