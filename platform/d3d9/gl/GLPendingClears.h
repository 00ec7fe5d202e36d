#pragma once

// Clears held back until the target they clear is next drawn into, so that they go to the driver in
// the same batch of work as that draw. A software rasteriser finishes every batch before it takes the
// next, and each batch costs its threads a fixed wait: a clear that reaches the driver on its own (a
// depth clear at the start of a frame whose target is drawn into last) costs that wait for nothing.
//
// A held clear is done first whenever anything else touches an image it writes: a draw into another
// framebuffer that has the image attached, a draw that samples it, a copy, a read-back or an upload,
// its deletion, a present of it. Clears held for the same framebuffer stay in their order; a clear of a
// whole target replaces an earlier held clear whose writes it covers.

#include "platform/d3d9/gl/GLRectFill.h"
#include "platform/d3d9/gl/GLState.h"
#include "platform/d3d9/gl/GLWorkBatches.h"

#include <array>
#include <vector>

namespace d3d9gl
{

// One clear as the driver is to get it: the framebuffer, what it writes and with which values.
struct GLClear
{
    GLuint framebuffer = 0;
    // The framebuffer's attachments: the texture names and levels of its colour images (0 where
    // none) and the renderbuffer of its depth and stencil (0 without). The mask says which it writes.
    std::array<GLuint, kDrawBuffers> colours{};
    std::array<GLint, kDrawBuffers> levels{};
    GLuint depth = 0;
    GLbitfield mask = 0;
    std::array<float, 4> colour{};
    float z = 1.0f;
    GLint stencil = 0;
    // The rectangles cleared; a rectangle marked whole covers the framebuffer without the scissor.
    std::vector<Rect> rects;
    std::vector<bool> whole;
    // Whether one of the rectangles covers every image it writes, to its last texel.
    bool coversImages = false;
    // The framebuffer's size: its first colour image's level, else its depth surface.
    GLsizei width = 0;
    GLsizei height = 0;
    // The rectangles keep Direct3D's rows, top first; into the window, whose rows run bottom first,
    // its height turns them over when the clear is done (0 for an image).
    GLint windowRows = 0;
};

class GLPendingClears
{
public:
    GLPendingClears(const GLFunctions& gl, GLState& state, GLWorkBatches& batches, GLRectFill& fill)
        : gl_(gl), state_(state), batches_(batches), fill_(fill)
    {
    }

    // Holds the clear back; a held clear of another framebuffer that writes one of its images is done
    // first, or dropped when this one covers all it wrote.
    void Hold(GLClear clear);
    // Before a draw into `framebuffer`, whose attachments are `colours` and `depth`: does the held
    // clears of other framebuffers that write those images, then this framebuffer's own (leaving it
    // bound).
    void BeforeDrawInto(GLuint framebuffer, const std::array<GLuint, kDrawBuffers>& colours, GLuint depth);
    // Does every held clear that writes the image (a texture, or the renderbuffer of a depth surface).
    void Touch(GLuint image, bool renderbuffer);
    // Does every held clear whose framebuffer has the image attached: the image, and with it the
    // framebuffer, is about to go.
    void Forget(GLuint image, bool renderbuffer);
    void DoAll();
    // Does every held clear but those that cover all their images: the next clear of the same images
    // replaces such a clear, so one whose images nothing uses in between never reaches the driver.
    void DoAllButWhole();
    // Hands over the held clears of the framebuffer, in their order, without doing them.
    std::vector<GLClear> Take(GLuint framebuffer);
    void DropAll() { held_.clear(); }
    bool Empty() const { return held_.empty(); }

private:
    // Sends one clear to the driver now: a colour clear of several rectangles as one fill of them,
    // anything else as the driver's clear through the scissor of each rectangle.
    void Do(const GLClear& clear);
    template <typename Predicate> void DoWhere(Predicate predicate);

    const GLFunctions& gl_;
    GLState& state_;
    GLWorkBatches& batches_;
    GLRectFill& fill_;
    std::vector<GLClear> held_;
};

} // namespace d3d9gl
