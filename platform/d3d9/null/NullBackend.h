/*
 * Declares a backend that runs the device without a window, a driver or a GPU. CreateStorage makes
 * the memory images that the region, clear and blit calls then work on, while buffers, programs
 * and queries are placeholders. The log is the only state the backend itself holds.
 */
#pragma once

// The null device: every image lives in memory, so locks, clears, copies and read-backs work and
// can be checked; draws only go into the log.

#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DrawLog.h"

namespace d3d9core
{

class NullBackend final : public Backend
{
public:
    // True on any thread: the methods work on plain memory and need no graphics context to be
    // current.
    bool CallableHere() const override { return true; }
    bool SupportsFormat(D3DFORMAT format, UINT caps) const override;
    // The pointer leads into this object, so it must not be deleted or used after the backend is
    // gone.
    DrawLog* Log() override { return &log_; }

    HRESULT ConfigurePresentation(D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT Present(Storage& backBuffer) override;

    HRESULT CreateStorage(const StorageDesc& desc, std::unique_ptr<Storage>& storage) override;
    HRESULT ReadRegion(Storage& storage, UINT level, const Region& region, BYTE* destination, UINT rowPitch,
                       UINT slicePitch) override;
    HRESULT WriteRegion(Storage& storage, UINT level, const Region& region, const BYTE* source, UINT rowPitch,
                        UINT slicePitch) override;
    // Does nothing: the smaller levels keep whatever was last written to them.
    void GenerateMipmaps(Storage& storage) override;

    HRESULT Clear(const TargetBinding& target, const std::vector<RECT>& rects, DWORD flags, D3DCOLOR colour,
                  float z, DWORD stencil) override;
    HRESULT Blit(Storage& source, UINT sourceLevel, const RECT& sourceRect, Storage& destination,
                 UINT destinationLevel, const RECT& destinationRect, D3DTEXTUREFILTERTYPE filter) override;

    HRESULT CreateBuffer(UINT size, bool indices, std::unique_ptr<BackendObject>& buffer) override;
    void UpdateBuffer(BackendObject* buffer, UINT offset, UINT size, const BYTE* data, bool discard) override;

    HRESULT CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                          const std::vector<UniformInfo>& uniforms, std::unique_ptr<BackendObject>& program,
                          std::string& infoLog) override;

    HRESULT CreateEventQuery(std::unique_ptr<BackendObject>& query) override;
    void IssueEventQuery(BackendObject* query) override;
    bool EventQueryDone(BackendObject* query, bool flush) override;

    HRESULT Draw(const DrawCall& call, DeviceState& state) override;

private:
    // The methods of this class add nothing here; entries come only through the pointer that Log
    // hands out.
    DrawLog log_;
};

} // namespace d3d9core
