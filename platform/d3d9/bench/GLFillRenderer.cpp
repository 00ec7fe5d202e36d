/*
 * Replays a plan of clears and textured quads through plain OpenGL 3.3 and times it on request.
 * Initialise must succeed first: it makes the context, the two programs, the sprite and the vertex
 * arrays that the later calls rely on. DrawFrame then matches the targets to the plan, runs the
 * steps in order through Clear or DrawRects, and presents one target. Steps name targets by index
 * into targets_, and framebuffers_ caches GL objects under those same indices, so the two are
 * emptied together. GL state carries over from step to step, so each path sets the state it
 * depends on.
 */
#include "platform/d3d9/bench/GLFillRenderer.h"

#include "platform/d3d9/bench/PlainGLProgram.h"
#include "platform/d3d9/gl/GLFormats.h"
#include "platform/d3d9/gl/GLMapping.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

namespace fillbench
{
namespace
{
constexpr GLsizei kSpriteSize = 64;
// These numbers must match the layout locations in the shader sources below. Rectangles and quads
// can both use location 1 because each kind has its own vertex array and program.
constexpr GLuint kCornerLocation = 0;
constexpr GLuint kRectLocation = 1;
constexpr GLuint kQuadTopLocation = 1;
constexpr GLuint kQuadBottomLocation = 2;

// The corner runs from 0 to 1 on each axis and picks a point between rect.xy and rect.zw, in
// pixels of the target. With a target 800 wide, x = 100 becomes 100 / 800 * 2 - 1 = -0.75. Pixel
// row 0 lands at -1, the bottom in GL terms, which is why Present turns the picture over. The
// fixed z of 0.5 gives a depth of 0.75 in the default depth range.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 rect;
uniform vec2 targetSize;
uniform vec4 uvRect;
out vec2 uv;
void main()
{
    vec2 pixel = mix(rect.xy, rect.zw, corner);
    uv = mix(uvRect.xy, uvRect.zw, corner);
    gl_Position = vec4(pixel / targetSize * 2.0 - 1.0, 0.5, 1.0);
}
)";

// A turned quad: its top corners in one instance attribute, its bottom corners in the other.
const char* const kQuadVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 top;
layout(location = 2) in vec4 bottom;
uniform vec2 targetSize;
uniform vec4 uvRect;
out vec2 uv;
void main()
{
    vec4 row = corner.y < 0.5 ? top : bottom;
    vec2 pixel = corner.x < 0.5 ? row.xy : row.zw;
    uv = mix(uvRect.xy, uvRect.zw, corner);
    gl_Position = vec4(pixel / targetSize * 2.0 - 1.0, 0.5, 1.0);
}
)";

// Both outputs carry the same colour, so one shader serves steps with one target and with two.
// With a single draw buffer set, the second output is discarded.
const char* const kFragmentShader = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
layout(location = 0) out vec4 colour0;
layout(location = 1) out vec4 colour1;
void main()
{
    vec4 c = texture(image, uv);
    colour0 = c;
    colour1 = c;
}
)";

// A soft round sprite: opaque in the middle, transparent at the rim.
std::vector<std::uint32_t> SpritePixels()
{
    std::vector<std::uint32_t> pixels(static_cast<size_t>(kSpriteSize) * kSpriteSize);
    const float half = static_cast<float>(kSpriteSize) * 0.5f;
    for (GLsizei y = 0; y < kSpriteSize; ++y)
        for (GLsizei x = 0; x < kSpriteSize; ++x)
        {
            // Distances are taken at texel centres and scaled so the rim is at 1: x = 0 gives (0.5
            // - 32) / 32, about -0.98, and x = 32 gives about 0.016. The sprite is therefore
            // symmetric about its middle.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            // One minus the squared distance: halfway to the rim this is 0.75, an alpha of 191; in
            // the corners it is negative.
            const float d = 1.0f - (dx * dx + dy * dy);
            // The clamp must come before the cast, since converting a negative float to an
            // unsigned integer is undefined.
            const auto alpha = static_cast<std::uint32_t>((d > 0.0f ? d : 0.0f) * 255.0f);
            // The colour is the same in every texel, even the fully transparent ones, so linear
            // filtering at the rim brings in no other hue. Alpha sits in the top byte, which on a
            // little-endian machine is the BGRA byte order MakeSprite uploads.
            pixels[static_cast<size_t>(y * kSpriteSize + x)] = (alpha << 24) | 0x00C08040u;
        }
    return pixels;
}

// Bytes of one level of a picture; block-compressed formats hold 4 x 4 texel blocks.
size_t LevelBytes(D3DFORMAT format, GLsizei width, GLsizei height)
{
    // Rounds up to whole blocks: 5 texels need (5 + 3) / 4 = 2 blocks, and a 1-texel level still
    // needs one. A 16 x 16 DXT1 level is thus 4 * 4 * 8 = 128 bytes.
    const auto blocks = [](GLsizei n) { return static_cast<size_t>((n + 3) / 4); };
    if (format == D3DFMT_DXT1)
        return blocks(width) * blocks(height) * 8;
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 || format == D3DFMT_DXT5)
        return blocks(width) * blocks(height) * 16;
    // Eight bytes a texel is an upper bound for uncompressed formats of up to 64 bits, not their
    // exact size. It is only used to size the source buffer; uncompressed uploads pass no byte
    // count to GL.
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 8;
}

// Texels that vary (a picture of one colour could be read from fewer cache lines than a real one).
std::vector<std::uint8_t> PictureBytes(size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // A fixed seed gives the same bytes on every run, so timings compare like with like. It must
    // not be zero: the shifts and exclusive-ors below would then yield zero for ever.
    std::uint32_t state = 0x2545F491u;
    for (std::uint8_t& byte : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}
} // namespace

// The GL names belong to this context, so it is made current before they are deleted, and deleted
// itself before the window goes. Names still 0 are ignored by the GL delete calls. A window that
// was lent is left for its owner to destroy.
GLFillRenderer::~GLFillRenderer()
{
    if (context_)
    {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        DeleteTargets();
        gl_.DeleteTextures(1, &sprite_);
        DeletePictures();
        const GLuint buffers[] = {corners_, rects_, quads_};
        gl_.DeleteBuffers(3, buffers);
        const GLuint arrays[] = {vertexArray_, quadVertexArray_};
        gl_.DeleteVertexArrays(2, arrays);
        gl_.DeleteProgram(rectProgram_.name);
        gl_.DeleteProgram(quadProgram_.name);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ && ownsWindow_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Links the given vertex shader with the shared fragment shader and keeps the uniform locations,
// so drawing needs no lookups by name. Returns false when linking gives no program.
bool GLFillRenderer::BuildProgram(const char* vertexShader, Program& program)
{
    program.name = plaingl::LinkProgram(gl_, vertexShader, kFragmentShader);
    if (!program.name)
        return false;
    // Uniform1i writes to the program in use, so this has to come first. The sampler stays on unit
    // 0, the unit DrawFrame makes active.
    gl_.UseProgram(program.name);
    gl_.Uniform1i(gl_.GetUniformLocation(program.name, "image"), 0);
    program.targetSizeLocation = gl_.GetUniformLocation(program.name, "targetSize");
    program.uvRectLocation = gl_.GetUniformLocation(program.name, "uvRect");
    return true;
}

void GLFillRenderer::MakeSprite()
{
    const std::vector<std::uint32_t> pixels = SpritePixels();
    gl_.GenTextures(1, &sprite_);
    gl_.BindTexture(GL_TEXTURE_2D, sprite_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpriteSize, kSpriteSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   pixels.data());
    // The default minifying filter expects a full mipmap chain; with a single level the texture
    // would be incomplete and could not be sampled properly.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// Returns the texture for a picture, making it on the first request and finding it by size, format
// and level count afterwards. Creation happens inside the step that first uses the picture, so
// that step's recorded time includes the upload. The new texture is left bound.
GLuint GLFillRenderer::Picture(const FillPicture& picture)
{
    const auto key = std::make_tuple(picture.width, picture.height, picture.format, picture.levels);
    if (const auto found = pictures_.find(key); found != pictures_.end())
        return found->second;
    const d3d9gl::GLFormat* format = d3d9gl::FindGLFormat(picture.format);
    if (!format)
        format = d3d9gl::FindGLFormat(D3DFMT_A8R8G8B8);
    // A level count of 0 is treated as one level, though the cache key keeps the 0 and so holds it
    // apart from a request for 1.
    const UINT levels = picture.levels > 0 ? picture.levels : 1;
    GLuint texture = 0;
    gl_.GenTextures(1, &texture);
    gl_.BindTexture(GL_TEXTURE_2D, texture);
    // One buffer, sized for level 0, feeds every level; the smaller ones read only its beginning.
    const std::vector<std::uint8_t> bytes = PictureBytes(LevelBytes(
        picture.format, static_cast<GLsizei>(picture.width), static_cast<GLsizei>(picture.height)));
    for (UINT level = 0; level < levels; ++level)
    {
        // Sides stop at 1 while the other side goes on shrinking: 256 x 16 at level 5 is 8 x 1,
        // not 8 x 0.
        const GLsizei w = std::max(1, static_cast<GLsizei>(picture.width >> level));
        const GLsizei h = std::max(1, static_cast<GLsizei>(picture.height >> level));
        const auto l = static_cast<GLint>(level);
        // A zero transfer format marks a block-compressed entry, which needs the other upload call
        // and an exact byte count.
        if (format->format == 0)
            gl_.CompressedTexImage2D(GL_TEXTURE_2D, l, format->internalFormat, w, h, 0,
                                     static_cast<GLsizei>(LevelBytes(picture.format, w, h)), bytes.data());
        else
            gl_.TexImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(format->internalFormat), w, h, 0,
                           format->format, format->type, bytes.data());
    }
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      levels > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Tells GL where the chain ends. Without it, a chain that stops before 1 x 1 would count as
    // incomplete when the mipmapped filter is used.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    pictures_.emplace(key, texture);
    return texture;
}

void GLFillRenderer::DeletePictures()
{
    for (const auto& [key, texture] : pictures_)
        gl_.DeleteTextures(1, &texture);
    pictures_.clear();
}

// The steps depend on each other: SDL video, context attributes, window, context, entry points,
// then GL objects. On failure it returns at once and leaves what was already made to the
// destructor.
bool GLFillRenderer::Initialise(UINT windowWidth, UINT windowHeight, FillWindow window)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // SDL reads these attributes when the window and context are created, so they are set
    // beforehand.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // No depth or stencil is asked of the window; off-screen targets get their own renderbuffer in
    // MakeTargets.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    window_ = plaingl::OpenWindow("plain fills", static_cast<int>(windowWidth),
                                  static_cast<int>(windowHeight), window, ownsWindow_);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_ || !gl_.Load())
        return false;
    drawBuffers_ = reinterpret_cast<PFNGLDRAWBUFFERSPROC>(SDL_GL_GetProcAddress("glDrawBuffers"));
    drawArraysInstanced_ =
        reinterpret_cast<PFNGLDRAWARRAYSINSTANCEDPROC>(SDL_GL_GetProcAddress("glDrawArraysInstanced"));
    if (!drawBuffers_ || !drawArraysInstanced_)
        return false;
    // Turns off waiting for vertical sync, which would otherwise round frame times up to the
    // display's refresh.
    SDL_GL_SetSwapInterval(0);
    if (!BuildProgram(kQuadVertexShader, quadProgram_) || !BuildProgram(kVertexShader, rectProgram_))
        return false;
    MakeSprite();
    // Strip order: top left, top right, bottom left, bottom right, so four vertices make the two
    // triangles of a quad.
    const float corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    GLuint buffers[3];
    gl_.GenBuffers(3, buffers);
    corners_ = buffers[0];
    rects_ = buffers[1];
    quads_ = buffers[2];
    gl_.BindBuffer(GL_ARRAY_BUFFER, corners_);
    gl_.BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // The pointer calls that follow record whichever buffer is bound to GL_ARRAY_BUFFER, and
    // MakeVertexArray leaves quads_ there. Only the buffer's name is recorded, so DrawInstances
    // can give it new storage later without setting the attributes again.
    MakeVertexArray(quadVertexArray_, quads_);
    gl_.EnableVertexAttribArray(kQuadTopLocation);
    gl_.VertexAttribPointer(kQuadTopLocation, 4, GL_FLOAT, GL_FALSE, sizeof(FillQuad), nullptr);
    // A divisor of 1 steps the attribute once per instance; without it each corner of the strip
    // would read a different record.
    gl_.VertexAttribDivisor(kQuadTopLocation, 1);
    gl_.EnableVertexAttribArray(kQuadBottomLocation);
    // Skips the first two points, the top edge, so this attribute starts at the bottom pair.
    gl_.VertexAttribPointer(kQuadBottomLocation, 4, GL_FLOAT, GL_FALSE, sizeof(FillQuad),
                            reinterpret_cast<const void*>(2 * sizeof(FillPoint)));
    gl_.VertexAttribDivisor(kQuadBottomLocation, 1);
    MakeVertexArray(vertexArray_, rects_);
    gl_.EnableVertexAttribArray(kRectLocation);
    gl_.VertexAttribPointer(kRectLocation, 4, GL_FLOAT, GL_FALSE, sizeof(FillRect), nullptr);
    gl_.VertexAttribDivisor(kRectLocation, 1);
    // All geometry has the same depth, so LEQUAL lets later quads pass over earlier ones that
    // wrote depth. With GL's default, LESS, they would be rejected.
    gl_.DepthFunc(GL_LEQUAL);
    return gl_.GetError() == GL_NO_ERROR;
}

// A vertex array reading the strip's corners, left bound with the instance buffer for the caller's
// instance attributes.
void GLFillRenderer::MakeVertexArray(GLuint& array, GLuint instances)
{
    gl_.GenVertexArrays(1, &array);
    gl_.BindVertexArray(array);
    gl_.BindBuffer(GL_ARRAY_BUFFER, corners_);
    gl_.EnableVertexAttribArray(kCornerLocation);
    gl_.VertexAttribPointer(kCornerLocation, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instances);
}

// Framebuffers go first and the cache is emptied with the targets: its keys are indices into
// targets_, and a stale entry would hand back a framebuffer attached to the old textures.
void GLFillRenderer::DeleteTargets()
{
    for (const auto& [key, framebuffer] : framebuffers_)
        gl_.DeleteFramebuffers(1, &framebuffer);
    framebuffers_.clear();
    for (const Target& target : targets_)
    {
        if (target.colour)
            gl_.DeleteTextures(1, &target.colour);
        if (target.depth)
            gl_.DeleteRenderbuffers(1, &target.depth);
    }
    targets_.clear();
}

// Replaces all targets with those of the plan, in the same order, so that an index in a step is
// also an index into targets_. New textures have undefined contents until a step clears or covers
// them.
void GLFillRenderer::MakeTargets(const std::vector<FillTarget>& targets)
{
    DeleteTargets();
    const d3d9gl::GLFormat* depthFormat = d3d9gl::FindGLFormat(D3DFMT_D24S8);
    for (const FillTarget& desc : targets)
    {
        Target target;
        target.desc = desc;
        if (desc.window)
        {
            // The window has no texture or renderbuffer of its own here; its entry only holds the
            // index and size, with both names left at 0.
            targets_.push_back(target);
            continue;
        }
        const d3d9gl::GLFormat* format = d3d9gl::FindGLFormat(desc.format);
        const auto w = static_cast<GLsizei>(desc.width);
        const auto h = static_cast<GLsizei>(desc.height);
        gl_.GenTextures(1, &target.colour);
        gl_.BindTexture(GL_TEXTURE_2D, target.colour);
        // A format without a GL match becomes plain 8-bit RGBA.
        gl_.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format ? format->internalFormat : GL_RGBA8), w, h,
                       0, format ? format->format : GL_BGRA, format ? format->type : GL_UNSIGNED_BYTE,
                       nullptr);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (desc.depthStencil && depthFormat)
        {
            gl_.GenRenderbuffers(1, &target.depth);
            gl_.BindRenderbuffer(GL_RENDERBUFFER, target.depth);
            gl_.RenderbufferStorage(GL_RENDERBUFFER, depthFormat->internalFormat, w, h);
        }
        targets_.push_back(target);
    }
}

// Returns the framebuffer for a target and an optional second one, with -1 for none, and caches it
// per pair. Callers bind the result themselves, since a cached one is returned without being
// bound. A new one is left bound for drawing.
GLuint GLFillRenderer::Framebuffer(int target, int second)
{
    const auto key = std::make_tuple(target, second);
    if (const auto found = framebuffers_.find(key); found != framebuffers_.end())
        return found->second;
    // The window's: the default framebuffer, drawing into its back buffer.
    if (targets_[static_cast<size_t>(target)].desc.window)
        return 0;
    GLuint framebuffer = 0;
    gl_.GenFramebuffers(1, &framebuffer);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const Target& first = targets_[static_cast<size_t>(target)];
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.colour, 0);
    // The depth format D24S8 holds depth and stencil together, so one renderbuffer fills the
    // combined attachment point. The second target's own depth buffer is not attached.
    if (first.depth)
        gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                    first.depth);
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    if (second >= 0)
        gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D,
                                 targets_[static_cast<size_t>(second)].colour, 0);
    // The draw buffer list is part of the framebuffer object, so setting it once at creation is
    // enough.
    drawBuffers_(second >= 0 ? 2 : 1, attachments);
    framebuffers_.emplace(key, framebuffer);
    return framebuffer;
}

void GLFillRenderer::ApplyBlend(const FillBlend& blend)
{
    if (!blend.enabled)
    {
        gl_.Disable(GL_BLEND);
        return;
    }
    gl_.Enable(GL_BLEND);
    // Without separate alpha, the alpha channel follows the colour's operation and factors, as in
    // Direct3D 9. GL takes both sets in one call, so the colour values are simply repeated.
    const DWORD alphaOp = blend.separateAlpha ? blend.alphaOp : blend.op;
    const DWORD alphaSource = blend.separateAlpha ? blend.alphaSource : blend.source;
    const DWORD alphaDestination = blend.separateAlpha ? blend.alphaDestination : blend.destination;
    gl_.BlendEquationSeparate(d3d9gl::BlendEquation(blend.op), d3d9gl::BlendEquation(alphaOp));
    gl_.BlendFuncSeparate(d3d9gl::BlendFactor(blend.source), d3d9gl::BlendFactor(blend.destination),
                          d3d9gl::BlendFactor(alphaSource), d3d9gl::BlendFactor(alphaDestination));
}

// Clears colour, and depth and stencil where the target has them, over the whole target or just
// the step's rectangles. Only step.target is cleared; a second target is not touched.
void GLFillRenderer::Clear(const FillStep& step)
{
    const Target& target = targets_[static_cast<size_t>(step.target)];
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(step.target, -1));
    gl_.Viewport(0, 0, static_cast<GLsizei>(target.desc.width), static_cast<GLsizei>(target.desc.height));
    // GL's clear obeys the depth mask, and an earlier draw may have switched it off; depth would
    // then keep its old values.
    gl_.DepthMask(GL_TRUE);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl_.ClearDepth(1.0);
    gl_.ClearStencil(0);
    const GLbitfield mask =
        GL_COLOR_BUFFER_BIT | (target.depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0u);
    if (step.rects.empty())
    {
        gl_.Clear(mask);
        return;
    }
    // Part of the target: a scissored clear of each rectangle.
    gl_.Enable(GL_SCISSOR_TEST);
    for (const FillRect& rect : step.rects)
    {
        // Scissor takes an origin and a size, not two corners: left 10, right 50 gives x = 10 and
        // a width of 40. Rows need no flipping, because drawing also puts pixel row 0 at GL's row
        // 0.
        gl_.Scissor(static_cast<GLint>(rect.left), static_cast<GLint>(rect.top),
                    static_cast<GLsizei>(rect.right - rect.left),
                    static_cast<GLsizei>(rect.bottom - rect.top));
        gl_.Clear(mask);
    }
    // The scissor test would also clip later draws and the blit in Present, so it is not left on.
    gl_.Disable(GL_SCISSOR_TEST);
}

void GLFillRenderer::UseProgram(const Program& program, const FillStep& step)
{
    const Target& target = targets_[static_cast<size_t>(step.target)];
    gl_.UseProgram(program.name);
    // The temporary array lives until the end of this full expression, long enough for GL to copy
    // the two floats.
    gl_.Uniform2fv(
        program.targetSizeLocation, 1,
        std::array<float, 2>{static_cast<float>(target.desc.width), static_cast<float>(target.desc.height)}
            .data());
    gl_.Uniform4f(program.uvRectLocation, step.uv.left, step.uv.top, step.uv.right, step.uv.bottom);
}

// Sets up target, blending, depth and texture once, then draws the step's rectangles and after
// them its quads, so quads land on top where they overlap. A step with neither changes no state.
void GLFillRenderer::DrawRects(const FillStep& step)
{
    if (step.rects.empty() && step.quads.empty())
        return;
    const Target& target = targets_[static_cast<size_t>(step.target)];
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(step.target, step.secondTarget));
    gl_.Viewport(0, 0, static_cast<GLsizei>(target.desc.width), static_cast<GLsizei>(target.desc.height));
    ApplyBlend(step.blend);
    if (step.depthTest && target.depth)
        gl_.Enable(GL_DEPTH_TEST);
    else
        gl_.Disable(GL_DEPTH_TEST);
    // GL writes depth only while the depth test is enabled, so this flag has no effect when the
    // test was switched off above.
    gl_.DepthMask(step.depthWrite ? GL_TRUE : GL_FALSE);
    // The texture comes from another target if one is named, then from the step's picture if it
    // has a width, and otherwise from the built-in sprite.
    if (step.sourceTarget >= 0)
        gl_.BindTexture(GL_TEXTURE_2D, targets_[static_cast<size_t>(step.sourceTarget)].colour);
    else
        gl_.BindTexture(GL_TEXTURE_2D, step.picture.width > 0 ? Picture(step.picture) : sprite_);
    DrawInstances(step, rectProgram_, vertexArray_, rects_, step.rects.data(), step.rects.size(),
                  sizeof(FillRect));
    DrawInstances(step, quadProgram_, quadVertexArray_, quads_, step.quads.data(), step.quads.size(),
                  sizeof(FillQuad));
}

// One instanced strip of four corners per instance record.
void GLFillRenderer::DrawInstances(const FillStep& step, const Program& program, GLuint array, GLuint buffer,
                                   const void* records, size_t count, size_t recordBytes)
{
    // DrawRects calls this for both kinds, and a step often has just one of them.
    if (count == 0)
        return;
    UseProgram(program, step);
    gl_.BindVertexArray(array);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
    // New storage each draw, as a streaming renderer would, so no draw waits for an earlier one.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * recordBytes), records, GL_STREAM_DRAW);
    // Three records give 3 instances of 4 vertices, or 6 triangles, from a single call.
    drawArraysInstanced_(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
}

// An off-screen target is copied into the window's back buffer before the swap; a window target
// already is that buffer. Both ways end by waiting for the GPU, so a frame's work does not run on
// into the next.
void GLFillRenderer::Present(int target)
{
    const Target& shown = targets_[static_cast<size_t>(target)];
    if (shown.desc.window)
    {
        SDL_GL_SwapWindow(window_);
        WaitForDrawing();
        return;
    }
    // Framebuffer may create the object and leave it bound for drawing, so the draw binding is set
    // back to the window only after this call.
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(target, -1));
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const auto w = static_cast<GLint>(shown.desc.width);
    const auto h = static_cast<GLint>(shown.desc.height);
    const auto ww = static_cast<GLint>(windowWidth_);
    const auto wh = static_cast<GLint>(windowHeight_);
    // The destination runs from wh down to 0, which flips the image: row 0 of the target is the
    // top row of the picture, while GL puts row 0 of a window at the bottom. Equal sizes copy
    // texel for texel; other sizes are filtered.
    gl_.BlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                        w == ww && h == wh ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    WaitForDrawing();
}

void GLFillRenderer::WaitForDrawing()
{
    GLsync fence = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Waits in slices of 1,000,000 ns, one millisecond, and goes round again only on a timeout; a
    // signalled fence or an error ends the loop. The flush bit makes sure the fence is sent to the
    // GPU, without which the wait might never finish.
    while (gl_.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED)
    {
    }
    gl_.DeleteSync(fence);
}

// The window can only be drawn into alone: it is neither read as a texture nor a second target.
bool GLFillRenderer::UsableStep(const FillStep& step) const
{
    // Negative indices mean no target and count as not the window. Indices past the end must be
    // ruled out by the caller, as DrawFrame does before calling.
    const auto isWindow = [this](int target)
    { return target >= 0 && targets_[static_cast<size_t>(target)].desc.window; };
    return !isWindow(step.sourceTarget) && !isWindow(step.secondTarget) &&
           !(isWindow(step.target) && step.secondTarget >= 0);
}

// Returns false at the first step it cannot draw, leaving the earlier steps drawn and nothing
// presented. On success the result also depends on GL having recorded no error.
bool GLFillRenderer::DrawFrame(const FillPlan& plan, std::vector<double>* stepMs)
{
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    bool same = plan.targets.size() == targets_.size();
    for (size_t i = 0; same && i < targets_.size(); ++i)
    {
        const FillTarget& a = plan.targets[i];
        const FillTarget& b = targets_[i].desc;
        same = a.width == b.width && a.height == b.height && a.format == b.format &&
               a.depthStencil == b.depthStencil;
    }
    if (!same)
        MakeTargets(plan.targets);
    const auto count = static_cast<int>(targets_.size());
    if (plan.presentTarget < 0 || plan.presentTarget >= count)
        return false;
    gl_.ActiveTexture(GL_TEXTURE0);
    if (stepMs)
        stepMs->clear();
    for (const FillStep& step : plan.steps)
    {
        if (step.target < 0 || step.target >= count || step.secondTarget >= count ||
            step.sourceTarget >= count || !UsableStep(step))
            return false;
        const auto start = std::chrono::steady_clock::now();
        if (step.kind == FillStep::Kind::Clear)
            Clear(step);
        else
            DrawRects(step);
        if (stepMs)
        {
            // The wait makes the time cover the GPU's work and not just the issuing of calls. It
            // also stops steps from overlapping, so the sum can exceed the time of the same frame
            // drawn without stepMs. Presenting is not part of any entry.
            WaitForDrawing();
            stepMs->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    Present(plan.presentTarget);
    return gl_.GetError() == GL_NO_ERROR;
}

} // namespace fillbench
