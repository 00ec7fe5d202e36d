/*
 * Draws textured, blended quads with plain OpenGL 3.3, either from a sprite scene or from
 * ready-made vertices, and waits for the GPU after each frame. Initialise must succeed first and
 * fixes how many sprites the shared vertex buffer, index list and staging array can hold.
 * RenderFrame and RenderQuads both refill that one vertex buffer, giving it new storage at the
 * start of a frame and then writing one range per draw. Blend factors, viewport and uniforms are
 * set once in Initialise, so the frame methods only switch programs, textures, arrays and
 * blending.
 */
#include "platform/d3d9/bench/GLSpriteRenderer.h"

#include "platform/d3d9/bench/PlainGLProgram.h"
#include "platform/d3d9/bench/SpriteShaders.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace spritebench
{

// Everything made in the context is deleted while it is current, then the context, then the window
// if it is ours.
GLSpriteRenderer::~GLSpriteRenderer()
{
    if (context_)
    {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        const GLuint textures[] = {background_, sprite_};
        gl_.DeleteTextures(2, textures);
        const GLuint buffers[] = {backgroundVertices_, spriteVertices_, indices_};
        gl_.DeleteBuffers(3, buffers);
        const GLuint arrays[] = {backgroundArray_, spriteArray_};
        gl_.DeleteVertexArrays(2, arrays);
        gl_.DeleteProgram(program_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ && ownsWindow_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Uploads a square, single-level texture; pixels must hold size * size values in BGRA byte order.
GLuint GLSpriteRenderer::MakeTexture(GLsizei size, const std::vector<std::uint32_t>& pixels)
{
    GLuint texture = 0;
    gl_.GenTextures(1, &texture);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

// Records the vertex layout for one buffer: position at byte 0, texture coordinates at 8, colour
// at 16. The attribute numbers must agree with the inputs of the plain vertex shader.
GLuint GLSpriteRenderer::MakeVertexArray(GLuint buffer)
{
    GLuint array = 0;
    gl_.GenVertexArrays(1, &array);
    gl_.BindVertexArray(array);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(SpriteVertex);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl_.EnableVertexAttribArray(8);
    gl_.VertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    gl_.EnableVertexAttribArray(4);
    // GL_BGRA as the component count swaps red and blue on reading, which suits colours packed as
    // Direct3D does. GL accepts it only for normalised attributes, hence GL_TRUE.
    gl_.VertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
    // The index buffer binding is stored in the vertex array, unlike GL_ARRAY_BUFFER, so draws
    // need no further bind. indices_ must already be created.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    return array;
}

bool GLSpriteRenderer::BuildProgram()
{
    program_ = plaingl::LinkProgram(gl_, kPlainVertexShader, kPlainFragmentShader);
    if (!program_)
        return false;
    gl_.Uniform2f(gl_.GetUniformLocation(program_, "screenSize"), static_cast<float>(kScreenWidth),
                  static_cast<float>(kScreenHeight));
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "image"), 0);
    return true;
}

bool GLSpriteRenderer::Initialise(UINT maxSprites, plaingl::PlainWindow window)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = plaingl::OpenWindow("plain", static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                                  window, ownsWindow_);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_ || !gl_.Load())
        return false;
    SDL_GL_SetSwapInterval(0);
    if (!BuildProgram())
        return false;
    background_ = MakeTexture(256, SpriteScene::BackgroundPixels());
    sprite_ = MakeTexture(64, SpriteScene::SpritePixels());

    SpriteVertex quad[4];
    SpriteScene::WriteBackground(quad);
    const std::vector<std::uint16_t> indices = SpriteScene::QuadIndices(maxSprites);
    GLuint buffers[3];
    gl_.GenBuffers(3, buffers);
    backgroundVertices_ = buffers[0];
    spriteVertices_ = buffers[1];
    indices_ = buffers[2];
    gl_.BindBuffer(GL_ARRAY_BUFFER, backgroundVertices_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // Four vertices a sprite; RenderQuads checks its input against this byte count.
    spriteBytes_ = static_cast<GLsizeiptr>(maxSprites) * 4 * sizeof(SpriteVertex);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteVertices_);
    gl_.BufferData(GL_ARRAY_BUFFER, spriteBytes_, nullptr, GL_DYNAMIC_DRAW);
    // The indices are uploaded through the copy target because the core profile keeps the element
    // array binding inside a vertex array, and none is bound at this point.
    gl_.BindVertexArray(0);
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, indices_);
    gl_.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(indices[0])),
                   indices.data(), GL_STATIC_DRAW);
    backgroundArray_ = MakeVertexArray(backgroundVertices_);
    spriteArray_ = MakeVertexArray(spriteVertices_);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.Viewport(0, 0, kScreenWidth, kScreenHeight);
    // Same capacity as the vertex buffer, so a sprite's position in staging_ is also its position
    // on the GPU.
    staging_.resize(static_cast<size_t>(maxSprites) * 4);
    return gl_.GetError() == GL_NO_ERROR;
}

// Draws the background without blending, then the sprites in one draw per entry of draws. The
// entries must not add up to more than the maxSprites given to Initialise, since staging_ and the
// vertex buffer end there.
bool GLSpriteRenderer::RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame)
{
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.UseProgram(program_);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.Disable(GL_BLEND);
    gl_.BindTexture(GL_TEXTURE_2D, background_);
    gl_.BindVertexArray(backgroundArray_);
    gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_.Enable(GL_BLEND);
    gl_.BindTexture(GL_TEXTURE_2D, sprite_);
    gl_.BindVertexArray(spriteArray_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteVertices_);
    GLint first = 0;
    for (UINT count : draws)
    {
        // first counts the sprites already drawn. For draws of 100 and 50, the second starts at
        // vertex 400 in both staging_ and the buffer.
        SpriteVertex* vertices = staging_.data() + static_cast<size_t>(first) * 4;
        scene.WriteSprites(frame, static_cast<UINT>(first), count, vertices);
        // New storage at the start of the frame means the writes need not wait for draws still
        // reading the old one. Later draws fill ranges behind the earlier ones and never overwrite
        // them.
        if (first == 0)
            gl_.BufferData(GL_ARRAY_BUFFER, spriteBytes_, nullptr, GL_DYNAMIC_DRAW);
        gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * 4 * sizeof(SpriteVertex),
                          static_cast<GLsizeiptr>(count) * 4 * sizeof(SpriteVertex), vertices);
        // Each draw reads the index list from its start and adds first * 4 to every index. The
        // 16-bit indices therefore limit a single draw to 65536 / 4 = 16384 quads, not the whole
        // frame.
        gl_.DrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr,
                                   first * 4);
        first += static_cast<GLint>(count);
    }
    PresentAndWait();
    return true;
}

// Draws quads of four vertices each over a black background, at most quadsPerDraw in a call.
// Vertices left over after the last full group of four are not drawn.
bool GLSpriteRenderer::RenderQuads(const std::vector<SpriteVertex>& quads, UINT quadsPerDraw)
{
    const UINT quadCount = static_cast<UINT>(quads.size() / 4);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(quads.size() * sizeof(SpriteVertex));
    // Checked before any GL call: a step of 0 would keep the loop below from advancing, and more
    // bytes than spriteBytes_ would not fit the buffer.
    if (quadsPerDraw == 0 || bytes > spriteBytes_)
        return false;
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.UseProgram(program_);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.Enable(GL_BLEND);
    gl_.BindTexture(GL_TEXTURE_2D, sprite_);
    gl_.BindVertexArray(spriteArray_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteVertices_);
    gl_.BufferData(GL_ARRAY_BUFFER, spriteBytes_, nullptr, GL_DYNAMIC_DRAW);
    for (UINT first = 0; first < quadCount; first += quadsPerDraw)
    {
        // The last draw takes what remains: 10 quads at 4 per draw go out as 4, 4 and 2.
        const UINT count = std::min(quadsPerDraw, quadCount - first);
        gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * 4 * sizeof(SpriteVertex),
                          static_cast<GLsizeiptr>(count) * 4 * sizeof(SpriteVertex), &quads[first * 4]);
        gl_.DrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr,
                                   static_cast<GLint>(first * 4));
    }
    PresentAndWait();
    return true;
}

// The scene is drawn in the window itself, as the device draws its back buffer there: presenting is
// the swap alone.
void GLSpriteRenderer::PresentAndWait()
{
    SDL_GL_SwapWindow(window_);
    // The fence is placed after the swap, so waiting for it covers the whole frame's commands.
    GLsync fence = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // A timeout of 0 polls without sleeping, which notices the end of the work promptly at the
    // cost of a busy CPU core. Any result other than a timeout, an error included, ends the loop.
    while (gl_.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED)
    {
    }
    gl_.DeleteSync(fence);
}

} // namespace spritebench
