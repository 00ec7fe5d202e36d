/*
 * Keeps a layer's rectangle as a centre and a half size and writes four vertices from them.
 * SetQuad winds the corners one way; full-screen and pixel-placed layers go through
 * WriteFlippedQuad, which winds them the other way and shifts the texture coordinates. Picture
 * sizes come from the layer's texture or its video. Rendering offers a plain layer to the open
 * quad batch first and otherwise draws through the base class.
 */
#include "coreengine/Graphics/Render/GraphicsLayer.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/Render/GraphicsGameServices.h"
#include "coreengine/Graphics/Render/RenderObjectPools.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"

#include <atomic>
#include <typeinfo>

namespace
{
struct alignas(16) TGraphicsLayerRecord
{
    unsigned char bytes[kGraphicsLayerRecordBytes];
};

// Set up by the first Alloc that needs it; Alloc and Free touch it only while holding
// RenderObjectPoolLock.
CBlockPool<TGraphicsLayerRecord> gGraphicsLayerPool;
std::atomic<bool> gOversizeLogged{false};

constexpr float kFullScreenHalfWidth = 960.0f;
constexpr float kFullScreenHalfHeight = 540.0f;
constexpr float kFullScreenDepth = -5.0f;

// The size of a layer's picture: its texture, or its video's frame texture.
bool LayerPictureSize(const CGraphicsLayer* pLayer, float* pWidth, float* pHeight)
{
    // A failed texture lookup has already written 0 x 0, which is what remains when there is no
    // video either.
    if (GetTextureHandleSize(pLayer->GetTexture(), pWidth, pHeight))
        return true;
    CVideoWrapper* video = pLayer->GetVideo();
    return video && GetTextureHandleSize(video->GetFrameTexture(), pWidth, pHeight);
}
} // namespace

static_assert(sizeof(CGraphicsLayer) <= kGraphicsLayerRecordBytes, "a layer fits a layer record");

// Writes 0 x 0 before looking, so a caller may ignore the result. A zero-sized surface counts as a
// failure, which lets callers divide by the sizes after a true result.
bool GetTextureHandleSize(const CTextureHandle* pHandle, float* pWidth, float* pHeight)
{
    *pWidth = 0.0f;
    *pHeight = 0.0f;
    CWGraphicsTexture* texture = pHandle ? pHandle->GetTexture() : nullptr;
    D3DSURFACE_DESC desc{};
    if (!texture || texture->GetLevelDesc(0, &desc) != S_OK || desc.Width == 0 || desc.Height == 0)
        return false;
    *pWidth = static_cast<float>(desc.Width);
    *pHeight = static_cast<float>(desc.Height);
    return true;
}

// Because this is noexcept, a null result makes the new expression yield null without running a
// constructor.
void* CGraphicsLayer::Alloc(std::size_t size) noexcept
{
    if (size > sizeof(TGraphicsLayerRecord))
    {
        // The exchange lets just the first oversized request log, whichever thread makes it.
        if (!gOversizeLogged.exchange(true))
            DebugLogAt("CGraphicsLayer::Alloc", kGraphicsLayerLogSource, __LINE__,
                       "A layer of %zu bytes does not fit a record of %zu", size,
                       sizeof(TGraphicsLayerRecord));
        return nullptr;
    }
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    if (!gGraphicsLayerPool.IsInitialised() && !gGraphicsLayerPool.Init(kGraphicsLayerPoolSize, 0))
        return nullptr;
    return gGraphicsLayerPool.Allocate(1);
}

void CGraphicsLayer::Free(void* pLayer) noexcept
{
    std::lock_guard<std::mutex> held(RenderObjectPoolLock());
    gGraphicsLayerPool.Free(pLayer, 1);
}

CGraphicsLayer::CGraphicsLayer() : CGraphicsLayer(D3DXVECTOR3(), D3DXVECTOR3()) {}

// The vertices must exist before SetQuad can fill them; without them it just records the centre
// and half size. SetQuad uploads with a second argument of 0, so the closing call is the one that
// passes 1 for it.
CGraphicsLayer::CGraphicsLayer(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfSize)
{
    CreateGeometry(4, 2);
    SetQuad(centre, halfSize);
    UploadGeometry(1, 1);
}

CGraphicsLayer::~CGraphicsLayer()
{
    ReleaseEffect();
    ReleaseVideo();
}

void CGraphicsLayer::ReleaseVideo()
{
    // A lent video is merely forgotten. Clearing both fields makes a second call do nothing.
    if (m_bOwnsVideo)
        delete m_pVideo;
    m_pVideo = nullptr;
    m_bOwnsVideo = 0;
}

// The centre and half size are stored even when there is no quad to write and the result is 0.
// Centre (10, 5) with half size (2, 1) gives corners (8, 4), (8, 6), (12, 6), (12, 4). The half
// size's z moves no corner; PlaceOnLayer uses it for depth.
int CGraphicsLayer::SetQuad(const D3DXVECTOR3& centre, const D3DXVECTOR3& halfSize)
{
    m_vCenter = centre;
    m_vHalfSize = halfSize;
    if (!m_pVertices || m_nVertexCount != 4)
        return 0;
    const float left = centre.x - halfSize.x;
    const float right = centre.x + halfSize.x;
    const float bottom = centre.y - halfSize.y;
    const float top = centre.y + halfSize.y;
    const float z = centre.z;
    m_pVertices[0] = TRenderVertex{left, bottom, z, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 0.0f};
    m_pVertices[1] = TRenderVertex{left, top, z, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f};
    m_pVertices[2] = TRenderVertex{right, top, z, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0.0f, 0.0f};
    m_pVertices[3] = TRenderVertex{right, bottom, z, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f, 0.0f, 0.0f};
    return UploadGeometry(1, 0);
}

// Starts at the same bottom-left corner as SetQuad but goes round the other way, with the normal
// along -z. The offsets shift all four texture coordinates equally, so the picture keeps its
// scale.
int CGraphicsLayer::WriteFlippedQuad(float du, float dv)
{
    if (!m_pVertices || m_nVertexCount != 4)
        return 0;
    const float left = m_vCenter.x - m_vHalfSize.x;
    const float right = m_vCenter.x + m_vHalfSize.x;
    const float bottom = m_vCenter.y - m_vHalfSize.y;
    const float top = m_vCenter.y + m_vHalfSize.y;
    const float z = m_vCenter.z;
    m_pVertices[0] =
        TRenderVertex{left, bottom, z, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, du, 1.0f + dv, 0.0f, 0.0f};
    m_pVertices[1] =
        TRenderVertex{right, bottom, z, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, 1.0f + du, 1.0f + dv, 0.0f, 0.0f};
    m_pVertices[2] = TRenderVertex{right, top, z, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, 1.0f + du, dv, 0.0f, 0.0f};
    m_pVertices[3] = TRenderVertex{left, top, z, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, du, dv, 0.0f, 0.0f};
    return UploadGeometry(1, 0);
}

int CGraphicsLayer::SetupFullScreenQuad()
{
    CGraphicsGameServices& game = GetGraphicsGameServices();
    // The level scale is asked for only once the assets are ready. Scale 0.5 gives centre and half
    // size (480, 270), so the quad spans (0, 0) to (960, 540).
    const float scale = game.AreAssetsReady() ? game.GetLevelScale() : 1.0f;
    m_vHalfSize.x = kFullScreenHalfWidth * scale;
    m_vHalfSize.y = kFullScreenHalfHeight * scale;
    m_vCenter = D3DXVECTOR3(kFullScreenHalfWidth * scale, kFullScreenHalfHeight * scale, kFullScreenDepth);
    float width = 0.0f;
    float height = 0.0f;
    if (m_pVideo && m_pVideo->GetWidth() > 0 && m_pVideo->GetHeight() > 0)
    {
        width = static_cast<float>(m_pVideo->GetWidth());
        height = static_cast<float>(m_pVideo->GetHeight());
    }
    else
    {
        GetTextureHandleSize(m_pTexture, &width, &height);
    }
    // Half a texel, as Direct3D 9 puts pixel centres on whole coordinates; an unknown size is 0
    // here and gives no offset instead of a division by zero.
    const float du = width > 0.0f ? 0.5f / width : 0.0f;
    const float dv = height > 0.0f ? 0.5f / height : 0.0f;
    return WriteFlippedQuad(du, dv);
}

int CGraphicsLayer::PlaceOnLayer(CGraphicsLayer* pParent, const D3DXVECTOR2& pixel)
{
    float parentWidth = 0.0f;
    float parentHeight = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Both sizes are checked before any field is written, so a failure leaves the layer's
    // placement as it was.
    if (!pParent || !LayerPictureSize(pParent, &parentWidth, &parentHeight) ||
        !LayerPictureSize(this, &width, &height))
        return 0;
    const D3DXVECTOR3& parentCentre = pParent->m_vCenter;
    const D3DXVECTOR3& parentHalf = pParent->m_vHalfSize;
    // Maps the pixel to -1..1 across the parent, with y negated because pixels count downwards. On
    // a 1024 x 768 parent with centre and half size (960, 540), pixel (256, 192) lands at (480,
    // 810), and a 128 x 96 picture gets half size (120, 67.5).
    m_vCenter.x = (pixel.x / parentWidth * 2.0f - 1.0f) * parentHalf.x + parentCentre.x;
    m_vCenter.y = parentCentre.y - (pixel.y / parentHeight * 2.0f - 1.0f) * parentHalf.y;
    m_vCenter.z = parentHalf.z * 0.5f + parentCentre.z + 0.5f;
    m_vHalfSize.x = parentHalf.x * (width / parentWidth);
    m_vHalfSize.y = parentHalf.y * (height / parentHeight);
    m_vHalfSize.z = (height / parentHeight + width / parentWidth) * parentHalf.z * 0.5f;
    return WriteFlippedQuad(0.5f / width, 0.5f / height);
}

void CGraphicsLayer::ComputeTextureRatio(CGraphicsLayer* pOther, const D3DXVECTOR2& pixel,
                                         D3DXVECTOR2* pTextureCoordinates, D3DXVECTOR2* pSizeRatio)
{
    float otherWidth = 0.0f;
    float otherHeight = 0.0f;
    if (!pOther || !GetTextureHandleSize(pOther->m_pTexture, &otherWidth, &otherHeight))
        return;
    float width = 0.0f;
    float height = 0.0f;
    // Unlike PlaceOnLayer, this looks at textures alone, never at a video. If this layer has no
    // texture its size stays 0 x 0, and so does the ratio.
    GetTextureHandleSize(m_pTexture, &width, &height);
    if (pTextureCoordinates)
        *pTextureCoordinates = D3DXVECTOR2(pixel.x / otherWidth, pixel.y / otherHeight);
    if (pSizeRatio)
        *pSizeRatio = D3DXVECTOR2(width / otherWidth, height / otherHeight);
}

int CGraphicsLayer::SetEffectByName(const String& name)
{
    return LoadEffect(name);
}

int CGraphicsLayer::LoadVideo(const String& name, int playOnce)
{
    ReleaseVideo();
    m_pVideo = GetGraphicsGameServices().LoadVideo(name);
    if (!m_pVideo)
        return 0;
    m_bOwnsVideo = 1;
    // Setting the play mode clears the paused flag, so Pause has to come after it. Update(0) then
    // shows the first frame without advancing the clock.
    m_pVideo->SetPlayMode(playOnce ? 0u : 2u);
    SetTexture(m_pVideo->GetFrameTexture());
    m_pVideo->Pause();
    return m_pVideo->Update(0);
}

void CGraphicsLayer::SetVideoTime(float seconds)
{
    if (!m_pVideo)
        return;
    m_pVideo->SetTime(seconds);
    m_pVideo->Update(0);
}

int CGraphicsLayer::Render(int)
{
    // Classes built on a layer set their own parameters before drawing: only plain layers batch.
    if (!m_pVideo && typeid(*this) == typeid(CGraphicsLayer) && RenderIntoOpenBatch())
        return 1;
    if (!m_pVideo)
        return CRenderObject::Render(1);
    if (m_pEffect)
        m_pVideo->BindTextures(m_pEffect);
    // The 0 keeps the base class from setting the layer's own texture over the planes the video
    // has just bound.
    return CRenderObject::Render(0);
}
