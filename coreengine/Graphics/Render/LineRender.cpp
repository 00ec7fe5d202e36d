/*
 * Turns polylines into triangles on the CPU, gathers them into batches of equal width and draws
 * them from memory at Flush. AddTransformedPolyline projects its points and hands them to
 * AddPolyline, which cuts long lines into pieces for AddPiece. Flush sorts the batches by width
 * and fetches a small alpha texture for each through a two-entry cache. Initialize must succeed
 * before lines are accepted, and after a device loss CreateTextures has to follow OnLostDevice.
 */
#include "coreengine/Graphics/Render/LineRender.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectBeginFlags.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The edge values are 1 and 0, each moved by half a texel of the 64-texel falloff: 0.5 / 64 =
// 0.0078125.
constexpr float kPlusEdge = 1.0078125f;
constexpr float kMinusEdge = 0.0078125f;
constexpr float kJoint = 0.5f;
// A squared length, so segments up to 0.001 pixel long count as having no direction.
constexpr float kMinSegmentLengthSq = 0.000001f;
// A polyline of n points takes 5n - 6 vertices: this many points still fit one batch.
constexpr unsigned kMaxPiecePoints = (CLineRender::kMaxBatchVertices + 6) / 5;

// The offsets must match TLineVertex: two floats, then the colour at 8, then u at 12.
const D3DVERTEXELEMENT9 kLineElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

static_assert(sizeof(CLineRender::TLineVertex) == 16);

// Not-a-number fails the comparison and infinity the second test. Widths are later compared for
// equality and sorted, which not-a-number would upset.
bool IsUsableWidth(float width)
{
    return width > 0.0f && std::isfinite(width);
}
} // namespace

CLineRender* GetLineRender()
{
    static CLineRender renderer;
    return &renderer;
}

CLineRender::~CLineRender()
{
    Release();
}

int CLineRender::Initialize(CWGraphicsDevice* pDevice)
{
    Release();
    m_pDevice = pDevice;
    // The device is stored first because CreateTextures reads it. Any failure goes through
    // Release, which drops whatever was made and clears the device, so later polylines are
    // ignored.
    if (!m_pDevice || !m_pDevice->CreateVertexDeclaration(kLineElements, &m_pDeclaration) ||
        !CreateTextures())
    {
        Release();
        return 0;
    }
    BuildProjection();
    return 1;
}

void CLineRender::Release()
{
    ReleaseAndClear(m_pDeclaration);
    ReleaseAndClear(m_apTextures[0]);
    ReleaseAndClear(m_apTextures[1]);
    m_afTextureWidth[0] = 0.0f;
    m_afTextureWidth[1] = 0.0f;
    m_nNextTexture = 0;
    m_pDevice = nullptr;
}

// Textures in the default pool must be gone before a Direct3D 9 device can be reset. The widths
// are cleared with them, or FalloffTextureFor would take a new, unfilled texture for a finished
// one. The device and declaration stay.
int CLineRender::OnLostDevice()
{
    ReleaseAndClear(m_apTextures[0]);
    ReleaseAndClear(m_apTextures[1]);
    m_afTextureWidth[0] = 0.0f;
    m_afTextureWidth[1] = 0.0f;
    m_nNextTexture = 0;
    return 1;
}

// Tries both textures even if the first fails. It leaves the recorded widths alone, so it belongs
// after Release or OnLostDevice, which clear them.
int CLineRender::CreateTextures()
{
    if (!m_pDevice)
        return 0;
    int made = 1;
    for (CWGraphicsTexture*& texture : m_apTextures)
    {
        ReleaseAndClear(texture);
        if (!m_pDevice->CreateTexture(kFalloffTexels, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8, D3DPOOL_DEFAULT,
                                      &texture))
            made = 0;
    }
    return made;
}

void CLineRender::BuildProjection()
{
    D3DVIEWPORT9 viewport{};
    if (m_pDevice)
        m_pDevice->GetViewport(&viewport);
    // Passing the viewport's lower edge as the bottom makes y run downwards. For a 1280 x 720
    // viewport at Y 0, pixel (0, 0) maps to (-1, 1) and (640, 360) to (0, 0).
    D3DXMatrixOrthoOffCenterLH(&m_matProjection, 0.0f, static_cast<float>(viewport.Width),
                               static_cast<float>(viewport.Y + viewport.Height),
                               static_cast<float>(viewport.Y), 0.0001f, 1.0f);
    D3DXMatrixInverse(&m_matInverseProjection, nullptr, &m_matProjection);
}

void CLineRender::ComputeFalloff(float width, std::uint8_t texels[kFalloffTexels])
{
    // Thin lines get long ramps: width 2 gives 24 texels at each end and width 6 gives 8. From
    // width 8 the formula reaches 0 or less and 8 is used. Capping the width at 64 keeps the
    // conversion to int in range.
    int ramp = 32 - 4 * static_cast<int>(std::min(width, 64.0f));
    if (ramp <= 0)
        ramp = 8;
    const int texelCount = static_cast<int>(kFalloffTexels);
    for (int c = 0; c < texelCount; ++c)
    {
        float value = 1.0f;
        if (c < ramp)
            value = static_cast<float>(c) / static_cast<float>(ramp);
        else if (c >= texelCount - ramp)
            value = static_cast<float>(texelCount - c) / static_cast<float>(ramp);
        // Truncates: with a ramp of 8, texel 1 is 0.125 * 255 = 31.875, stored as 31.
        texels[c] = static_cast<std::uint8_t>(value * 255.0f);
    }
}

void CLineRender::AddPolyline(const float* points, unsigned count, D3DCOLOR color, float width)
{
    if (!m_pDevice || !points || count < 2 || !IsUsableWidth(width))
        return;
    // Pieces share their end points, so the line runs on without a gap.
    unsigned first = 0;
    // Each step moves on by one point less than a piece holds, so at least 2 points remain for the
    // last call. A line of 13109 points becomes points 0 to 13107 and then 13107 to 13108.
    while (count - first > kMaxPiecePoints)
    {
        AddPiece(points + static_cast<std::size_t>(first) * 2, kMaxPiecePoints, color, width);
        first += kMaxPiecePoints - 1;
    }
    AddPiece(points + static_cast<std::size_t>(first) * 2, count - first, color, width);
}

void CLineRender::AddPiece(const float* points, unsigned count, D3DCOLOR color, float width)
{
    // A piece of n points has n - 1 quads and n - 2 joints: 4(n - 1) + (n - 2) vertices and 6(n -
    // 1) + 3(n - 2) indices. Three points take 9 and 15.
    const unsigned addedVertices = 5 * count - 6;
    const unsigned addedIndices = 9 * count - 12;
    const unsigned firstVertex = static_cast<unsigned>(m_Vertices.GetSize());
    const unsigned firstIndex = static_cast<unsigned>(m_Indices.GetSize());
    unsigned t = 0;
    TLineBatch* last = m_Batches.GetSize() ? &m_Batches[m_Batches.GetSize() - 1] : nullptr;
    // Only the last batch can grow, because a batch's vertices and indices must lie in one
    // unbroken run.
    if (last && last->fWidth == width && last->nVertexCount + addedVertices <= kMaxBatchVertices)
    {
        // Indices count from the batch's first vertex, not from the start of the array, which
        // keeps them within 16 bits.
        t = last->nVertexCount;
        last->nVertexCount += addedVertices;
        last->nIndexCount += addedIndices;
    }
    else
    {
        m_Batches.Add(TLineBatch{firstIndex, firstVertex, addedVertices, addedIndices, width});
    }
    m_Vertices.Resize(static_cast<int>(firstVertex + addedVertices));
    m_Indices.Resize(static_cast<int>(firstIndex + addedIndices));
    TLineVertex* vertex = m_Vertices.GetData() + firstVertex;
    std::uint16_t* index = m_Indices.GetData() + firstIndex;
    // A soft line is built one pixel wider to leave room for its fading edges: width 3 reaches 2
    // pixels to each side.
    const float half = m_bSoftEdge ? (width + 1.0f) * 0.5f : width * 0.5f;
    unsigned previousStart = 0;
    for (unsigned s = 0; s + 1 < count; ++s)
    {
        const float ax = points[s * 2];
        const float ay = points[s * 2 + 1];
        const float bx = points[s * 2 + 2];
        const float by = points[s * 2 + 3];
        float dx = bx - ax;
        float dy = by - ay;
        const float lengthSq = dx * dx + dy * dy;
        if (lengthSq > kMinSegmentLengthSq)
        {
            const float scale = half / std::sqrt(lengthSq);
            dx *= scale;
            dy *= scale;
        }
        else
        {
            // A segment this short still writes its quad, collapsed to no area, because the vertex
            // and index counts were fixed beforehand.
            dx = 0.0f;
            dy = 0.0f;
        }
        // The offset to the plus side: the direction turned a quarter, half a width long.
        const float nx = -dy;
        const float ny = dx;
        vertex[0] = TLineVertex{ax + nx, ay + ny, color, kPlusEdge};
        vertex[1] = TLineVertex{ax - nx, ay - ny, color, kMinusEdge};
        vertex[2] = TLineVertex{bx - nx, by - ny, color, kMinusEdge};
        vertex[3] = TLineVertex{bx + nx, by + ny, color, kPlusEdge};
        vertex += 4;
        const auto first = static_cast<std::uint16_t>(t);
        index[0] = first;
        index[1] = static_cast<std::uint16_t>(t + 1);
        index[2] = static_cast<std::uint16_t>(t + 2);
        index[3] = static_cast<std::uint16_t>(t + 2);
        index[4] = static_cast<std::uint16_t>(t + 3);
        index[5] = first;
        index += 6;
        unsigned next = t + 4;
        if (s > 0)
        {
            // The wedge on the minus side of the turn, closed against the previous segment's end.
            *vertex++ = TLineVertex{ax, ay, color, kJoint};
            // For the second segment of a new batch t is 4, so the wedge is 5, 8, 2: this
            // segment's start, the joint and the previous segment's end. The next segment then
            // starts at 9.
            index[0] = static_cast<std::uint16_t>(t + 1);
            index[1] = static_cast<std::uint16_t>(t + 4);
            index[2] = static_cast<std::uint16_t>(previousStart + 2);
            index += 3;
            next = t + 5;
        }
        previousStart = t;
        t = next;
    }
}

void CLineRender::AddTransformedPolyline(const float* points, unsigned count, const D3DXMATRIX* pMatrix,
                                         D3DCOLOR color, float width)
{
    if (!m_pDevice || !points || count < 2 || !pMatrix || !IsUsableWidth(width))
        return;
    D3DXMATRIX toPixels;
    // The inverse is the one from the latest BuildProjection, run by Initialize and by each Flush
    // that has batches.
    D3DXMatrixMultiply(&toPixels, pMatrix, &m_matInverseProjection);
    m_TransformedPoints.Resize(static_cast<int>(count) * 2);
    for (unsigned i = 0; i < count; ++i)
    {
        const D3DXVECTOR3 point(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
        D3DXVECTOR3 pixel;
        D3DXVec3TransformCoord(&pixel, &point, &toPixels);
        m_TransformedPoints[static_cast<int>(i) * 2] = pixel.x;
        m_TransformedPoints[static_cast<int>(i) * 2 + 1] = pixel.y;
    }
    AddPolyline(m_TransformedPoints.GetData(), count, color, width);
}

CWGraphicsTexture* CLineRender::FalloffTextureFor(float width)
{
    // Width 0 marks an empty entry; it cannot match a real line, since AddPolyline refuses such
    // widths.
    for (int i = 0; i < 2; ++i)
    {
        if (m_afTextureWidth[i] == width)
            return m_apTextures[i];
    }
    // Empties stage 0 so that the texture about to be rewritten is not still bound there.
    m_pDevice->SetTexture(0, nullptr);
    CWGraphicsTexture* texture = m_apTextures[m_nNextTexture];
    D3DLOCKED_RECT locked{};
    if (texture && texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))
    {
        ComputeFalloff(width, static_cast<std::uint8_t*>(locked.pBits));
        texture->UnlockRect(0);
        ++m_nTextureBuilds;
    }
    m_afTextureWidth[m_nNextTexture] = width;
    // The two entries are replaced in turn: after widths 1 and 2, width 3 overwrites the entry of
    // width 1.
    m_nNextTexture ^= 1;
    return texture;
}

void CLineRender::Flush()
{
    if (m_Batches.GetSize() == 0)
        return;
    // Rebuilt at each flush because the viewport may have changed since the last one.
    BuildProjection();
    CBaseEffect* effect = m_pDevice ? GetBlurEffect() : nullptr;
    if (effect)
    {
        m_pDevice->SetVertexDeclaration(m_pDeclaration);
        effect->SetMatrix(effect->GetParameterByName("mat"), &m_matProjection);
        effect->SetTechniqueByName("LineRender");
        UINT passes = 0;
        if (effect->Begin(&passes, kEffectNoSaving))
        {
            effect->BeginPass(0);
            // Set after BeginPass, which applies the pass's own states, so that these values are
            // the ones in force.
            m_pDevice->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
            m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, m_bSoftEdge ? TRUE : FALSE);
            // Equal widths end up side by side, so a width is built at most once per flush. Only
            // the batch records move; their offsets into the vertex and index arrays stay valid.
            std::stable_sort(m_Batches.begin(), m_Batches.end(),
                             [](const TLineBatch& a, const TLineBatch& b) { return a.fWidth < b.fWidth; });
            const D3DXHANDLE lineTexture = effect->GetParameterByName("g_linetex");
            for (const TLineBatch& batch : m_Batches)
            {
                effect->SetTexture(lineTexture, FalloffTextureFor(batch.fWidth));
                // A parameter changed inside an open pass reaches the device only through
                // CommitChanges.
                effect->CommitChanges();
                // Both pointers start at the batch's own data, matching its batch-relative
                // indices.
                m_pDevice->DrawIndexedPrimitiveUP(
                    D3DPT_TRIANGLELIST, 0, batch.nVertexCount, batch.nIndexCount / 3,
                    m_Indices.GetData() + batch.nFirstIndex, D3DFMT_INDEX16,
                    m_Vertices.GetData() + batch.nFirstVertex, sizeof(TLineVertex));
            }
            m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            effect->EndPass();
            effect->End();
        }
    }
    // Reached even when there was no effect or Begin failed, so undrawn lines do not pile up into
    // the next flush.
    m_Batches.Resize(0);
    m_Vertices.Resize(0);
    m_Indices.Resize(0);
}
