#include "powder/Effects/ParticleSystemRenderer.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/BufferFill.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/math/Random.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/win32/ReleaseAndClear.h"
#include "powder/Effects/DrawnArea.h"
#include "powder/Effects/JellyTiles.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleRecordElements.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr UINT kRecordBytes = sizeof(TParticle);
constexpr UINT kCornerBytes = 4 * 2 * sizeof(float);
constexpr UINT kIndexBytes = 6 * sizeof(std::uint16_t);
constexpr float kCorners[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
constexpr std::uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
constexpr float kLiquidTexel = 0.001953125f;
// How far a record's quad reaches from its position, in sizes ("QuadVertex" in the effect).
constexpr float kQuadReach = 2.0f;
// The jelly image is worked out only in the squares of this many pixels that some quad reaches: its
// shading costs every pixel it covers, jelly or not.
constexpr LONG kJellyTile = 32;
// Rectangles of tiles one draw of the jelly image takes; beyond that the whole box is worked out.
constexpr UINT kMaxJellyTileRects = 2048;
constexpr UINT kTileRectVertices = 6;
constexpr UINT kTileVertexBytes = 2 * sizeof(float);
// Beyond this many quads in the final blend, finding their squares on the calling thread costs more
// than the shading it saves (so many quads reach most of the box anyway): the whole box is worked out.
constexpr std::size_t kMaxTiledQuads = 4096;
constexpr const char* kPassTechniques[] = {"Standard",           "HeightMap",         "PaintMap",
                                           "ShadowMap",          "GlowMap",           "PostScene_Standard",
                                           "PostScene_Standard", "PostScene_Standard"};

// The instancing layout: the corner in stream 0, the 64-byte record in stream 1.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {1, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {1, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {1, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    {1, 48, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 4},
    {1, 60, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END()};

// The records as the vertices of a point list.
constexpr auto kPointElements = ParticleRecordElements(0, TParticleCorner{0xFF, 0});

const D3DVERTEXELEMENT9 kViewElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};

// The liquid's instance record: what its drops carry to the shader in place of their velocity.
struct TLiquidInstance
{
    float afPosSize[4];
    float afAxis[4];
    float afExtra[4];
    float afLifeAgeOwner[3];
    std::uint32_t dwColor;
};
static_assert(sizeof(TLiquidInstance) == kRecordBytes, "liquid instances are records");

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

// The corner buffer's quad through every pass of the effect's technique (as many times over as the
// streams' instancing says).
void DrawQuadInEveryPass(CBaseEffect& effect, CWGraphicsDevice& device)
{
    DrawInEveryPass(effect, D3DXFX_DONOTSAVESTATE,
                    [&] { device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); });
}

// The triangles of stream 0 through every pass of the effect's technique.
void DrawTrianglesInEveryPass(CBaseEffect& effect, CWGraphicsDevice& device, UINT nTriangles)
{
    DrawInEveryPass(effect, D3DXFX_DONOTSAVESTATE,
                    [&] { device.DrawPrimitive(D3DPT_TRIANGLELIST, 0, nTriangles); });
}

// A record's quad: its position and how far the quad reaches from it (x, y, z, reach).
D3DXVECTOR4 QuadOf(const TParticle& p)
{
    return D3DXVECTOR4(p.m_vPos.x, p.m_vPos.y, p.m_vPos.z, std::fabs(p.m_fSize) * kQuadReach);
}

void AddQuad(TQuadBounds& bounds, const D3DXVECTOR4& quad)
{
    bounds.Add(quad.x - quad.w, quad.y - quad.w, quad.z);
    bounds.Add(quad.x + quad.w, quad.y + quad.w, quad.z);
}

float LargestSizeOf(const TParticle* pRecords, std::uint32_t n)
{
    float fLargest = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i)
        fLargest = std::max(fLargest, std::fabs(pRecords[i].m_fSize));
    return fLargest;
}

// The side of the largest point sprite the device draws whole.
float MaxPointSize(CWGraphicsDevice& device)
{
    D3DCAPS9 caps{};
    IDirect3DDevice9* pDevice = device.GetD3DDevice();
    return pDevice && SUCCEEDED(pDevice->GetDeviceCaps(&caps)) ? caps.MaxPointSize : 0.0f;
}

// The world box around the quads of a slice's records.
TQuadBounds BoundsOf(const TParticle* pRecords, std::uint32_t n)
{
    TQuadBounds bounds;
    for (std::uint32_t i = 0; i < n; ++i)
        AddQuad(bounds, QuadOf(pRecords[i]));
    return bounds;
}

// The quads of a slice's records, kept (x, y, z, reach), and the world box around them.
TQuadBounds KeepQuadsOf(const TParticle* pRecords, std::uint32_t n, std::vector<D3DXVECTOR4>& quads)
{
    TQuadBounds bounds;
    quads.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const D3DXVECTOR4 quad = QuadOf(pRecords[i]);
        quads.push_back(quad);
        AddQuad(bounds, quad);
    }
    return bounds;
}

D3DXMATRIX SceneViewProjection()
{
    D3DXMATRIX viewProjection;
    D3DXMatrixIdentity(&viewProjection);
    if (CGameScene* pScene = gGlobalPointerToScene)
        viewProjection = pScene->m_matView * pScene->m_matProj;
    return viewProjection;
}

// The scene draws its height image with the view the jelly is worked out in; when the two images are
// the same size a pixel's height lies at that very pixel, and the jelly reads it there unfiltered.
bool HeightImageLinesUpWith(UINT nWidth, UINT nHeight)
{
    CGameScene* pScene = gGlobalPointerToScene;
    CBaseRenderTarget* pHeight = pScene ? pScene->m_pHeightTarget : nullptr;
    return pHeight && pHeight->GetWidth() == nWidth && pHeight->GetHeight() == nHeight;
}

// The pixel rectangle in the view's clip space: left, bottom, right, top.
D3DXVECTOR4 ClipSpaceOf(const D3DRECT& rect, const D3DVIEWPORT9& view)
{
    const float fWidth = std::max(1.0f, static_cast<float>(view.Width));
    const float fHeight = std::max(1.0f, static_cast<float>(view.Height));
    const auto x = [&](LONG px) { return (static_cast<float>(px) - view.X) / fWidth * 2.0f - 1.0f; };
    const auto y = [&](LONG py) { return 1.0f - (static_cast<float>(py) - view.Y) / fHeight * 2.0f; };
    return D3DXVECTOR4(x(rect.x1), y(rect.y2), x(rect.x2), y(rect.y1));
}

} // namespace

CParticleSystemRenderer::CParticleSystemRenderer() = default;

CParticleSystemRenderer::~CParticleSystemRenderer()
{
    ReleaseAndClear(m_pDecl);
    ReleaseAndClear(m_pViewDecl);
    ReleaseAndClear(m_pPointDecl);
    ReleaseBuffers();
    ReleaseAndClear(m_pEffect);
}

int CParticleSystemRenderer::Init(CParticleSystem* pSystem, const char* pszEffectFile)
{
    m_pSystem = pSystem;
    m_nCapacity = static_cast<unsigned>(pSystem->m_nAllocated);
    ReleaseAndClear(m_pDecl);
    ReleaseAndClear(m_pViewDecl);
    ReleaseAndClear(m_pPointDecl);
    ReleaseBuffers();
    if (!CreateBuffers())
        return 0;
    CWGraphicsDevice* device = Device();
    if (!device || !device->CreateVertexDeclaration(kElements, &m_pDecl) ||
        !device->CreateVertexDeclaration(kViewElements, &m_pViewDecl) ||
        !device->CreateVertexDeclaration(kPointElements.data(), &m_pPointDecl))
    {
        DebugLog("Vertex Declaration Creation Failed");
        return 0;
    }
    CGraphicsDevice* graphics = GetGraphicsDevice();
    m_pEffect = graphics ? graphics->GetEffect(pszEffectFile) : nullptr;
    if (!m_pEffect)
    {
        DebugLog("Effect Compliation Failed");
        return 0;
    }
    m_PointSprites.Init(m_pEffect);
    return 1;
}

int CParticleSystemRenderer::CreateBuffers()
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return 0;
    for (CWGraphicsVertexBuffer*& pBuffer : m_pInstanceBuffers)
    {
        if (!device->CreateVertexBuffer(m_nCapacity * kRecordBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                        D3DPOOL_DEFAULT, &pBuffer))
        {
            DebugLog("Vertex Buffer Creation Failed");
            return 0;
        }
    }
    if (!device->CreateVertexBuffer(kMaxJellyTileRects * kTileRectVertices * kTileVertexBytes,
                                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                    &m_pTileBuffer))
    {
        DebugLog("Vertex Buffer Creation Failed");
        return 0;
    }
    if (!device->CreateIndexBuffer(kIndexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                   &m_pIndexBuffer))
    {
        DebugLog("Index Buffer Creation Failed");
        return 0;
    }
    if (!device->CreateVertexBuffer(kCornerBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &m_pCornerBuffer))
    {
        DebugLog("Vertex Buffer Creation Failed");
        return 0;
    }
    FillBufferRange(m_pIndexBuffer, 0, kIndices, kIndexBytes, 0);
    FillBufferRange(m_pCornerBuffer, 0, kCorners, kCornerBytes, 0);
    // Without them every type draws instanced, as the same picture.
    if (!m_QuadVertices.Create(*device))
        DebugLog("Particle quad vertices not made");
    return 1;
}

void CParticleSystemRenderer::ReleaseBuffers()
{
    for (CWGraphicsVertexBuffer*& pBuffer : m_pInstanceBuffers)
        ReleaseAndClear(pBuffer);
    ReleaseAndClear(m_pIndexBuffer);
    ReleaseAndClear(m_pCornerBuffer);
    ReleaseAndClear(m_pTileBuffer);
    m_QuadVertices.Release();
}

void CParticleSystemRenderer::Fill()
{
    m_nCurrent = 1 - m_nCurrent;
    CWGraphicsVertexBuffer* pBuffer = m_pInstanceBuffers[m_nCurrent];
    const auto nTypes = static_cast<std::size_t>(m_pSystem->GetTypeCount());
    m_QuadBounds.assign(nTypes, TQuadBounds{});
    m_RecordBounds.assign(nTypes, TQuadBounds{});
    m_Quads.resize(nTypes);
    m_LargestSizes.assign(nTypes, 0.0f);
    m_FinalBlendParts.resize(nTypes, EFinalBlendPart::Unknown);
    m_QuadRects.Forget();
    m_QuadVertices.BeginFill(nTypes);
    for (int t = 0; t < m_pSystem->GetTypeCount(); ++t)
    {
        CBaseParticleType& slice = m_pSystem->GetSlice(t);
        const std::uint32_t n = pBuffer ? slice.LiveCount() : 0;
        slice.m_nDrawCount = 0;
        m_Quads[static_cast<std::size_t>(t)].clear();
        if (n == 0)
            continue;
        // Only the live records go up: each slice's range is locked by itself, so the buffer's other
        // bytes (stale records, nothing the draws read) are not sent again.
        m_pLocked = nullptr;
        if (!pBuffer->Lock(slice.m_nFirst * kRecordBytes, n * kRecordBytes, &m_pLocked, 0) || !m_pLocked)
            continue;
        auto* pInstances = static_cast<unsigned char*>(m_pLocked);
        const TParticle* pRecords = m_pSystem->GetRecord(static_cast<int>(slice.m_nFirst));
        if (t == PARTICLE_LIQUID)
            FillLiquid(pInstances);
        else
        {
            std::memcpy(pInstances, pRecords, static_cast<std::size_t>(n) * kRecordBytes);
            m_QuadVertices.Add(t, pRecords, n);
        }
        pBuffer->Unlock();
        // Of the records as they go up, whatever moves before the frame. Only the quads and boxes of
        // the types in the final blend (square quads all) are read: the others' are not kept once the
        // blend has said it leaves them out, and their boxes stand for everything should it ever take
        // them.
        const auto nType = static_cast<std::size_t>(t);
        const bool bKeepsQuads = m_FinalBlendParts[nType] != EFinalBlendPart::Skips;
        m_RecordBounds[nType] =
            bKeepsQuads ? KeepQuadsOf(pRecords, n, m_Quads[nType]) : BoundsOf(pRecords, n);
        m_QuadBounds[nType] = bKeepsQuads ? m_RecordBounds[nType] : TQuadBounds::Unbounded();
        m_LargestSizes[nType] = LargestSizeOf(pRecords, n);
        slice.m_nDrawCount = n;
    }
    m_QuadVertices.EndFill();
    m_pLocked = nullptr;
}

void CParticleSystemRenderer::BeginPriming()
{
    CWGraphicsVertexBuffer* pBuffer = m_pInstanceBuffers[m_nCurrent];
    const auto nTypes = static_cast<std::size_t>(m_pSystem->GetTypeCount());
    m_QuadBounds.resize(nTypes);
    m_RecordBounds.resize(nTypes);
    m_Quads.resize(nTypes);
    m_LargestSizes.resize(nTypes, 0.0f);
    m_FinalBlendParts.resize(nTypes, EFinalBlendPart::Unknown);
    m_PrimedTypes.clear();
    const TParticle blank{};
    for (int t = 0; t < m_pSystem->GetTypeCount() && pBuffer; ++t)
    {
        CBaseParticleType& slice = m_pSystem->GetSlice(t);
        if (slice.m_nDrawCount != 0 || slice.m_nCapacity == 0 ||
            !FillBufferRange(pBuffer, slice.m_nFirst * kRecordBytes, &blank, kRecordBytes, 0))
            continue;
        const auto nType = static_cast<std::size_t>(t);
        m_Quads[nType].assign(1, QuadOf(blank));
        m_RecordBounds[nType] = BoundsOf(&blank, 1);
        m_QuadBounds[nType] = m_RecordBounds[nType];
        m_LargestSizes[nType] = 0.0f;
        slice.m_nDrawCount = 1;
        m_PrimedTypes.push_back(t);
    }
    m_QuadVertices.Prime(nTypes, blank);
    m_bPriming = true;
    m_QuadRects.Forget();
}

void CParticleSystemRenderer::EndPriming()
{
    for (const int t : m_PrimedTypes)
    {
        const auto nType = static_cast<std::size_t>(t);
        m_pSystem->GetSlice(t).m_nDrawCount = 0;
        m_Quads[nType].clear();
        m_RecordBounds[nType] = TQuadBounds{};
        m_QuadBounds[nType] = TQuadBounds{};
    }
    m_PrimedTypes.clear();
    m_bPriming = false;
    m_QuadVertices.BeginFill(m_FinalBlendParts.size());
    m_QuadRects.Forget();
}

void CParticleSystemRenderer::FillLiquid(unsigned char* pInstances)
{
    const CBaseParticleType& liquid = m_pSystem->GetSlice(PARTICLE_LIQUID);
    for (std::uint32_t i = liquid.m_nFirst; i < liquid.m_nLiveEnd; ++i)
    {
        const TParticle& drop = *m_pSystem->GetRecord(static_cast<int>(i));
        TLiquidInstance instance{{drop.m_vPos.x, drop.m_vPos.y, drop.m_vPos.z, drop.m_fSize},
                                 {drop.m_vAxis.x, drop.m_vAxis.y, kLiquidTexel, -kLiquidTexel},
                                 {1.0f, 0.0f, 0.0f, DCR_GetRandomUnit()},
                                 {drop.m_fLife, drop.m_fAge, 0.0f},
                                 drop.m_Color};
        std::memcpy(pInstances + static_cast<std::size_t>(i - liquid.m_nFirst) * kRecordBytes, &instance,
                    kRecordBytes);
    }
}

void CParticleSystemRenderer::SetCameraParameters()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX view = identity;
    D3DXMATRIX projection = identity;
    if (CGameScene* pScene = gGlobalPointerToScene)
    {
        view = pScene->m_matView;
        projection = pScene->m_matProj;
    }
    const D3DXMATRIX viewProjection = view * projection;
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName("World"), &identity);
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName("View"), &view);
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName("Projection"), &identity);
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName("WorldViewProj"), &viewProjection);
    m_pEffect->SetMatrix(m_pEffect->GetParameterByName("WorldView"), &view);
    D3DXVECTOR3 vEye(0.0f, 0.0f, 0.0f);
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->GetCameraPosition(&vEye);
    m_pEffect->SetFloat3(m_pEffect->GetParameterByName("CamPos"), &vEye.x);
    if (CGameScene* pScene = gGlobalPointerToScene)
        pScene->SetFrontLayerParameters(m_pEffect);
}

void CParticleSystemRenderer::RenderPass(int nPass)
{
    if (nPass == PARTICLE_PASS_HEIGHT)
        m_HeightPassTypes.clear();
    if (!m_pEffect || nPass < 0 || nPass > PARTICLE_PASS_ONLY_Z || !m_pInstanceBuffers[m_nCurrent])
        return;
    const char* pszTechnique = kPassTechniques[nPass];
    if (!m_pEffect->GetTechniqueByName(pszTechnique))
        return;
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    m_pEffect->SetTechniqueByName(pszTechnique);
    SetCameraParameters();
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        m_PointSprites.BeginPass(*m_pEffect, SceneViewProjection(), graphics->GetViewport(),
                                 MaxPointSize(*device));
    // Every type of the final blend reads the same jelly: it is worked out once, over the box of all
    // their quads, before the first of them draws. Without its image the blend would read an empty
    // texture (opaque black squares): no jelly is drawn rather than that; the image's creation
    // failure is logged once.
    if (nPass == PARTICLE_PASS_POST_SCENE)
    {
        m_JellyRect = D3DRECT{0, 0, 0, 0};
        const TQuadBounds bounds = FinalBlendBounds();
        if (!bounds.IsEmpty() && !DrawJellyImage(bounds))
        {
            UnbindStreams();
            return;
        }
    }
    for (int t = 0; t < m_pSystem->GetTypeCount(); ++t)
    {
        CBaseParticleType& type = m_pSystem->GetSlice(t);
        if (type.m_nDrawCount == 0 || !type.SetupPass(m_pEffect, nPass))
            continue;
        if (nPass == PARTICLE_PASS_HEIGHT)
            m_HeightPassTypes.push_back(t);
        const bool bAsPoints = DrawType(t, true);
        // Each type chooses its own technique; the next starts from the pass's again.
        m_pEffect->SetTechniqueByName(pszTechnique);
        if (bAsPoints && !m_PrimedTypes.empty() && type.SetupPass(m_pEffect, nPass))
        {
            DrawType(t, false);
            m_pEffect->SetTechniqueByName(pszTechnique);
        }
    }
    UnbindStreams();
}

void CParticleSystemRenderer::MarkHeightPassReach(CDrawnArea& area, const D3DVIEWPORT9& view)
{
    const D3DXMATRIX viewProjection = SceneViewProjection();
    for (const int t : m_HeightPassTypes)
    {
        const auto nType = static_cast<std::size_t>(t);
        const CBaseParticleType& type = m_pSystem->GetSlice(t);
        // A type whose quads were not kept reaches the box of all of them.
        if (nType >= m_Quads.size() || m_Quads[nType].size() != type.m_nDrawCount)
        {
            const TQuadBounds bounds =
                nType < m_RecordBounds.size() ? m_RecordBounds[nType] : TQuadBounds::Unbounded();
            area.Drew(ScreenRectOf(bounds, view, viewProjection));
            continue;
        }
        for (const D3DRECT& rect : m_QuadRects.Of(nType, m_Quads[nType], view, viewProjection))
            area.Drew(rect);
    }
}

TQuadBounds CParticleSystemRenderer::FinalBlendBounds()
{
    TQuadBounds bounds;
    for (int t = 0; t < m_pSystem->GetTypeCount(); ++t)
    {
        CBaseParticleType& type = m_pSystem->GetSlice(t);
        const auto nType = static_cast<std::size_t>(t);
        if (type.m_nDrawCount == 0 || nType >= m_QuadBounds.size())
            continue;
        const bool bTakesPart = type.SetupPass(m_pEffect, PARTICLE_PASS_POST_SCENE) != 0;
        m_FinalBlendParts[nType] = bTakesPart ? EFinalBlendPart::Takes : EFinalBlendPart::Skips;
        if (bTakesPart)
            bounds.Add(m_QuadBounds[nType]);
    }
    return bounds;
}

void CParticleSystemRenderer::UnbindStreams()
{
    CWGraphicsDevice* device = Device();
    device->SetVertexDeclaration(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    // The instance buffer is let go too, so that nothing drawn after the pass reads it by mistake.
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSourceFreq(1, 1);
}

bool CParticleSystemRenderer::DrawJellyImage(const TQuadBounds& bounds)
{
    CWGraphicsDevice* device = Device();
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!device || !graphics)
        return false;
    // The size of what the quads draw into (the back buffer, or a target begun around the scene).
    UINT nWidth = 0;
    UINT nHeight = 0;
    GetCurrentRenderTargetSize(&nWidth, &nHeight);
    if (!m_pJellyImage || m_pJellyImage->GetWidth() != nWidth || m_pJellyImage->GetHeight() != nHeight)
    {
        m_pJellyImage = std::make_unique<CBaseRenderTarget>();
        m_pJellyImage->Create(nWidth, nHeight, D3DFMT_A8R8G8B8, 0, 0, 1, 0.0f);
    }
    CWGraphicsSurface* pImage = m_pJellyImage->GetColorSurface();
    CWGraphicsSurface* pTarget = nullptr;
    if (!pImage || !m_pJellyImage->GetTexture() || !device->GetRenderTarget(0, &pTarget) || !pTarget)
        return false;
    // The same view as the quads that read it, so that a pixel's jelly lies at that pixel; the depth
    // surface stays as it is (neither tested nor written here).
    const D3DVIEWPORT9 view = graphics->GetViewport();
    // Only the rectangle the quads can reach is worked out: the blend reads nothing outside it, so
    // what earlier frames left there stays unread. The draw writes every pixel and channel of the
    // rectangle as it stands (clear where there is no jelly), so the rectangle needs no clear first.
    const D3DRECT rect = ScreenRectOf(bounds, view, SceneViewProjection());
    m_JellyRect = rect;
    m_JellyRects = JellyTileRects(rect, view);
    device->SetRenderTarget(0, pImage);
    graphics->SetViewport(&view);
    DWORD dwColourWrites = 0xF;
    device->GetRenderState(D3DRS_COLORWRITEENABLE, &dwColourWrites);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetStreamSourceFreq(1, 1);
    device->SetVertexDeclaration(m_pViewDecl);
    m_pEffect->SetTechniqueByName(HeightImageLinesUpWith(nWidth, nHeight) ? "Liquid_JellyImageAtPixel"
                                                                          : "Liquid_JellyImage");
    if (!DrawJellyTiles(view))
    {
        // Too many rectangles for the buffer: the whole box in one.
        m_JellyRects.assign(1, rect);
        const D3DXVECTOR4 vRect = ClipSpaceOf(rect, view);
        m_pEffect->SetVector(m_pEffect->GetParameterByName("JellyRect"), &vRect);
        device->SetStreamSource(0, m_pCornerBuffer, 0, 2 * sizeof(float));
        device->SetStreamSourceFreq(0, 1);
        device->SetIndices(m_pIndexBuffer);
        DrawQuadInEveryPass(*m_pEffect, *device);
    }
    device->SetRenderState(D3DRS_COLORWRITEENABLE, dwColourWrites);
    device->SetRenderTarget(0, pTarget);
    pTarget->Release();
    graphics->SetViewport(&view);
    m_pEffect->SetTextureHandle(m_pEffect->GetParameterByName("JellyImage"), m_pJellyImage->GetTexture());
    return true;
}

std::vector<D3DRECT> CParticleSystemRenderer::JellyTileRects(const D3DRECT& box, const D3DVIEWPORT9& view)
{
    CJellyTiles tiles(kJellyTile, box);
    const D3DXMATRIX viewProjection = SceneViewProjection();
    std::size_t nQuads = 0;
    for (std::size_t t = 0; t < m_Quads.size() && t < m_FinalBlendParts.size(); ++t)
        nQuads += m_FinalBlendParts[t] == EFinalBlendPart::Takes ? m_Quads[t].size() : 0;
    if (nQuads > kMaxTiledQuads)
        return std::vector<D3DRECT>(1, box);
    for (int t = 0; t < m_pSystem->GetTypeCount(); ++t)
    {
        const auto nType = static_cast<std::size_t>(t);
        const CBaseParticleType& type = m_pSystem->GetSlice(t);
        if (type.m_nDrawCount == 0 || nType >= m_FinalBlendParts.size() ||
            m_FinalBlendParts[nType] != EFinalBlendPart::Takes)
            continue;
        // A type whose quads were not kept when it went up reaches anywhere.
        if (m_Quads[nType].size() != type.m_nDrawCount)
        {
            tiles.MarkAll();
            break;
        }
        for (const D3DRECT& rect : m_QuadRects.Of(nType, m_Quads[nType], view, viewProjection))
            tiles.Mark(rect);
    }
    return tiles.Rects();
}

bool CParticleSystemRenderer::DrawJellyTiles(const D3DVIEWPORT9& view)
{
    CWGraphicsDevice* device = Device();
    const auto nRects = static_cast<UINT>(m_JellyRects.size());
    if (!m_pTileBuffer || nRects == 0 || nRects > kMaxJellyTileRects)
        return false;
    void* pLocked = nullptr;
    if (!m_pTileBuffer->Lock(0, nRects * kTileRectVertices * kTileVertexBytes, &pLocked, D3DLOCK_DISCARD) ||
        !pLocked)
        return false;
    auto* pCorners = static_cast<float*>(pLocked);
    for (const D3DRECT& rect : m_JellyRects)
    {
        // Left, bottom, right, top: two triangles.
        const D3DXVECTOR4 c = ClipSpaceOf(rect, view);
        const float afCorners[kTileRectVertices * 2] = {c.x, c.y, c.x, c.w, c.z, c.y,
                                                        c.z, c.y, c.x, c.w, c.z, c.w};
        std::memcpy(pCorners, afCorners, sizeof(afCorners));
        pCorners += kTileRectVertices * 2;
    }
    m_pTileBuffer->Unlock();
    // The corners go through as they are: the view's rectangle from (0, 0) to (1, 1) in clip space.
    const D3DXVECTOR4 vAsTheyAre(0.0f, 0.0f, 1.0f, 1.0f);
    m_pEffect->SetVector(m_pEffect->GetParameterByName("JellyRect"), &vAsTheyAre);
    device->SetStreamSource(0, m_pTileBuffer, 0, kTileVertexBytes);
    device->SetStreamSourceFreq(0, 1);
    DrawTrianglesInEveryPass(*m_pEffect, *device, nRects * 2);
    return true;
}

bool CParticleSystemRenderer::DrawType(int nType, bool bPoints)
{
    const auto t = static_cast<std::size_t>(nType);
    const D3DXHANDLE points = bPoints && t < m_LargestSizes.size()
                                  ? m_PointSprites.PointTechniqueFor(m_pEffect->GetCurrentTechnique(),
                                                                     m_RecordBounds[t], m_LargestSizes[t])
                                  : nullptr;
    if (points)
    {
        DrawTypeAsPoints(nType, points);
        return true;
    }
    // While priming, the type's records go instanced and the quad vertices' blank record as well.
    if (m_bPriming || !m_QuadVertices.Draw(nType, *m_pEffect, *Device()))
        DrawTypeInstanced(nType);
    if (m_bPriming)
        m_QuadVertices.Draw(nType, *m_pEffect, *Device());
    CWGraphicsDevice* device = Device();
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    return false;
}

void CParticleSystemRenderer::DrawTypeInstanced(int nType)
{
    CWGraphicsDevice* device = Device();
    const CBaseParticleType& type = m_pSystem->GetSlice(nType);
    device->SetStreamSource(0, m_pCornerBuffer, 0, 2 * sizeof(float));
    device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | type.m_nDrawCount);
    device->SetStreamSource(1, m_pInstanceBuffers[m_nCurrent], type.m_nFirst * kRecordBytes, kRecordBytes);
    device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    device->SetIndices(m_pIndexBuffer);
    device->SetVertexDeclaration(m_pDecl);
    DrawQuadInEveryPass(*m_pEffect, *device);
    m_QuadVertices.DrewInstanced(nType);
}

void CParticleSystemRenderer::DrawTypeAsPoints(int nType, D3DXHANDLE pointTechnique)
{
    CWGraphicsDevice* device = Device();
    const CBaseParticleType& type = m_pSystem->GetSlice(nType);
    device->SetStreamSource(0, m_pInstanceBuffers[m_nCurrent], type.m_nFirst * kRecordBytes, kRecordBytes);
    device->SetStreamSourceFreq(0, 1);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetStreamSourceFreq(1, 1);
    device->SetVertexDeclaration(m_pPointDecl);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_pEffect->SetTechnique(pointTechnique);
    DrawInEveryPass(*m_pEffect, D3DXFX_DONOTSAVESTATE,
                    [&] { device->DrawPrimitive(D3DPT_POINTLIST, 0, type.m_nDrawCount); });
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
}
