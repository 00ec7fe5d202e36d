#pragma once

// A render object: indexed triangle geometry with its own world matrix, drawn with every pass of its
// effect. Objects come from a fixed pool of 1024 records (new yields null when it is full), and every
// four-vertex, two-triangle object takes its vertices from the shared pool of 512 pre-made quads
// (their place in one shared vertex buffer, and one shared index buffer), so quads are made and
// dropped without touching the device. When all 512 are taken, a quad gets buffers of its own instead.
//
// Objects register with the graphics device, which tells them about device loss and reset; the
// shared quad buffers are released and rebuilt once per loss, not once per object. Pools and quad
// state are shared by the loader thread and the main thread, and guarded by one lock.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/BaseRenderObject.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <cstddef>

class CWGraphicsDevice;
class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;
struct D3DXMESHDATA;
struct TPooledQuad;

class CRenderObject : public CBaseRenderObject
{
public:
    // The class's allocation: one record of the render-object pool, or null when it is full or the
    // object would not fit a record. Free gives a record back (other pointers are ignored).
    static void* Alloc(std::size_t size) noexcept;
    static void Free(void* pObject) noexcept;
    static void* operator new(std::size_t size) noexcept { return Alloc(size); }
    static void operator delete(void* pObject) noexcept { Free(pObject); }

    // Empty, identity world matrix, the next object number; registered with the graphics device.
    CRenderObject();
    // Unregisters, unbinds what the device may still hold of it and releases everything.
    ~CRenderObject() override;
    // Buffers are made by CreateGeometry; kept for the callers that expect the call.
    void RestoreDevice() {}

    // The cached effect of that file; 0 when the device gives none.
    int LoadEffect(const String& name) override;
    // A private copy of the effect, with its own parameter values; the object holds the only reference.
    int SetEffectClone(CBaseEffect* pEffect) override;
    // Holds a reference to the effect and looks the seven parameters up; 0 for null.
    int SetEffect(CBaseEffect* pEffect) override;
    void ReleaseEffect() override;
    // Replaces the geometry with n fresh vertices and t triangles of unset indices. Refuses (0, the
    // object unchanged) counts that 16-bit indices cannot address or memory cannot hold.
    int CreateGeometry(unsigned vertexCount, unsigned triangleCount) override;
    // A quad around the centre; U and V are its full edges.
    int CreateQuad(const D3DXVECTOR3& centre, const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV) override;
    // A grid of columns x rows vertices spanning centre -U-V to centre +U+V (U and V are half extents);
    // fewer than two columns or rows are refused.
    int CreateGrid(unsigned columns, unsigned rows, const D3DXVECTOR3& centre, const D3DXVECTOR3& axisU,
                   const D3DXVECTOR3& axisV) override;
    int CreateVertexBuffer() override;
    int CreateIndexBuffer() override;
    // Copies the CPU vertices and/or indices into the buffers; a buffer that cannot be locked is skipped.
    int UploadGeometry(int vertices, int indices) override;
    // Releases the current texture, then loads the file (silently, in its own format): 1 when set.
    int LoadTexture(const String& name) override;
    int SetTexture(CTextureHandle* pHandle) override;
    // Sets World, View, Projection, WorldViewProj, WorldView and CamPos (and BaseTexture when asked)
    // and draws with every pass. Without an effect or buffers nothing is drawn. Returns 1.
    int Render(int setBaseTexture) override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    // Reads a geometry file; any damage refuses it (0) and leaves the object as it was.
    int LoadGeometry(const String& fileName);
    // The same for the bytes of a whole file.
    int LoadGeometryFromMemory(const void* pData, std::size_t size);
    // Copies a mesh with 16-bit indices (positions transformed by the matrix, texture coordinates at
    // vertex byte 24). 0 for a mesh it cannot read.
    int CreateFromMesh(const D3DXMESHDATA* pMeshHolder, const D3DXMATRIX* pMatrix);

    int IsPooledQuad() const { return m_bPooledQuad; }
    TPooledQuad* GetQuadSlot() const { return m_pQuadSlot; }
    CWGraphicsVertexBuffer* GetVertexBuffer() const;
    CWGraphicsIndexBuffer* GetIndexBuffer() const;
    // Where the object's vertices start in its vertex buffer: a pooled quad's place in the shared one.
    unsigned GetFirstVertex() const;
    unsigned GetObjectNumber() const { return m_nObjectNumber; }

    // The device's view and projection and the object's world matrix joined as Render sets them.
    struct TMatrices
    {
        D3DXMATRIX view;
        D3DXMATRIX projection;
        D3DXMATRIX worldView;
        D3DXMATRIX worldViewProjection;
    };
    TMatrices GetMatrices() const;

    // Callers write it directly.
    D3DXMATRIX m_matWorld;

protected:
    void FreeGeometry();
    int TakePooledQuad();
    // CreateGeometry, with pooled quads allowed or not (geometry whose indices are its own).
    int ReplaceGeometry(unsigned vertexCount, unsigned triangleCount, int allowPooled);
    // Whether counts are within what an object holds (16-bit indices, buffer sizes within 32 bits).
    static bool IsHoldableGeometry(unsigned vertexCount, unsigned triangleCount);
    // Whether the CPU copies for the current counts exist (they do unless memory ran out).
    bool HasGeometryArrays() const;
    static bool AllocateArrays(unsigned vertexCount, unsigned triangleCount, TRenderVertex*& vertices,
                               std::uint16_t*& indices);
    void ReleaseOwnBuffers();
    void UnbindFromDevice();
    void SetParameters(int setBaseTexture);
    void DrawPasses(CWGraphicsDevice& device, unsigned firstVertex);
    // Within a batch scope, adds the pooled quad to the pending run (flushing a run it cannot join)
    // with its texture set as the base texture; false when it must be drawn on its own.
    bool RenderIntoOpenBatch();
    bool TechniqueTakesBatches(D3DXHANDLE technique) const;

    D3DXHANDLE m_hBaseTexture = nullptr;
    D3DXHANDLE m_hWorld = nullptr;
    D3DXHANDLE m_hView = nullptr;
    D3DXHANDLE m_hProjection = nullptr;
    D3DXHANDLE m_hWorldViewProj = nullptr;
    D3DXHANDLE m_hWorldView = nullptr;
    D3DXHANDLE m_hCamPos = nullptr;
    int m_bPooledQuad = 0;
    TPooledQuad* m_pQuadSlot = nullptr;
    // Buffers of the object's own; a pooled quad uses the pool's shared ones.
    CWGraphicsVertexBuffer* m_pVertexBuffer = nullptr;
    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    unsigned m_nObjectNumber = 0;
};
