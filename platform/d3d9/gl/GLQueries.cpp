#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/gl/GLBackend.h"

namespace d3d9gl
{
namespace
{
// A flushed poll that finds the work unfinished waits this long for it before it answers. Callers spin
// on the flushed poll until the work is done; the rasteriser of a software driver runs on the same
// processors, and a caller that spins takes one of them away from it for the whole wait.
constexpr GLuint64 kFlushedPollWaitNs = 250000;
} // namespace

HRESULT GLBackend::CreateEventQuery(std::unique_ptr<d3d9core::BackendObject>& query)
{
    query = std::make_unique<GLQuery>(*this);
    return D3D_OK;
}

void GLBackend::IssueEventQuery(d3d9core::BackendObject* query)
{
    Enter();
    auto* glQuery = static_cast<GLQuery*>(query);
    if (glQuery->sync)
        GL().DeleteSync(glQuery->sync);
    glQuery->sync = GL().FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

bool GLBackend::EventQueryDone(d3d9core::BackendObject* query, bool flush)
{
    Enter();
    auto* glQuery = static_cast<GLQuery*>(query);
    if (!glQuery->sync)
        return true;
    const GLenum result = GL().ClientWaitSync(glQuery->sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0,
                                              flush ? kFlushedPollWaitNs : 0);
    return result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED || result == GL_WAIT_FAILED;
}

} // namespace d3d9gl
