/*
 * Starts SDL's video subsystem for the OpenGL device and fills an AdapterInfo with the modes on
 * offer and the current one. AcquireGLVideo starts SDL first, since the mode queries need it, then
 * takes the sizes from RE_DISPLAY_MODES or from display 0, sorts them and drops duplicates. One
 * mutex covers both starting and stopping. SDL counts the starts of a subsystem, so a successful
 * AcquireGLVideo needs one matching ReleaseGLVideo.
 */
#include "platform/d3d9/core/BackendFactory.h"
#include "platform/d3d9/core/DisplayModeList.h"
#include "platform/d3d9/gl/GLDriverPin.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace d3d9core
{
namespace
{
std::mutex gVideoMutex;

bool InitVideo()
{
    d3d9gl::PinDisplayLibraries();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    // Without a display (and no driver chosen), draw off screen through EGL.
    if (std::getenv("SDL_VIDEODRIVER"))
        return false;
    // The variable stays set for the rest of the process, so a later start goes off screen as
    // well.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Desktops that do not know their refresh rate report 0; the game's mode choice expects a rate.
UINT RefreshOf(const SDL_DisplayMode& mode)
{
    return mode.refresh_rate > 0 ? static_cast<UINT>(mode.refresh_rate) : 60u;
}

bool IsDesktopDepth(const SDL_DisplayMode& mode)
{
    // An unknown format counts as 0 bits and would fail the depth test, so it is let through by
    // name; a 16-bit mode such as RGB565 is dropped.
    return SDL_BITSPERPIXEL(mode.format) >= 24 || mode.format == SDL_PIXELFORMAT_UNKNOWN;
}

void ReadDisplayModes(AdapterInfo& adapter)
{
    // SDL returns a negative count on failure; the loop then does not run and the list stays
    // empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0 || !IsDesktopDepth(mode))
            continue;
        adapter.modes.push_back(D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                               RefreshOf(mode), D3DFMT_X8R8G8B8});
    }
}

// RE_DISPLAY_MODES stands in for the display's own list (a virtual display offers one size); true when
// it is set.
bool ReadModesFromEnvironment(AdapterInfo& adapter, UINT refresh)
{
    const char* text = std::getenv("RE_DISPLAY_MODES");
    if (!text || !*text)
        return false;
    const TDisplayModeList list = ParseDisplayModeList(text);
    for (const std::string& error : list.errors)
        std::fprintf(stderr, "RE_DISPLAY_MODES: %s; left out\n", error.c_str());
    for (const auto& [width, height] : list.sizes)
        adapter.modes.push_back(D3DDISPLAYMODE{width, height, refresh, D3DFMT_X8R8G8B8});
    // True even if no entry could be parsed: the display's own list is then not asked for and the
    // modes stay empty.
    return true;
}

void ReadModes(AdapterInfo& adapter)
{
    adapter.modes.clear();
    SDL_DisplayMode desktop{};
    const bool bDesktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0;
    if (!ReadModesFromEnvironment(adapter, bDesktop ? RefreshOf(desktop) : 60u))
        ReadDisplayModes(adapter);
    // The format is left out of the key because each mode added here is X8R8G8B8. Sorting and
    // std::unique must share this key, since unique drops only neighbours: 1920x1080 listed at 0
    // Hz and at 60 Hz becomes two equal entries, of which one stays.
    const auto key = [](const D3DDISPLAYMODE& m) { return std::tuple(m.Width, m.Height, m.RefreshRate); };
    std::sort(adapter.modes.begin(), adapter.modes.end(),
              [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return key(a) < key(b); });
    adapter.modes.erase(std::unique(adapter.modes.begin(), adapter.modes.end(),
                                    [&](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
                                    { return key(a) == key(b); }),
                        adapter.modes.end());
    // The current mode is set apart from the list and need not appear in it, for instance when
    // RE_DISPLAY_MODES names other sizes.
    if (bDesktop)
        adapter.current = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                                         RefreshOf(desktop), D3DFMT_X8R8G8B8};
    else
        adapter.current = D3DDISPLAYMODE{1280, 720, 60, D3DFMT_X8R8G8B8};
}
} // namespace

bool AcquireGLVideo(AdapterInfo& adapter)
{
    std::lock_guard<std::mutex> lock(gVideoMutex);
    if (!InitVideo())
        return false;
    ReadModes(adapter);
    return true;
}

void ReleaseGLVideo()
{
    std::lock_guard<std::mutex> lock(gVideoMutex);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace d3d9core
