#pragma once

// What every drawable piece of indexed triangle geometry has: one effect, one base texture, and the
// CPU copies of its vertices and 16-bit indices. The operations are those of the render objects;
// CRenderObject implements them all.

#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBaseEffect;
class CTextureHandle;

class CBaseRenderObject : public CDeviceLossClient
{
public:
    CBaseRenderObject() = default;
    ~CBaseRenderObject() override;
    CBaseRenderObject(const CBaseRenderObject&) = delete;
    CBaseRenderObject& operator=(const CBaseRenderObject&) = delete;

    virtual int LoadEffect(const String& name) = 0;
    virtual int SetEffectClone(CBaseEffect* pEffect) = 0;
    virtual int SetEffect(CBaseEffect* pEffect) = 0;
    virtual void ReleaseEffect() = 0;
    virtual int CreateGeometry(unsigned vertexCount, unsigned triangleCount) = 0;
    virtual int CreateQuad(const D3DXVECTOR3& centre, const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV) = 0;
    virtual int CreateGrid(unsigned columns, unsigned rows, const D3DXVECTOR3& centre,
                           const D3DXVECTOR3& axisU, const D3DXVECTOR3& axisV) = 0;
    virtual int CreateVertexBuffer() = 0;
    virtual int CreateIndexBuffer() = 0;
    virtual int UploadGeometry(int vertices, int indices) = 0;
    virtual int LoadTexture(const String& name) = 0;
    virtual int SetTexture(CTextureHandle* pHandle) = 0;
    virtual int Render(int setBaseTexture) = 0;

    CBaseEffect* GetEffect() const { return m_pEffect; }
    CTextureHandle* GetTexture() const { return m_pTexture; }
    unsigned GetVertexCount() const { return m_nVertexCount; }
    unsigned GetTriangleCount() const { return m_nTriangleCount; }
    TRenderVertex* GetVertices() const { return m_pVertices; }
    std::uint16_t* GetIndices() const { return m_pIndices; }

protected:
    CBaseEffect* m_pEffect = nullptr;     // holds one reference
    CTextureHandle* m_pTexture = nullptr; // holds one reference
    unsigned m_nVertexCount = 0;
    unsigned m_nTriangleCount = 0;
    TRenderVertex* m_pVertices = nullptr;
    std::uint16_t* m_pIndices = nullptr; // three per triangle
};
