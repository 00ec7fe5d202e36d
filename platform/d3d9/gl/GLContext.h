#pragma once

// The SDL window and OpenGL 3.3 core context a device draws with, owned by the thread that made it.

#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <memory>
#include <thread>

struct SDL_Window;

namespace d3d9gl
{

class GLContext
{
public:
    // Uses the window the resolver finds for `window`, or opens a hidden one of the given size.
    static HRESULT Create(HWND window, UINT width, UINT height, std::unique_ptr<GLContext>& context);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    const GLFunctions& GL() const { return gl_; }
    bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
    // Makes this context current on the calling thread when another one is.
    void MakeCurrent();

    bool HasClipControl() const { return gl_.ClipControl != nullptr; }
    bool HasS3TC() const { return hasS3TC_; }
    // The driver runs vertex work on the calling thread, in a pass of its pipeline per instance of an
    // instanced draw (a software rasteriser such as llvmpipe).
    bool VerticesOnCallingThread() const { return softwareVertices_; }

    // Size of a window the device opened itself; full screen switches to the matching mode.
    HRESULT ApplyPresentation(const D3DPRESENT_PARAMETERS& parameters);
    void WindowSize(UINT& width, UINT& height) const;
    void DrawableSize(int& width, int& height) const;
    void Swap();

private:
    GLContext() = default;

    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    void* context_ = nullptr;
    std::thread::id owner_;
    GLFunctions gl_;
    bool hasS3TC_ = false;
    bool softwareVertices_ = false;
    int swapInterval_ = -2;
};

} // namespace d3d9gl
