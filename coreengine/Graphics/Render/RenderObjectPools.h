#pragma once

// The pools behind render objects: 1024 object records, and 512 pre-made quads whose vertices sit in
// one shared vertex buffer (quad i at vertex 4 i) and which share one index buffer, so drawing one
// quad after another changes no vertex input, only the base vertex. One lock guards both pools, the
// quad buffers' state and bytes, and the shared vertex declaration, since the loader thread makes
// objects while the main thread draws and drops them.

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

// A quad of the pool: its CPU vertices, the copy of its place in the shared vertex buffer.
struct TPooledQuad
{
    TRenderVertex vertices[4] = {kFreshRenderVertex, kFreshRenderVertex, kFreshRenderVertex,
                                 kFreshRenderVertex};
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
// Releases both buffers that are there and forgets them.
void ReleaseBufferPair(CWGraphicsVertexBuffer*& pVertices, CWGraphicsIndexBuffer*& pIndices);
// Lists a holder of default-pool buffers with the graphics device, if there is one, for its losses and
// for the release when it shuts down (listing twice changes nothing).
void ListBufferHolder(CDeviceLossClient* pHolder, void (*releaseAtShutdown)());

// The Direct3D half of the quad pool: the shared vertex and index buffers. They are made when the
// first quad is asked for with a device present, released once at a device loss (by whichever comes
// first, the pool itself or a quad that lives in it) and rebuilt once at the reset. When the graphics
// device shuts down they are released and made again for the next device. The vertex buffer's bytes
// are written and drawn only with the pool's lock held: a quad's vertices may be written on the
// loader thread while the main thread draws other quads from the same buffer.
class CQuadPoolBuffers final : public CDeviceLossClient
{
public:
    static CQuadPoolBuffers& Get();

    // A record of the pool (storage set up on first use), or null when all 512 are taken.
    TPooledQuad* TakeQuad();
    void GiveBack(TPooledQuad* pQuad);
    CWGraphicsIndexBuffer* GetIndexBuffer();
    CWGraphicsVertexBuffer* GetVertexBuffer();
    // Copies the quad's CPU vertices to its place in the shared buffer (nothing without the buffer).
    void UploadQuad(const TPooledQuad* pQuad);
    // Where the quad's vertices start in the shared buffer.
    static unsigned FirstVertexOf(const TPooledQuad* pQuad);

    // The same two buffers for a caller that holds the pool's lock.
    CWGraphicsIndexBuffer* IndexBufferHeld() const { return m_pIndexBuffer; }
    CWGraphicsVertexBuffer* VertexBufferHeld() const { return m_pVertexBuffer; }

    void OnLostDevice() override;
    void OnResetDevice() override;
    // Before the device goes: lets go of every buffer, ready for the next device.
    void ReleaseForShutdown();

    int IsReleased();
    int IsValid();
    // How many times the shared buffers were made.
    int GetBuildCount();

private:
    CQuadPoolBuffers() = default;
    // With the lock held.
    void BuildBuffers();
    void ReleaseBuffers();

    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    CWGraphicsVertexBuffer* m_pVertexBuffer = nullptr;
    int m_bReleased = 0;
    int m_bValid = 0;
    int m_nBuildCount = 0;
};
