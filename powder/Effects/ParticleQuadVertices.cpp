/*
 * Expands particle records into plain triangle vertices, alternating between two vertex buffers
 * that share one fixed index buffer. A fill runs BeginFill, Add per type, then EndFill: Add only
 * notes the record pointers and where the quads will go, and EndFill copies them under one lock.
 * Draw then binds that fill's buffer at the type's first vertex. DrewInstanced sets the flag that
 * lets the next Add accept a type; a type that Add turns away has no placement, so Draw returns
 * false for it.
 */
#include "powder/Effects/ParticleQuadVertices.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/win32/ReleaseAndClear.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleRecordElements.h"

#include <cstring>

namespace
{
constexpr UINT kRecordBytes = sizeof(TParticle);
// The record, then its corner.
constexpr UINT kVertexBytes = kRecordBytes + 2 * sizeof(float);
constexpr UINT kQuadBytes = 4 * kVertexBytes;
constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
// The instanced draw's two triangles of a quad.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// 16384 quads use corners 0 to 65535, which just fills the 16-bit range; one more quad would wrap
// back to corner 0.
static_assert(4 * CParticleQuadVertices::kMostQuads - 1 <= 0xFFFFu, "corners are 16-bit indices");

// The instancing layout's inputs, all from one stream: the record, then its corner.
constexpr auto kElements = ParticleRecordElements(0, TParticleCorner{0, kRecordBytes});

bool FillIndices(CWGraphicsIndexBuffer& indices)
{
    void* pLocked = nullptr;
    constexpr UINT nBytes = CParticleQuadVertices::kMostQuads * 6 * sizeof(std::uint16_t);
    if (!indices.Lock(0, nBytes, &pLocked, 0) || !pLocked)
        return false;
    auto* pIndex = static_cast<std::uint16_t*>(pLocked);
    // Each quad's indices are shifted by its four corners: quad 1 gets 4, 5, 6, 6, 5, 7. The
    // pattern suits every fill, so Create writes it once.
    for (std::uint32_t q = 0; q < CParticleQuadVertices::kMostQuads; ++q)
        for (const std::uint16_t corner : kQuadIndices)
            *pIndex++ = static_cast<std::uint16_t>(q * 4 + corner);
    indices.Unlock();
    return true;
}
} // namespace

CParticleQuadVertices::~CParticleQuadVertices()
{
    Release();
}

bool CParticleQuadVertices::Create(CWGraphicsDevice& device)
{
    // Default-pool resources must be released before a device reset; starting from a full Release
    // lets Create be called again afterwards.
    Release();
    for (CWGraphicsVertexBuffer*& pVertices : m_pVertices)
    {
        if (!device.CreateVertexBuffer(kMostQuads * kQuadBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                       D3DPOOL_DEFAULT, &pVertices))
        {
            Release();
            return false;
        }
    }
    if (!device.CreateIndexBuffer(kMostQuads * 6 * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_DEFAULT, &m_pIndices) ||
        !FillIndices(*m_pIndices) || !device.CreateVertexDeclaration(kElements.data(), &m_pDecl))
    {
        Release();
        return false;
    }
    return true;
}

void CParticleQuadVertices::Release()
{
    for (CWGraphicsVertexBuffer*& pVertices : m_pVertices)
        ReleaseAndClear(pVertices);
    ReleaseAndClear(m_pIndices);
    ReleaseAndClear(m_pDecl);
    // Without placements Draw returns false before it could bind a released buffer.
    m_Placed.clear();
}

void CParticleQuadVertices::BeginFill(std::size_t nTypes)
{
    m_nCurrent = 1 - m_nCurrent;
    m_Placed.assign(nTypes, TPlaced{});
    // resize keeps the flags set since the last fill; only types new to the list start at 0.
    m_DrewInstanced.resize(nTypes, 0);
    m_Pending.clear();
    m_nPendingQuads = 0;
}

void CParticleQuadVertices::Add(int nType, const TParticle* pRecords, std::uint32_t nRecords)
{
    const auto t = static_cast<std::size_t>(nType);
    if (!m_bEnabled || !m_pVertices[m_nCurrent] || t >= m_Placed.size() || !m_DrewInstanced[t] ||
        nRecords == 0)
        return;
    // The flag is used up even when the quads do not fit below, so the type needs a new
    // DrewInstanced call to be taken again.
    m_DrewInstanced[t] = 0;
    // The limit is shared by the whole fill: with 10000 quads pending, 7000 more are refused, yet
    // a later type with 6000 still fits.
    if (m_nPendingQuads + nRecords > kMostQuads)
        return;
    m_Placed[t] = TPlaced{m_nPendingQuads * 4, nRecords};
    m_Pending.push_back(TPending{pRecords, nRecords});
    m_nPendingQuads += nRecords;
}

void CParticleQuadVertices::Prime(std::size_t nTypes, const TParticle& record)
{
    BeginFill(nTypes);
    for (std::size_t t = 0; t < nTypes; ++t)
    {
        m_DrewInstanced[t] = 1;
        Add(static_cast<int>(t), &record, 1);
    }
    EndFill();
}

void CParticleQuadVertices::EndFill()
{
    // In Direct3D 9 a lock of size 0 means the whole buffer, so an empty fill must not reach the
    // lock.
    if (m_nPendingQuads == 0)
        return;
    // No discard: the buffer keeps its storage rather than the driver making it anew every frame.
    CWGraphicsVertexBuffer* pVertices = m_pVertices[m_nCurrent];
    void* pLocked = nullptr;
    if (!pVertices->Lock(0, m_nPendingQuads * kQuadBytes, &pLocked, 0) || !pLocked)
    {
        // Nothing was copied, so the placements are withdrawn and Draw refuses each type of this
        // fill.
        m_Placed.assign(m_Placed.size(), TPlaced{});
        return;
    }
    auto* pVertex = static_cast<unsigned char*>(pLocked);
    for (const TPending& pending : m_Pending)
    {
        for (std::uint32_t i = 0; i < pending.nRecords; ++i)
        {
            for (const auto& corner : kCorners)
            {
                std::memcpy(pVertex, &pending.pRecords[i], kRecordBytes);
                std::memcpy(pVertex + kRecordBytes, corner, sizeof(corner));
                pVertex += kVertexBytes;
            }
        }
    }
    pVertices->Unlock();
}

bool CParticleQuadVertices::Draw(int nType, CBaseEffect& effect, CWGraphicsDevice& device)
{
    const auto t = static_cast<std::size_t>(nType);
    if (t >= m_Placed.size() || m_Placed[t].nQuads == 0)
        return false;
    const TPlaced placed = m_Placed[t];
    // The byte offset makes the type's first corner vertex 0, so the shared indices start at 0 for
    // any type. The frequencies go back to 1 in case an instanced draw left others set; stream 1
    // is unbound because all inputs come from stream 0.
    device.SetStreamSource(0, m_pVertices[m_nCurrent], placed.nFirstVertex * kVertexBytes, kVertexBytes);
    device.SetStreamSourceFreq(0, 1);
    device.SetStreamSource(1, nullptr, 0, 0);
    device.SetStreamSourceFreq(1, 1);
    device.SetIndices(m_pIndices);
    device.SetVertexDeclaration(m_pDecl);
    // An effect that does not begin draws nothing; the type is still written out, so the caller does
    // not fall back to the instanced draw through the same effect.
    DrawInEveryPass(
        effect, D3DXFX_DONOTSAVESTATE,
        [&]
        { device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, placed.nQuads * 4, 0, placed.nQuads * 2); });
    return true;
}

void CParticleQuadVertices::DrewInstanced(int nType)
{
    const auto t = static_cast<std::size_t>(nType);
    if (t >= m_DrewInstanced.size())
        m_DrewInstanced.resize(t + 1, 0);
    m_DrewInstanced[t] = 1;
}

std::uint32_t CParticleQuadVertices::QuadsOf(int nType) const
{
    const auto t = static_cast<std::size_t>(nType);
    return t < m_Placed.size() ? m_Placed[t].nQuads : 0;
}
