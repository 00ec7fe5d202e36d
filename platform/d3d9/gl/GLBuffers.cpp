#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/gl/GLBackend.h"

namespace d3d9gl
{

HRESULT GLBackend::CreateBuffer(UINT size, bool /*indices*/, std::unique_ptr<d3d9core::BackendObject>& buffer)
{
    Enter();
    const GLFunctions& gl = GL();
    GLuint name = 0;
    gl.GenBuffers(1, &name);
    // Uploads use the copy-write binding so they never change a vertex array's element buffer.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
    gl.BufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    if (gl.GetError() == GL_OUT_OF_MEMORY)
    {
        gl.DeleteBuffers(1, &name);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    buffer = std::make_unique<GLBuffer>(*this, name, size);
    return D3D_OK;
}

void GLBackend::UpdateBuffer(d3d9core::BackendObject* buffer, UINT offset, UINT size, const BYTE* data,
                             bool discard)
{
    Enter();
    auto* glBuffer = static_cast<GLBuffer*>(buffer);
    const GLFunctions& gl = GL();
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, glBuffer->name);
    // A discarding lock gives the buffer new storage, so draws still reading the old one need not finish.
    if (discard)
        gl.BufferData(GL_COPY_WRITE_BUFFER, glBuffer->size, nullptr, GL_DYNAMIC_DRAW);
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, data);
}

} // namespace d3d9gl
