/*
 * Opens or adopts an SDL window, creates an OpenGL 3.3 core context on it, and carries out
 * presentation changes and buffer swaps there. Create works in a fixed order: context attributes,
 * window, context, function table, then the properties read from the driver. When the window, the
 * context or the function table fails, it returns D3DERR_NOTAVAILABLE and the half-built object's
 * destructor releases what exists. ownsWindow_ records that the window was opened here, which
 * decides whether windowed changes may resize it and whether it is destroyed at the end.
 */
#include "platform/d3d9/gl/GLContext.h"

#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/gl/GLDriverPin.h"
#include "platform/d3d9/gl/GLWindowResolver.h"
#include "platform/win32/OpenGLWindow.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace d3d9gl
{
namespace
{
// SDL reads these attributes while it creates a window or a context, so they have to be set before
// both.
void RequestCoreProfile()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil live in surfaces of our own; the window holds at most the back buffer's colour.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Mesa's software drivers shade vertices on the calling thread.
bool IsSoftwareRenderer(const GLFunctions& gl)
{
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    // A null string counts as a hardware driver.
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe"})
    {
        if (std::strstr(renderer, name))
            return true;
    }
    return false;
}

// IMMEDIATE gives 0, no wait for the vertical blank; other values, DEFAULT and ONE included, give
// 1.
int SwapIntervalFor(UINT presentationInterval)
{
    return presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
}
} // namespace

HRESULT GLContext::Create(HWND window, UINT width, UINT height, std::unique_ptr<GLContext>& context)
{
    std::unique_ptr<GLContext> made(new GLContext());
    RequestCoreProfile();
    made->window_ = static_cast<SDL_Window*>(ResolveWindow(window));
    if (!made->window_)
    {
        // Without a window handle nobody is meant to see the picture (tests, off-screen work); a handle
        // the resolver does not know still asks for a visible window.
        const Uint32 visibility = window ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        // Each zero dimension is replaced on its own: 0 x 600 opens a window of 640 x 600.
        made->window_ = CreateOpenGLWindow("Direct3D", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           static_cast<int>(width ? width : 640),
                                           static_cast<int>(height ? height : 480), visibility);
        // Set even when the window failed to open, which is why the destructor tests window_ as
        // well.
        made->ownsWindow_ = true;
    }
    if (!made->window_)
        return D3DERR_NOTAVAILABLE;
    made->context_ = SDL_GL_CreateContext(made->window_);
    // SDL_GL_CreateContext leaves the new context current on this thread, so functions can be
    // loaded and the driver queried from here on.
    if (!made->context_ || !made->gl_.Load())
        return D3DERR_NOTAVAILABLE;
    made->owner_ = std::this_thread::get_id();
    PinLoadedDriver();
    made->hasS3TC_ = made->gl_.HasExtension("GL_EXT_texture_compression_s3tc");
    made->softwareVertices_ = IsSoftwareRenderer(made->gl_);
    // The caller's pointer changes only on success; after an error it still holds what it held
    // before.
    context = std::move(made);
    return D3D_OK;
}

GLContext::~GLContext()
{
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (ownsWindow_ && window_)
        SDL_DestroyWindow(window_);
}

void GLContext::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

HRESULT GLContext::ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters)
{
    MakeCurrent();
    if (ownsWindow_ && parameters.Windowed)
    {
        // A full-screen window takes its size from the display mode, so full screen ends before
        // the size is set.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, static_cast<int>(parameters.BackBufferWidth),
                          static_cast<int>(parameters.BackBufferHeight));
    }
    else if (!parameters.Windowed)
    {
        SDL_DisplayMode mode{};
        mode.w = static_cast<int>(parameters.BackBufferWidth);
        mode.h = static_cast<int>(parameters.BackBufferHeight);
        mode.refresh_rate = static_cast<int>(parameters.FullScreen_RefreshRateInHz);
        // The mode is chosen before the switch so that full screen starts in it. A failure returns
        // before the swap interval is touched.
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0 ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            return D3DERR_NOTAVAILABLE;
    }
    const int interval = SwapIntervalFor(parameters.PresentationInterval);
    // swapInterval_ starts at -2, which SwapIntervalFor never returns, so the first call that gets
    // here sets the interval.
    if (interval != swapInterval_)
    {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    return D3D_OK;
}

void GLContext::WindowSize(UINT& width, UINT& height) const
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Sizes below 1 are raised to 1, so neither result is zero or a wrapped negative.
    width = static_cast<UINT>(w > 0 ? w : 1);
    height = static_cast<UINT>(h > 0 ? h : 1);
}

void GLContext::DrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GLContext::Swap()
{
    SDL_GL_SwapWindow(window_);
}

} // namespace d3d9gl
