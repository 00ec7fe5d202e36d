#include "platform/d3d9/gl/GLPendingClears.h"

#include <algorithm>
#include <iterator>

namespace d3d9gl
{
namespace
{
constexpr GLbitfield kDepthStencilBits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
// From this many rectangles on, a colour clear is one fill: each scissored clear is a draw of its own
// in a software rasteriser.
constexpr std::size_t kFewestFilledRects = 2;

bool Attaches(const GLClear& clear, GLuint image, bool renderbuffer)
{
    if (image == 0)
        return false;
    if (renderbuffer)
        return clear.depth == image;
    return std::find(clear.colours.begin(), clear.colours.end(), image) != clear.colours.end();
}

bool Writes(const GLClear& clear, GLuint image, bool renderbuffer)
{
    const GLbitfield bits = renderbuffer ? kDepthStencilBits : GL_COLOR_BUFFER_BIT;
    return (clear.mask & bits) != 0 && Attaches(clear, image, renderbuffer);
}

bool WritesAnyOf(const GLClear& clear, const std::array<GLuint, kDrawBuffers>& colours, GLuint depth)
{
    return Writes(clear, depth, true) ||
           std::any_of(colours.begin(), colours.end(),
                       [&](GLuint colour) { return Writes(clear, colour, false); });
}

// Whether `clear` writes an image `other` writes.
bool WritesAnyOf(const GLClear& clear, const GLClear& other)
{
    std::array<GLuint, kDrawBuffers> colours{};
    if (other.mask & GL_COLOR_BUFFER_BIT)
        colours = other.colours;
    return WritesAnyOf(clear, colours, (other.mask & kDepthStencilBits) ? other.depth : 0);
}

bool WritesLevel(const GLClear& clear, GLuint colour, GLint level)
{
    for (std::size_t i = 0; i < clear.colours.size(); ++i)
    {
        if (clear.colours[i] == colour && clear.levels[i] == level)
            return true;
    }
    return false;
}

// The clear's rectangle in the framebuffer's rows: the window's run bottom first.
Rect FramebufferRect(const GLClear& clear, std::size_t i)
{
    Rect rect = clear.rects[i];
    if (clear.windowRows != 0)
        rect.y = clear.windowRows - rect.y - rect.height;
    return rect;
}

bool FillsInOneDraw(const GLClear& clear)
{
    return clear.mask == GL_COLOR_BUFFER_BIT && clear.rects.size() >= kFewestFilledRects &&
           std::none_of(clear.whole.begin(), clear.whole.end(), [](bool whole) { return whole; });
}

// Whether `later` writes every texel `earlier` writes, so that doing `earlier` first changes nothing.
bool Covers(const GLClear& later, const GLClear& earlier)
{
    if (!later.coversImages)
        return false;
    if ((earlier.mask & GL_COLOR_BUFFER_BIT) != 0)
    {
        if (!(later.mask & GL_COLOR_BUFFER_BIT))
            return false;
        for (std::size_t i = 0; i < earlier.colours.size(); ++i)
        {
            if (earlier.colours[i] != 0 && !WritesLevel(later, earlier.colours[i], earlier.levels[i]))
                return false;
        }
    }
    const GLbitfield depthBits = earlier.mask & kDepthStencilBits;
    return depthBits == 0 || (later.depth == earlier.depth && (later.mask & depthBits) == depthBits);
}
} // namespace

template <typename Predicate> void GLPendingClears::DoWhere(Predicate predicate)
{
    // A clear held through most of the frame is asked about at every draw: most asks find nothing.
    if (std::none_of(held_.begin(), held_.end(), predicate))
        return;
    // Held clears are few (one or two a frame): a pass in order keeps the order of those done.
    const auto firstDone = std::stable_partition(held_.begin(), held_.end(),
                                                 [&](const GLClear& clear) { return !predicate(clear); });
    for (auto it = firstDone; it != held_.end(); ++it)
        Do(*it);
    held_.erase(firstDone, held_.end());
}

void GLPendingClears::Hold(GLClear clear)
{
    const auto otherWrites = [&](const GLClear& held)
    { return held.framebuffer != clear.framebuffer && WritesAnyOf(held, clear); };
    DoWhere([&](const GLClear& held) { return otherWrites(held) && !Covers(clear, held); });
    held_.erase(std::remove_if(held_.begin(), held_.end(), otherWrites), held_.end());
    // Nothing has used the images of a held clear since it was held: one this clear covers is lost.
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                               [&](const GLClear& held)
                               { return held.framebuffer == clear.framebuffer && Covers(clear, held); }),
                held_.end());
    held_.push_back(std::move(clear));
}

void GLPendingClears::BeforeDrawInto(GLuint framebuffer, const std::array<GLuint, kDrawBuffers>& colours,
                                     GLuint depth)
{
    if (held_.empty())
        return;
    DoWhere([&](const GLClear& held)
            { return held.framebuffer != framebuffer && WritesAnyOf(held, colours, depth); });
    DoWhere([&](const GLClear& held) { return held.framebuffer == framebuffer; });
}

void GLPendingClears::Touch(GLuint image, bool renderbuffer)
{
    if (!held_.empty())
        DoWhere([&](const GLClear& held) { return Writes(held, image, renderbuffer); });
}

void GLPendingClears::Forget(GLuint image, bool renderbuffer)
{
    if (!held_.empty())
        DoWhere([&](const GLClear& held) { return Attaches(held, image, renderbuffer); });
}

void GLPendingClears::DoAllButWhole()
{
    if (!held_.empty())
        DoWhere([](const GLClear& held) { return !held.coversImages; });
}

void GLPendingClears::DoAll()
{
    DoWhere([](const GLClear&) { return true; });
}

std::vector<GLClear> GLPendingClears::Take(GLuint framebuffer)
{
    const auto firstTaken = std::stable_partition(
        held_.begin(), held_.end(), [&](const GLClear& clear) { return clear.framebuffer != framebuffer; });
    std::vector<GLClear> taken(std::make_move_iterator(firstTaken), std::make_move_iterator(held_.end()));
    held_.erase(firstTaken, held_.end());
    return taken;
}

void GLPendingClears::Do(const GLClear& clear)
{
    state_.BindDrawFramebuffer(clear.framebuffer);
    batches_.Work(clear.framebuffer);
    if (FillsInOneDraw(clear))
    {
        std::vector<Rect> rects;
        rects.reserve(clear.rects.size());
        for (std::size_t i = 0; i < clear.rects.size(); ++i)
            rects.push_back(FramebufferRect(clear, i));
        if (fill_.Fill(rects, clear.colour, clear.width, clear.height))
            return;
    }
    // A clear writes every channel, whatever the write masks of the render states say.
    if (clear.mask & GL_COLOR_BUFFER_BIT)
    {
        state_.SetColourMask(0xF);
        gl_.ClearColor(clear.colour[0], clear.colour[1], clear.colour[2], clear.colour[3]);
    }
    if (clear.mask & GL_DEPTH_BUFFER_BIT)
    {
        state_.SetDepth(false, true, GL_LESS);
        gl_.ClearDepth(clear.z);
    }
    if (clear.mask & GL_STENCIL_BUFFER_BIT)
    {
        state_.SetStencil(false, StencilFace{}, StencilFace{}, 0xFFFFFFFFu);
        gl_.ClearStencil(clear.stencil);
    }
    for (std::size_t i = 0; i < clear.rects.size(); ++i)
    {
        // A clear of the whole target goes without the scissor test, which lets the driver clear fast.
        state_.SetScissor(!clear.whole[i], FramebufferRect(clear, i));
        gl_.Clear(clear.mask);
    }
}

} // namespace d3d9gl
