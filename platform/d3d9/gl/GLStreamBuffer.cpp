/*
 * Hands out consecutive, aligned pieces of one buffer, and starts again at 0 in fresh storage when
 * the next piece does not fit.
 */
#include "platform/d3d9/gl/GLStreamBuffer.h"

#include "platform/d3d9/gl/GLObjects.h"

#include <algorithm>

namespace d3d9gl
{
namespace
{
constexpr unsigned kInitialCapacity = 1u << 20;
constexpr unsigned kAlignment = 16;
} // namespace

GLStreamBuffer::GLStreamBuffer(const GLFunctions& gl) : gl_(gl), serial_(NextBufferSerial())
{
    gl_.GenBuffers(1, &name_);
}

GLStreamBuffer::~GLStreamBuffer()
{
    gl_.DeleteBuffers(1, &name_);
}

std::uintptr_t GLStreamBuffer::Upload(const void* data, unsigned size)
{
    // Uploads go through the copy-write binding, which no draw state depends on.
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, name_);
    // Rounds up to a multiple of 16: an end at 20 gives 32. The result can pass the capacity, so
    // that is tested first; the unsigned subtraction would otherwise wrap.
    unsigned offset = (offset_ + kAlignment - 1) / kAlignment * kAlignment;
    if (capacity_ == 0 || offset > capacity_ || size > capacity_ - offset)
    {
        // Capacity never shrinks, and one oversized upload raises it for good.
        capacity_ = std::max({capacity_, kInitialCapacity, size});
        gl_.BufferData(GL_COPY_WRITE_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
        offset = 0;
    }
    gl_.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data);
    offset_ = offset + size;
    return offset;
}

} // namespace d3d9gl
