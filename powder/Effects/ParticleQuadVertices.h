#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <vector>

class CBaseEffect;
class CWGraphicsDevice;
class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;
class CWGraphicsVertexDeclaration;
struct TParticle;

// Particle quads as plain vertices: each record written out four times, once per corner, so that a
// type's quads go to the driver as one draw of triangles instead of one instance each. Drivers that
// shade vertices on the calling thread (llvmpipe) run their whole vertex pipeline once per instance;
// with thousands of streaks those runs cost the calling thread about 0.8 ms a frame per thousand
// streaks, and the frames with most streaks were the slowest of play. The vertex stage reads the same inputs
// from the same bytes (the corner, the record's fields), so the triangles, their order and the picture are
// those of the instanced draw.
//
// A type is written out only when the last frame drew it as quads (types drawn as point sprites
// are not) and while it has at most kMostQuads records; otherwise it draws instanced as before. Two
// vertex buffers alternate, as the instance buffers do: the one written is never the one the last
// frame drew.
class CParticleQuadVertices
{
public:
    static constexpr std::uint32_t kMostQuads = 16384;

    CParticleQuadVertices() = default;
    ~CParticleQuadVertices();
    CParticleQuadVertices(const CParticleQuadVertices&) = delete;
    CParticleQuadVertices& operator=(const CParticleQuadVertices&) = delete;

    // The buffers and declaration: false on the first failure.
    bool Create(CWGraphicsDevice& device);
    void Release();

    // Starts a fill of nTypes types: drops what the last fill wrote.
    void BeginFill(std::size_t nTypes);
    // Takes the type's records (which must stay as they are until EndFill) when the last frame drew
    // it as quads.
    void Add(int nType, const TParticle* pRecords, std::uint32_t nRecords);
    // Writes the records taken since BeginFill out as corners, into the vertex buffer.
    void EndFill();

    // Places one copy of the record for each of nTypes types, whatever the last frame drew: priming
    // draws every type this way once, so the driver makes the vertex layout's variants at load.
    void Prime(std::size_t nTypes, const TParticle& record);

    // Draws the type's quads through every pass of the effect's current technique, from the vertices
    // of the last fill; false (nothing drawn) when the fill did not write the type out.
    bool Draw(int nType, CBaseEffect& effect, CWGraphicsDevice& device);
    // The type was drawn as instanced quads: the next fill writes it out.
    void DrewInstanced(int nType);
    // Whether fills write types out (on unless told; the picture is the same).
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // The type's quads the last fill wrote out (0: it draws instanced).
    std::uint32_t QuadsOf(int nType) const;

private:
    struct TPlaced
    {
        std::uint32_t nFirstVertex = 0;
        std::uint32_t nQuads = 0;
    };
    bool m_bEnabled = true;
    CWGraphicsVertexBuffer* m_pVertices[2] = {nullptr, nullptr};
    unsigned m_nCurrent = 0;
    CWGraphicsIndexBuffer* m_pIndices = nullptr;
    CWGraphicsVertexDeclaration* m_pDecl = nullptr;
    // Per type, where the last fill put its quads (none: nQuads 0).
    std::vector<TPlaced> m_Placed;
    // Per type, whether it was drawn as instanced quads since the last fill.
    std::vector<unsigned char> m_DrewInstanced;
    // The records of this fill, written out at its end.
    struct TPending
    {
        const TParticle* pRecords = nullptr;
        std::uint32_t nRecords = 0;
    };
    std::vector<TPending> m_Pending;
    std::uint32_t m_nPendingQuads = 0;
};
