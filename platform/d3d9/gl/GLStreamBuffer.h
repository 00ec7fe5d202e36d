#pragma once

// A buffer that user-pointer draws copy their vertices or indices into, front to back; when it is
// full the old storage is orphaned, so draws still reading it are not waited for.

#include "platform/d3d9/gl/GLFunctions.h"

#include <cstdint>

namespace d3d9gl
{

class GLStreamBuffer
{
public:
    explicit GLStreamBuffer(const GLFunctions& gl);
    ~GLStreamBuffer();
    GLStreamBuffer(const GLStreamBuffer&) = delete;
    GLStreamBuffer& operator=(const GLStreamBuffer&) = delete;

    GLuint Name() const { return name_; }
    std::uint64_t Serial() const { return serial_; }
    // Copies the bytes in and returns their offset in the buffer.
    std::uintptr_t Upload(const void* data, unsigned size);

private:
    const GLFunctions& gl_;
    GLuint name_ = 0;
    std::uint64_t serial_;
    unsigned capacity_ = 0;
    unsigned offset_ = 0;
};

} // namespace d3d9gl
