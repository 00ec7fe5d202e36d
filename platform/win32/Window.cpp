/*
 * Emulates window classes and top-level windows on SDL. RegisterClassExW stores a procedure by
 * class name, CreateWindowExW copies it into a new window entry, and later calls find that entry
 * by handle. Handles are counter values used as map keys, not pointers, so a stale one is simply
 * not found. Each window holds one video reference from creation to destruction. gLock guards both
 * maps and gVideoLock guards opening and closing video.
 */
#include "platform/win32/Window.h"

#include "platform/win32/OpenGLWindow.h"
#include "platform/win32/TextConversion.h"
#include "platform/win32/WinErrors.h"
#include "platform/win32/WindowTable.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace
{
struct TWindowClass
{
    WNDPROC procedure = nullptr;
};

// The procedure is copied from the class at creation, so unregistering the class does not affect
// existing windows.
struct TWindow
{
    SDL_Window* sdl = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
};

// Class names compare without regard to case, so each lookup goes through this folding. A null
// name becomes an empty key, which registration refuses.
std::wstring ClassKey(LPCWSTR name)
{
    std::wstring key(name ? name : L"");
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return key;
}

// Classes and windows under one lock, never held while a window procedure runs.
std::mutex gLock;
std::map<std::wstring, TWindowClass> gClasses;
std::map<std::uintptr_t, TWindow> gWindows;
// Incremented before use, so the first handle is 1 and none is null; numbers are not reused after
// a window is destroyed.
std::uintptr_t gLastHandle = 0;
std::mutex gVideoLock;

std::uintptr_t KeyOf(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

HWND HandleOf(std::uintptr_t key)
{
    return reinterpret_cast<HWND>(key);
}

// Call with gLock held. The pointer is good only while the lock is kept, as another thread could
// erase the entry afterwards.
TWindow* FindLocked(HWND window)
{
    const auto found = gWindows.find(KeyOf(window));
    return found == gWindows.end() ? nullptr : &found->second;
}

// Windows start hidden whatever the style says; ShowWindow or SWP_SHOWWINDOW reveals them.
Uint32 SDLFlagsFor(DWORD style)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP)
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

// RTLD_NOLOAD makes dlopen find only libraries already in memory, and RTLD_NODELETE then marks
// them as never to be unloaded. Entries with an empty name, such as the main program, are skipped.
// Returning 0 continues the iteration.
int PinLoadedLibrary(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && *info->dlpi_name)
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// An OpenGL window loads the driver, and the video system loads its windowing and input libraries,
// which it unloads again with the last window. Keeping everything loaded at the first window spares
// later windows the loads and keeps the libraries' long-lived allocations reachable instead of
// orphaned by an unload.
void PinDisplayLibraries()
{
    // Runs once per process, so libraries loaded after the first OpenGL window are not pinned.
    static std::once_flag pinned;
    std::call_once(pinned, [] { dl_iterate_phdr(PinLoadedLibrary, nullptr); });
}

// The caller owns the result and must hold a video reference. Null means that both the OpenGL and
// the plain attempt failed.
SDL_Window* MakeSDLWindow(const std::string& title, int x, int y, int width, int height, DWORD style)
{
    const Uint32 flags = SDLFlagsFor(style);
    // The OpenGL device draws into the game window; a display without OpenGL still gets a window.
    SDL_Window* made = CreateOpenGLWindow(title.c_str(), x, y, width, height, flags);
    if (made)
        PinDisplayLibraries();
    return made ? made : SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
}

void ApplyStyle(SDL_Window* window, DWORD style)
{
    SDL_SetWindowBordered(window, (style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
}
} // namespace

namespace win32window
{

// Each successful call must be matched by one ReleaseVideo; a failed call needs none.
bool AcquireVideo()
{
    std::lock_guard<std::mutex> lock(gVideoLock);
    bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // No display and no driver chosen: windows live off screen.
    if (!opened && !std::getenv("SDL_VIDEODRIVER"))
    {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    // Opening the display takes longer than several frames, and the desktop size, the Direct3D object
    // and the window each ask for it: once open, it stays open for the life of the process.
    static bool keptOpen = false;
    // Takes one extra reference that is never given back, so SDL's count cannot fall to zero
    // through balanced releases.
    if (opened && !keptOpen)
        keptOpen = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return opened;
}

void ReleaseVideo()
{
    std::lock_guard<std::mutex> lock(gVideoLock);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Returns a copy, so the caller can run the procedure after the lock is released. Null also serves
// as the sign of an unknown window.
WNDPROC ProcedureOf(HWND window)
{
    std::lock_guard<std::mutex> lock(gLock);
    const TWindow* found = FindLocked(window);
    return found ? found->procedure : nullptr;
}

HWND WindowOfSDLId(std::uint32_t sdlWindowId)
{
    std::lock_guard<std::mutex> lock(gLock);
    for (const auto& [key, window] : gWindows)
    {
        if (SDL_GetWindowID(window.sdl) == sdlWindowId)
            return HandleOf(key);
    }
    return nullptr;
}

// A snapshot: a window in the list may be destroyed before the caller gets to it.
std::vector<HWND> AllWindows()
{
    std::lock_guard<std::mutex> lock(gLock);
    std::vector<HWND> all;
    for (const auto& entry : gWindows)
        all.push_back(HandleOf(entry.first));
    return all;
}

} // namespace win32window

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    // Only the program's own module exists; its handle is a fixed non-null token.
    static char programModule;
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(&programModule);
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR cursorName)
{
    static char arrowCursor;
    // Compares the pointer value, not text, because IDC_ARROW is a resource number in pointer form
    // on Windows.
    return cursorName == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrowCursor) : nullptr;
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName ||
        !windowClass->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gLock);
    // emplace leaves an existing entry alone, so a duplicate name fails without replacing the
    // first procedure.
    const auto [where, added] =
        gClasses.emplace(ClassKey(windowClass->lpszClassName), TWindowClass{windowClass->lpfnWndProc});
    if (!added)
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return static_cast<ATOM>(0xC000u + gClasses.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gClasses.erase(ClassKey(className)) == 0)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Ignores the extended style, parent, menu, instance and creation parameter. No message is sent to
// the procedure from here.
HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    WNDPROC procedure = nullptr;
    {
        // The lock covers only the lookup. Creating the SDL window can be slow and runs without
        // it.
        std::lock_guard<std::mutex> lock(gLock);
        const auto found = gClasses.find(ClassKey(className));
        if (found == gClasses.end())
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        procedure = found->second.procedure;
    }
    // The size is tested first, so a bad size takes no video reference that would have to be
    // returned.
    if (width <= 0 || height <= 0 || !win32window::AcquireVideo())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SDL_Window* sdl = MakeSDLWindow(WideToUtf8(windowName ? windowName : L""), x, y, width, height, style);
    if (!sdl)
    {
        // Gives back the reference taken above, since no window will exist to hold it.
        win32window::ReleaseVideo();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gLock);
    const std::uintptr_t key = ++gLastHandle;
    gWindows.emplace(key, TWindow{sdl, procedure, style});
    return HandleOf(key);
}

// Notifies the procedure first, while the handle is still valid, and then removes the entry and
// frees the SDL window.
BOOL DestroyWindow(HWND window)
{
    const WNDPROC procedure = win32window::ProcedureOf(window);
    if (!procedure)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Called without gLock, so the procedure may use the window functions here, even DestroyWindow
    // on the same handle.
    procedure(window, WM_DESTROY, 0, 0);
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Looked up again because the entry may have gone during the call. Whoever erases it is
        // the one that destroys the SDL window, so that happens once.
        const auto found = gWindows.find(KeyOf(window));
        if (found == gWindows.end())
            return TRUE; // the procedure destroyed it already
        sdl = found->second.sdl;
        gWindows.erase(found);
    }
    win32window::DropQueuedMessages(window);
    SDL_DestroyWindow(sdl);
    // Pairs with the AcquireVideo call in CreateWindowExW.
    win32window::ReleaseVideo();
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    std::lock_guard<std::mutex> lock(gLock);
    return FindLocked(window) ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call worked. Any command
// other than SW_HIDE shows the window.
BOOL ShowWindow(HWND window, int command)
{
    std::lock_guard<std::mutex> lock(gLock);
    TWindow* found = FindLocked(window);
    if (!found)
        return FALSE;
    const BOOL wasVisible = (SDL_GetWindowFlags(found->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    if (command == SW_HIDE)
        SDL_HideWindow(found->sdl);
    else
        SDL_ShowWindow(found->sdl);
    return wasVisible;
}

// Sends no paint message; it only reports whether the handle is valid.
BOOL UpdateWindow(HWND window)
{
    return IsWindow(window);
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::mutex> lock(gLock);
    const TWindow* found = FindLocked(window);
    return found && (SDL_GetWindowFlags(found->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
}

// Leaves the rectangle as it is: SDL sizes a window by its client area, so there is no border to
// add.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD)
{
    return rect ? TRUE : FALSE;
}

// Only GWL_STYLE is supported. Returns the previous style, so 0 can mean either a failure or a
// style that was 0.
LONG SetWindowLongW(HWND window, int index, LONG newLong)
{
    std::lock_guard<std::mutex> lock(gLock);
    TWindow* found = FindLocked(window);
    if (!found || index != GWL_STYLE)
    {
        SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG previous = static_cast<LONG>(found->style);
    found->style = static_cast<DWORD>(newLong);
    // Only the border follows the new style; the other bits are stored for GetWindowLongW.
    ApplyStyle(found->sdl, found->style);
    return previous;
}

LONG GetWindowLongW(HWND window, int index)
{
    std::lock_guard<std::mutex> lock(gLock);
    const TWindow* found = FindLocked(window);
    return found && index == GWL_STYLE ? static_cast<LONG>(found->style) : 0;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    std::lock_guard<std::mutex> lock(gLock);
    TWindow* found = FindLocked(window);
    if (!found)
        return FALSE;
    // A size that is not positive is skipped, while the move and show steps still apply.
    if (!(flags & SWP_NOSIZE) && width > 0 && height > 0)
        SDL_SetWindowSize(found->sdl, width, height);
    if (!(flags & SWP_NOMOVE))
        SDL_SetWindowPosition(found->sdl, x, y);
    if (flags & SWP_SHOWWINDOW)
        SDL_ShowWindow(found->sdl);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    std::lock_guard<std::mutex> lock(gLock);
    const TWindow* found = FindLocked(window);
    if (!found || !rect)
        return FALSE;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(found->sdl, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    // Holds video open only for the query, so this works before any window exists.
    if (!win32window::AcquireVideo())
        return 0;
    SDL_DisplayMode desktop{};
    const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    win32window::ReleaseVideo();
    if (!known)
        return 0;
    return index == SM_CXSCREEN ? desktop.w : desktop.h;
}

// The SDL window still belongs to the table, and DestroyWindow ends its life, so the caller must
// not free it.
void* GetSDLWindowOfHandle(HWND window)
{
    std::lock_guard<std::mutex> lock(gLock);
    const TWindow* found = FindLocked(window);
    return found ? found->sdl : nullptr;
}
