/*
 * Draws indexed line geometry with alpha blending into an off-screen texture, using a hidden
 * window's own OpenGL context. Create runs Start, which makes the context, program, target,
 * falloff texture and vertex layout once; each DrawFrame then uploads its data, issues one draw
 * per batch and waits for the GPU. DrawFrame relies on state Start leaves in the context, such as
 * the blend function and the viewport.
 */
#include "platform/d3d9/bench/PlainGLLines.h"

#include "platform/d3d9/bench/PlainGLProgram.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <SDL2/SDL.h>

namespace linebench
{
namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Position in bytes 0 to 7, colour in 8 to 11, the coordinate across the line in 12 to 15; the
// attribute offsets in Start must match.
constexpr int kVertexBytes = 16;

// Maps pixels with a top-left origin to clip space, where y points up: at 1280 x 720, (320, 180)
// becomes (-0.5, 0.5).
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 4) in vec4 colour;
layout(location = 8) in float across;
uniform vec2 screenSize;
out vec4 vColour;
out float vAcross;
void main()
{
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0, 1.0 - position.y / screenSize.y * 2.0, 0.5, 1.0);
    vColour = colour;
    vAcross = across;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D falloff;
in vec4 vColour;
in float vAcross;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = vec4(vColour.rgb, vColour.a * texture(falloff, vec2(vAcross, 0.5)).r); }
)";
} // namespace

struct PlainGLLines::TState
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    d3d9gl::GLFunctions gl;
    GLuint program = 0, framebuffer = 0, target = 0, falloff = 0, vertices = 0, indices = 0, array = 0;

    ~TState()
    {
        if (context)
        {
            // Deletes act on the current context, which may be another one by now, so this one is
            // made current first.
            SDL_GL_MakeCurrent(window, context);
            const GLuint textures[] = {target, falloff};
            gl.DeleteTextures(2, textures);
            const GLuint buffers[] = {vertices, indices};
            gl.DeleteBuffers(2, buffers);
            gl.DeleteVertexArrays(1, &array);
            gl.DeleteFramebuffers(1, &framebuffer);
            gl.DeleteProgram(program);
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool BuildProgram()
    {
        program = plaingl::LinkProgram(gl, kVertexShader, kFragmentShader);
        if (!program)
            return false;
        // LinkProgram left the program current, which the uniform calls need; the values stay with
        // the program, so DrawFrame sets none.
        gl.Uniform2f(gl.GetUniformLocation(program, "screenSize"), static_cast<float>(kWidth),
                     static_cast<float>(kHeight));
        gl.Uniform1i(gl.GetUniformLocation(program, "falloff"), 0);
        return true;
    }

    bool Start()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("plain lines", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                  kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context || !gl.Load() || !BuildProgram())
            return false;
        gl.GenTextures(1, &target);
        gl.BindTexture(GL_TEXTURE_2D, target);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        std::uint8_t ramp[64];
        // Climbs from 0 to 224 over the first 8 texels, holds 255, then falls from 255 to 31 over
        // the last 8. The - 1 matters: at i = 56, 8 * 32 is 256, which would wrap to 0 in a byte.
        for (int i = 0; i < 64; ++i)
            ramp[i] = static_cast<std::uint8_t>(i < 8 ? i * 32 : (i >= 56 ? (64 - i) * 32 - 1 : 255));
        gl.GenTextures(1, &falloff);
        gl.BindTexture(GL_TEXTURE_2D, falloff);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 64, 1, 0, GL_RED, GL_UNSIGNED_BYTE, ramp);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLuint buffers[2];
        gl.GenBuffers(2, buffers);
        vertices = buffers[0];
        indices = buffers[1];
        gl.GenVertexArrays(1, &array);
        gl.BindVertexArray(array);
        gl.BindBuffer(GL_ARRAY_BUFFER, vertices);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kVertexBytes, nullptr);
        gl.EnableVertexAttribArray(4);
        // A 0xAARRGGBB colour lies in little-endian memory as B, G, R, A; GL_BGRA puts the
        // channels back in order and GL_TRUE scales them to 0 to 1.
        gl.VertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                               reinterpret_cast<const void*>(8));
        gl.EnableVertexAttribArray(8);
        gl.VertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, kVertexBytes, reinterpret_cast<const void*>(12));
        // The vertex array records this binding, so binding the array in DrawFrame also selects
        // the index buffer. The GL_ARRAY_BUFFER binding is not recorded and has to be made again
        // there.
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Viewport(0, 0, kWidth, kHeight);
        SDL_GL_SetSwapInterval(0);
        return gl.GetError() == GL_NO_ERROR;
    }
};

PlainGLLines::PlainGLLines() : state_(std::make_unique<TState>()) {}

PlainGLLines::~PlainGLLines() = default;

std::unique_ptr<PlainGLLines> PlainGLLines::Create()
{
    std::unique_ptr<PlainGLLines> lines(new PlainGLLines());
    if (!lines->state_->Start())
        lines.reset();
    return lines;
}

bool PlainGLLines::DrawFrame(const void* vertices, std::size_t vertexCount, const std::uint16_t* indices,
                             std::size_t indexCount, const std::vector<TPlainLineBatch>& batches)
{
    TState& s = *state_;
    d3d9gl::GLFunctions& gl = s.gl;
    SDL_GL_MakeCurrent(s.window, s.context);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, s.framebuffer);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(s.program);
    gl.Enable(GL_BLEND);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, s.falloff);
    gl.BindVertexArray(s.array);
    gl.BindBuffer(GL_ARRAY_BUFFER, s.vertices);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * kVertexBytes), vertices,
                  GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(std::uint16_t)),
                  indices, GL_STREAM_DRAW);
    // firstIndex becomes a byte offset (300 gives 600), and firstVertex is added to each 16-bit
    // index after it is read, so a batch may start beyond vertex 65535.
    for (const TPlainLineBatch& batch : batches)
        gl.DrawElementsBaseVertex(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.firstIndex) * 2),
            static_cast<GLint>(batch.firstVertex));
    GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // A zero timeout makes this a busy poll. The flush bit sends the fence to the GPU, without
    // which the wait might never end; a failed wait also leaves the loop, and GetError then
    // reports it.
    while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED)
    {
    }
    gl.DeleteSync(fence);
    return gl.GetError() == GL_NO_ERROR;
}

} // namespace linebench
