#pragma once

// The pools behind render objects: 1024 object records, and 512 pre-made quads (four vertices and a
// vertex buffer each) that share one index buffer. One lock guards both pools, the quad buffers'
// state and the shared vertex declaration, since the loader thread makes objects while the main
// thread draws and drops them.

#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Templates/BlockPool.h"

#include <cstdint>
#include <mutex>

class CWGraphicsDevice;
class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;
class CWGraphicsVertexDeclaration;

inline constexpr int kRenderObjectPoolSize = 1024;
inline constexpr int kQuadPoolSize = 512;
// A record holds a render object or any subclass up to this size.
inline constexpr std::size_t kRenderObjectRecordBytes = 512;

struct alignas(16) TRenderObjectRecord
{
    unsigned char bytes[kRenderObjectRecordBytes];
};

// A quad of the pool: its CPU vertices and its own vertex buffer.
struct TPooledQuad
{
    TRenderVertex vertices[4] = {kFreshRenderVertex, kFreshRenderVertex, kFreshRenderVertex,
                                 kFreshRenderVertex};
    CWGraphicsVertexBuffer* pVertexBuffer = nullptr;
};

extern CBlockPool<TRenderObjectRecord> gRenderObjectPool;
extern CBlockPool<TPooledQuad> gQuadPool;
// The two triangles of every quad.
extern const std::uint16_t gQuadIndices[6];

std::mutex& RenderObjectPoolLock();

// The device of the current graphics device, or null (headless, or before it is up).
CWGraphicsDevice* CurrentDeviceWrapper();
// The render objects' shared declaration, made on first use; null without a device.
CWGraphicsVertexDeclaration* RenderObjectDeclaration();
// A dynamic, write-only default-pool buffer of that many bytes, or null.
CWGraphicsVertexBuffer* CreateRenderVertexBuffer(unsigned bytes);
CWGraphicsIndexBuffer* CreateRenderIndexBuffer(unsigned bytes);
// Copies bytes into a whole buffer with a discard lock; false when it cannot be locked.
bool FillBuffer(CWGraphicsVertexBuffer* pBuffer, const void* pData, unsigned bytes);
bool FillBuffer(CWGraphicsIndexBuffer* pBuffer, const void* pData, unsigned bytes);

// The Direct3D half of the quad pool: the 512 vertex buffers and the shared index buffer. They are
// made when the first quad is asked for with a device present, released once at a device loss (by
// whichever comes first, the pool itself or a quad that lives in it) and rebuilt once at the reset.
// When the graphics device shuts down they are released and made again for the next device.
class CQuadPoolBuffers final : public CDeviceLossClient
{
public:
    static CQuadPoolBuffers& Get();

    // A record of the pool (storage set up on first use), or null when all 512 are taken.
    TPooledQuad* TakeQuad();
    void GiveBack(TPooledQuad* pQuad);
    CWGraphicsIndexBuffer* GetIndexBuffer();

    void OnLostDevice() override;
    void OnResetDevice() override;
    // Before the device goes: lets go of every buffer, ready for the next device.
    void ReleaseForShutdown();

    int IsReleased();
    int IsValid();
    // How many times the 512 buffers were made.
    int GetBuildCount();

private:
    CQuadPoolBuffers() = default;
    // With the lock held.
    void BuildBuffers();
    void ReleaseBuffers();

    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    int m_bReleased = 0;
    int m_bValid = 0;
    int m_nBuildCount = 0;
};
