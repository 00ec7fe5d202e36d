#pragma once

// Counts the batches of work the driver is given. A software rasteriser takes draws and clears into
// one framebuffer as one batch and finishes it before it takes the next (a change of framebuffer,
// a copy, a read-back or a present ends it): each batch costs its threads a fixed wait, whatever it
// draws, so the count is part of a frame's cost.

#include "platform/d3d9/gl/GLFunctions.h"

#include <cstdint>

namespace d3d9gl
{

class GLWorkBatches
{
public:
    // A draw or a clear into the framebuffer.
    void Work(GLuint framebuffer)
    {
        if (framebuffer != open_)
        {
            ++count_;
            open_ = framebuffer;
        }
    }
    // A copy between images (a present's to the window too): a batch of its own.
    void Copy()
    {
        ++count_;
        open_ = kNone;
    }
    // A read-back: the open batch is finished first.
    void Close() { open_ = kNone; }
    std::uint64_t Count() const { return count_; }

private:
    static constexpr GLuint kNone = ~GLuint{0};
    GLuint open_ = kNone;
    std::uint64_t count_ = 0;
};

} // namespace d3d9gl
