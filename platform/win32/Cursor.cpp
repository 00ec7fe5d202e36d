/*
 * Cursor, capture and paint services over the SDL window behind a handle. The capture owner and
 * the cursor count are kept here in atomics, and SDL is told of changes only while its video part
 * is running, so both work without a display. Coordinates are shifted by the window's place on the
 * desktop.
 */
#include "platform/win32/InputMessages.h"
#include "platform/win32/WinErrors.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace
{
std::atomic<HWND> gCaptureWindow{nullptr};
std::atomic<int> gCursorCount{0};

SDL_Window* SDLWindowOf(HWND window)
{
    return static_cast<SDL_Window*>(GetSDLWindowOfHandle(window));
}

// Where the window's client area starts on the desktop; false for an unknown window.
bool ClientOrigin(HWND window, int& x, int& y)
{
    SDL_Window* sdl = SDLWindowOf(window);
    if (!sdl)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    SDL_GetWindowPosition(sdl, &x, &y);
    return true;
}
} // namespace

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (!IsWindow(window) || !paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    GetClientRect(window, &paint->rcPaint);
    // Only the address matters: a non-null token, the same for each window, with nothing behind it
    // to draw on.
    static char paintToken;
    paint->hdc = reinterpret_cast<HDC>(&paintToken);
    return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    return IsWindow(window) && paint ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    int x = 0;
    int y = 0;
    if (!point || !ClientOrigin(window, x, y))
        return FALSE;
    // A window at (100, 50) turns client (10, 20) into screen (110, 70); ScreenToClient subtracts
    // the same origin.
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    int x = 0;
    int y = 0;
    if (!point || !ClientOrigin(window, x, y))
        return FALSE;
    point->x -= x;
    point->y -= y;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point || !SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

int ShowCursor(BOOL show)
{
    // fetch_add and fetch_sub return the old count, hence the second step. From 0, FALSE gives -1
    // and hides the cursor; TRUE brings back 0 and shows it.
    const int count = show ? gCursorCount.fetch_add(1) + 1 : gCursorCount.fetch_sub(1) - 1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

HWND SetCapture(HWND window)
{
    if (!IsWindow(window))
        return nullptr;
    // Stored before the message goes out, so the old owner already finds the new one through
    // GetCapture.
    HWND previous = gCaptureWindow.exchange(window);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
    if (previous && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = gCaptureWindow.exchange(nullptr);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    if (previous)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    HWND window = gCaptureWindow.load();
    // A destroyed window may still be stored; it reads as no capture.
    return IsWindow(window) ? window : nullptr;
}
