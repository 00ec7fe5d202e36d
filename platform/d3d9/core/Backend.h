#pragma once

// What a device asks of the implementation underneath it: storage for images and buffers, copies
// between memory and that storage, clears, stretch copies, draws, queries, programs and presentation.
// The device validates every call before it gets here.

#include "platform/d3d9/D3D9Color.h"
#include "platform/d3d9/D3D9RenderTargets.h"
#include "platform/d3d9/D3D9SamplerStates.h"
#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/core/Storage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace d3d9core
{

class DeviceState;
class DrawLog;
struct DrawCall;
struct UniformInfo;

// A backend's own object behind a buffer, query, program or declaration.
class BackendObject
{
public:
    virtual ~BackendObject() = default;
};

// The surfaces that clears and draws write to.
struct TargetBinding
{
    Storage* colour = nullptr;
    UINT colourLevel = 0;
    Storage* depth = nullptr;
    // Render targets 1 to 3 at [0] to [2]; null where none is bound.
    std::array<Storage*, D3D9_RENDER_TARGET_COUNT - 1> extraColour{};
    std::array<UINT, D3D9_RENDER_TARGET_COUNT - 1> extraLevel{};
};

class Backend
{
public:
    virtual ~Backend() = default;

    // Whether this thread may call in (the OpenGL backend works on the thread that made the device).
    virtual bool CallableHere() const = 0;
    // Whether a format may be used with all of the FormatCaps in `caps`.
    virtual bool SupportsFormat(D3DFORMAT format, UINT caps) const = 0;
    // The null device's log, or null.
    virtual DrawLog* Log() { return nullptr; }
    // How many batches of work the driver was given so far (0 where it does not count them).
    virtual std::uint64_t WorkBatches() const { return 0; }
    // How the presents went so far (zeros where the picture is not shown).
    virtual D3D9PresentPaths PresentPaths() const { return D3D9PresentPaths{}; }
    // The side in pixels of the largest point sprite a draw gives whole.
    virtual float MaxPointSize() const { return 64.0f; }

    // Window, back-buffer size and swap interval, at creation and at every reset. A windowed
    // back-buffer size of 0 is filled in from the window.
    virtual HRESULT ConfigurePresentation(D3DPRESENT_PARAMETERS& parameters) = 0;
    virtual HRESULT Present(Storage& backBuffer) = 0;

    virtual HRESULT CreateStorage(const StorageDesc& desc, std::unique_ptr<Storage>& storage) = 0;
    virtual HRESULT ReadRegion(Storage& storage, UINT level, const Region& region, BYTE* destination,
                               UINT rowPitch, UINT slicePitch) = 0;
    virtual HRESULT WriteRegion(Storage& storage, UINT level, const Region& region, const BYTE* source,
                                UINT rowPitch, UINT slicePitch) = 0;
    virtual void GenerateMipmaps(Storage& storage) = 0;

    // Rectangles are already clipped to the target, the viewport and the scissor rectangle.
    virtual HRESULT Clear(const TargetBinding& target, const std::vector<RECT>& rects, DWORD flags,
                          D3DCOLOR colour, float z, DWORD stencil) = 0;
    virtual HRESULT Blit(Storage& source, UINT sourceLevel, const RECT& sourceRect, Storage& destination,
                         UINT destinationLevel, const RECT& destinationRect, D3DTEXTUREFILTERTYPE filter) = 0;

    virtual HRESULT CreateBuffer(UINT size, bool indices, std::unique_ptr<BackendObject>& buffer) = 0;
    virtual void UpdateBuffer(BackendObject* buffer, UINT offset, UINT size, const BYTE* data,
                              bool discard) = 0;

    virtual HRESULT CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                  const std::vector<UniformInfo>& uniforms,
                                  std::unique_ptr<BackendObject>& program, std::string& infoLog) = 0;

    virtual HRESULT CreateEventQuery(std::unique_ptr<BackendObject>& query) = 0;
    virtual void IssueEventQuery(BackendObject* query) = 0;
    // With `flush` the backend may wait a short while (well under a millisecond) for the work to end
    // before it answers that it has not.
    virtual bool EventQueryDone(BackendObject* query, bool flush) = 0;

    virtual HRESULT Draw(const DrawCall& call, DeviceState& state) = 0;
    // Whether instanced draws may be made plain draws whose vertex stage finds its own instance (see
    // the OpenGL backend's GLInstanceExpansion.h); the backend chooses by its driver until told.
    virtual void SetInstanceExpansion(bool /*expand*/) {}
};

} // namespace d3d9core
