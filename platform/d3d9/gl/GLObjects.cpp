/*
 * Ties OpenGL names to the lifetime of the C++ objects that hold them. Constructors only record
 * what they are given, and destructors hand the names back to the owning GLBackend, so the backend
 * must outlive these objects.
 */
#include "platform/d3d9/gl/GLObjects.h"

#include "platform/d3d9/gl/GLBackend.h"

#include <atomic>

namespace d3d9gl
{

std::uint64_t NextBufferSerial()
{
    // Serials start at 1, leaving 0 to mean no buffer. Relaxed order is enough because only
    // uniqueness matters.
    static std::atomic<std::uint64_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

GLStorage::GLStorage(const d3d9core::StorageDesc& desc, GLBackend& owner, const GLFormat& format)
    : d3d9core::Storage(desc), backend(owner), glFormat(format)
{
}

GLStorage::~GLStorage()
{
    if (name)
        backend.ReleaseStorage(*this);
}

GLBuffer::GLBuffer(GLBackend& owner, GLuint bufferName, UINT bytes)
    : backend(owner), name(bufferName), size(bytes), serial(NextBufferSerial())
{
}

GLBuffer::~GLBuffer()
{
    if (wordTexture)
        backend.DeleteObject(GLObjectKind::Texture, wordTexture);
    backend.DeleteObject(GLObjectKind::Buffer, name);
}

GLQuery::~GLQuery()
{
    if (sync)
        backend.DeleteObject(GLObjectKind::Sync, 0, sync);
}

// The search for gl_PointSize reads the member, since the parameter has been moved from by then;
// this relies on vertexSource being declared before writesPointSize.
GLProgram::GLProgram(GLBackend& owner, std::string vertex, std::string fragment,
                     std::vector<std::string> uniforms)
    : backend(owner), vertexSource(std::move(vertex)), fragmentSource(std::move(fragment)),
      uniformNames(std::move(uniforms)),
      writesPointSize(vertexSource.find("gl_PointSize") != std::string::npos)
{
}

GLProgram::~GLProgram()
{
    for (const GLProgramVariant& variant : variants)
    {
        // Name 0 means the slot holds no program to delete.
        if (variant.name)
            backend.DeleteObject(GLObjectKind::Program, variant.name);
    }
    for (const GLExpandedVariant& expandedVariant : expanded)
    {
        if (expandedVariant.variant.name)
            backend.DeleteObject(GLObjectKind::Program, expandedVariant.variant.name);
    }
}

GLVertexArray::~GLVertexArray()
{
    backend.DeleteObject(GLObjectKind::VertexArray, name);
}

} // namespace d3d9gl
