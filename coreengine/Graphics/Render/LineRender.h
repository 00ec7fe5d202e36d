#pragma once

// Thick, soft-edged polylines in viewport pixels (y downwards): callers add polylines during their
// render and flush once. Each polyline becomes a strip of quads with a falloff across its width;
// polylines are batched by width and each batch is one draw from memory. Batches never pass 65,536
// vertices (16-bit indices): a longer run starts a new batch, and a longer polyline is cut into
// pieces that share their end points. The game manager initialises it with the device and passes
// device loss and reset on.

#include "coreengine/Templates/DynArray.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <cstdint>

class CWGraphicsDevice;
class CWGraphicsTexture;
class CWGraphicsVertexDeclaration;

class CLineRender
{
public:
    // 16 bytes, also the layout drawn from memory.
    struct TLineVertex
    {
        float x, y; // viewport pixels
        D3DCOLOR Color;
        float u; // across the line: 0.0078125 on one edge, 1.0078125 on the other, 0.5 at joints
    };
    struct TLineBatch
    {
        unsigned nFirstIndex;
        unsigned nFirstVertex;
        unsigned nVertexCount;
        unsigned nIndexCount;
        float fWidth;
    };

    static constexpr unsigned kFalloffTexels = 64;
    static constexpr unsigned kMaxBatchVertices = 65536;

    CLineRender() = default;
    ~CLineRender();
    CLineRender(const CLineRender&) = delete;
    CLineRender& operator=(const CLineRender&) = delete;

    // Releases an earlier initialisation, then makes the declaration and the two falloff textures;
    // 0 (with everything released) when one cannot be made.
    int Initialize(CWGraphicsDevice* pDevice);
    void Release();
    // Releases the falloff textures and forgets the widths they were built for.
    int OnLostDevice();
    // Makes the two falloff textures (64 x 1, A8, dynamic); 0 when either fails.
    int CreateTextures();
    // `points` are count (x, y) pairs. Nothing without a device, with fewer than 2 points, or with a
    // width that is not a positive number.
    void AddPolyline(const float* points, unsigned count, D3DCOLOR color, float width);
    // `points` are count (x, y, z) points taken to viewport pixels by the matrix times the inverse of
    // the renderer's projection (with division by w), so a matrix into clip space gives pixels.
    void AddTransformedPolyline(const float* points, unsigned count, const D3DXMATRIX* pMatrix,
                                D3DCOLOR color, float width);
    // Draws the batches in order of width (polylines of one width in the order added) and empties
    // everything, drawn or not.
    void Flush();

    // The alpha across a line of that width, texel 0 at one edge.
    static void ComputeFalloff(float width, std::uint8_t texels[kFalloffTexels]);

    const DynArray<TLineBatch>& GetBatches() const { return m_Batches; }
    const DynArray<TLineVertex>& GetVertices() const { return m_Vertices; }
    const DynArray<std::uint16_t>& GetIndices() const { return m_Indices; }
    float GetTextureWidth(int index) const { return m_afTextureWidth[index]; }
    CWGraphicsTexture* GetFalloffTexture(int index) const { return m_apTextures[index]; }
    // How many times a falloff texture was filled for a width.
    int GetTextureBuildCount() const { return m_nTextureBuilds; }

private:
    void AddPiece(const float* points, unsigned count, D3DCOLOR color, float width);
    void BuildProjection();
    CWGraphicsTexture* FalloffTextureFor(float width);

    D3DXMATRIX m_matProjection;
    D3DXMATRIX m_matInverseProjection;
    DynArray<TLineBatch> m_Batches;
    DynArray<TLineVertex> m_Vertices;
    DynArray<std::uint16_t> m_Indices;
    DynArray<float> m_TransformedPoints;
    CWGraphicsTexture* m_apTextures[2] = {};
    CWGraphicsVertexDeclaration* m_pDeclaration = nullptr;
    CWGraphicsDevice* m_pDevice = nullptr;
    float m_afTextureWidth[2] = {};
    int m_bSoftEdge = 1;
    int m_nNextTexture = 0;
    int m_nTextureBuilds = 0;
};

// The one wide-line renderer.
CLineRender* GetLineRender();
