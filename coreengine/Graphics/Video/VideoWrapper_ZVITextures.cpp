// The plane textures: creation from the device's texture cache, the upload of decoded planes through
// the staging set, binding and drawing with "SimpleVideo.fx", and the device's loss and reset.

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/ScreenQuad.h"
#include "coreengine/Graphics/TextureHandle.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
constexpr char kVideoEffect[] = "SimpleVideo.fx";
constexpr const char* kTextureNames[CVideoWrapper_ZVI::kSetTextures] = {"YATexture", "CbCrTexture"};
constexpr std::uint8_t kOpaque = 255;

// Sixteen bytes of the low plane at x and of the high plane beside them (255 without one).
struct TSixteenBytes
{
    __m128i low;
    __m128i high;
};

TSixteenBytes LoadSixteen(const std::uint8_t* pLow, const std::uint8_t* pHigh, std::uint32_t x)
{
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(pLow + x)),
            pHigh ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHigh + x))
                  : _mm_set1_epi8(static_cast<char>(kOpaque))};
}

// One row of two planes as byte pairs (low, high) of a two-channel texel; no high plane gives 255.
// Sixteen pairs at a time: every frame of every playing clip passes through here.
void InterleaveTwoChannelRow(std::uint8_t* pOut, const std::uint8_t* pLow, const std::uint8_t* pHigh,
                             std::uint32_t width)
{
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const auto [low, high] = LoadSixteen(pLow, pHigh, x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 2 * x), _mm_unpacklo_epi8(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 2 * x + 16), _mm_unpackhi_epi8(low, high));
    }
    for (; x < width; ++x)
    {
        pOut[2 * x] = pLow[x];
        pOut[2 * x + 1] = pHigh ? pHigh[x] : kOpaque;
    }
}

// One row of two planes as four-channel texels (bytes blue, green, red, alpha): the low plane in the
// first three, the high plane in the last; no high plane gives 255. Sixteen texels at a time.
void InterleaveFourChannelRow(std::uint8_t* pOut, const std::uint8_t* pLow, const std::uint8_t* pHigh,
                              std::uint32_t width)
{
    std::uint32_t x = 0;
    for (; x + 16 <= width; x += 16)
    {
        const auto [low, high] = LoadSixteen(pLow, pHigh, x);
        // (low, low) pairs beside (low, high) pairs give (low, low, low, high) texels.
        const __m128i lowLow[2] = {_mm_unpacklo_epi8(low, low), _mm_unpackhi_epi8(low, low)};
        const __m128i lowHigh[2] = {_mm_unpacklo_epi8(low, high), _mm_unpackhi_epi8(low, high)};
        __m128i* pTexels = reinterpret_cast<__m128i*>(pOut + 4 * x);
        for (int half = 0; half < 2; ++half)
        {
            _mm_storeu_si128(pTexels + 2 * half, _mm_unpacklo_epi16(lowLow[half], lowHigh[half]));
            _mm_storeu_si128(pTexels + 2 * half + 1, _mm_unpackhi_epi16(lowLow[half], lowHigh[half]));
        }
    }
    for (; x < width; ++x)
    {
        std::uint8_t* pTexel = pOut + 4 * x;
        pTexel[0] = pTexel[1] = pTexel[2] = pLow[x];
        pTexel[3] = pHigh ? pHigh[x] : kOpaque;
    }
}
} // namespace

int CVideoWrapper_ZVI::AcquireSet(CTextureHandle** ppSet, D3DPOOL pool, const char* prefix, int firstIndex,
                                  int loadKind)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    if (!device)
        return 0;
    for (int p = 0; p < kSetTextures; ++p)
    {
        const bool chroma = p == kChroma;
        const UINT width = chroma ? m_Info.nWidth / 2u : m_Info.nWidth;
        const UINT height = chroma ? m_Info.nHeight / 2u : m_Info.nHeight;
        CWGraphicsTexture* texture =
            device->AcquireTexture(width, height, 1, D3DUSAGE_DYNAMIC, m_TextureFormat, pool);
        if (ppSet[p])
        {
            ppSet[p]->SetTexture(texture);
            continue;
        }
        String name;
        name.Format("%s_%s_%d", prefix, m_sName.c_str(), firstIndex + p);
        ppSet[p] = new CTextureHandle(name, texture, loadKind);
    }
    return 1;
}

int CVideoWrapper_ZVI::CreateTextures()
{
    const bool fresh = m_pTextures[0] == nullptr;
    // Textures made again after a reset keep the format their staging set has.
    if (fresh)
        m_TextureFormat = PlaneFormat(m_bSampledOften);
    // The planes are filled from decoded frames, never read from a file: after a device reset the
    // video gives them textures again itself, and the device must not look for files named after them.
    AcquireSet(m_pTextures, D3DPOOL_DEFAULT, "ZVD", 0, CTextureHandle::kLoadNever);
    if (m_bDoubleBuffered)
        AcquireSet(m_pTextures + kSetTextures, D3DPOOL_DEFAULT, "ZVD", kSetTextures,
                   CTextureHandle::kLoadNever);
    CGraphicsDevice* device = GetGraphicsDevice();
    const bool staged =
        device && device->GetContext() && device->GetContext()->GetKind() == CGraphicsContext::kKindDirect3D9;
    if (fresh && staged)
        AcquireSet(m_pStaging, D3DPOOL_SYSTEMMEM, "SYS", 0, CTextureHandle::kLoadNever);
    m_nTextureWidth = m_Info.nWidth;
    m_nTextureHeight = m_Info.nHeight;
    return 1;
}

int CVideoWrapper_ZVI::RecreateTextures()
{
    if (m_pTextures[0])
        CreateTextures();
    return 0;
}

void CVideoWrapper_ZVI::ReleaseTextures()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    for (CTextureHandle*& handle : m_pTextures)
    {
        if (handle && device)
            device->RecycleTexture(handle);
        ReleaseTextureHandle(&handle);
    }
    for (CTextureHandle*& handle : m_pStaging)
    {
        if (handle && device)
            device->RecycleTexture(handle);
        ReleaseTextureHandle(&handle);
    }
    m_nTextureWidth = 0;
    m_nTextureHeight = 0;
    m_TextureFormat = D3DFMT_UNKNOWN;
    m_bStaged = 0;
    m_nWriteSet = 0;
    m_nReadSet = 0;
    m_nShownFrame = -1;
}

int CVideoWrapper_ZVI::FillTexture(CTextureHandle* pHandle, const std::uint8_t* pLow,
                                   const std::uint8_t* pHigh, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t pitch)
{
    CWGraphicsTexture* texture = pHandle ? pHandle->GetTexture() : nullptr;
    D3DLOCKED_RECT locked{};
    if (!texture || !texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))
        return 0;
    const auto interleaveRow =
        m_TextureFormat == D3DFMT_A8R8G8B8 ? InterleaveFourChannelRow : InterleaveTwoChannelRow;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        BYTE* pRow = static_cast<BYTE*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
        const std::uint8_t* pLowRow = pLow + static_cast<std::size_t>(y) * pitch;
        interleaveRow(pRow, pLowRow, pHigh ? pHigh + static_cast<std::size_t>(y) * pitch : nullptr, width);
    }
    texture->UnlockRect(0);
    return 1;
}

bool CVideoWrapper_ZVI::ReadDecodedFrame()
{
    VidGetFrame(m_pDecoder, &m_Frame);
    return m_Frame.nLumaWidth && m_Frame.nLumaHeight && m_Frame.nChromaWidth && m_Frame.nChromaHeight &&
           m_Frame.pLuma && m_Frame.pCb && m_Frame.pCr;
}

int CVideoWrapper_ZVI::FillPlanes(CTextureHandle** ppSet)
{
    const std::uint8_t* pAlpha = HasAlpha() ? m_Frame.pAlpha : nullptr;
    return FillTexture(ppSet[kLumaAlpha], m_Frame.pLuma, pAlpha, m_Frame.nLumaWidth, m_Frame.nLumaHeight,
                       m_Frame.nLumaPitch) &&
           FillTexture(ppSet[kChroma], m_Frame.pCb, m_Frame.pCr, m_Frame.nChromaWidth, m_Frame.nChromaHeight,
                       m_Frame.nChromaPitch);
}

void CVideoWrapper_ZVI::StageDecodedPlanes()
{
    m_bStaged = m_pStaging[0] && ReadDecodedFrame() && FillPlanes(m_pStaging) ? 1 : 0;
}

int CVideoWrapper_ZVI::UploadPlanes()
{
    const bool staged = m_pStaging[0] != nullptr;
    if (!m_pDecoder || (staged && !m_bStaged) || (!staged && !ReadDecodedFrame()))
        return 0;
    // Without double buffering the planes shown are written over: until all are in, they show no frame.
    if (!m_bDoubleBuffered)
        m_nShownFrame = -1;
    if (!staged && !FillPlanes(m_pTextures + m_nWriteSet))
        return 0;
    CGraphicsDevice* device = GetGraphicsDevice();
    if (staged && device && device->GetDeviceWrapper())
        for (int p = 0; p < kSetTextures; ++p)
        {
            CTextureHandle* to = m_pTextures[m_nWriteSet + p];
            if (!m_pStaging[p] || !to || !m_pStaging[p]->GetTexture() || !to->GetTexture())
                continue;
            CWGraphicsSurface* from = nullptr;
            CWGraphicsSurface* into = nullptr;
            if (m_pStaging[p]->GetTexture()->GetSurfaceLevel(0, &from) &&
                to->GetTexture()->GetSurfaceLevel(0, &into))
                device->GetDeviceWrapper()->UpdateSurface(from, nullptr, into, nullptr);
            if (from)
                from->Release();
            if (into)
                into->Release();
        }
    if (m_bDoubleBuffered)
    {
        m_nReadSet = m_nWriteSet;
        m_nWriteSet = kSetTextures - m_nWriteSet;
    }
    // Every move of the decoder is followed by a decode, so what was uploaded is its position's frame.
    m_nShownFrame = static_cast<int>(m_nDecoderPosition);
    m_bPlanesReady.store(0, std::memory_order_relaxed);
    return 1;
}

bool CVideoWrapper_ZVI::GetShownFrame(TShownVideoFrame* pFrame)
{
    if (!m_pDecoder)
        return false;
    WaitForDecode(0);
    if (m_bPlanesReady.load(std::memory_order_acquire) && !m_bJobInFlight)
        UploadPlanes();
    pFrame->pClip = m_pSourceBlock;
    pFrame->nFrame = m_nShownFrame;
    pFrame->nPlanes = kSetTextures;
    for (int p = 0; p < TShownVideoFrame::kMostPlanes; ++p)
        pFrame->apPlanes[p] = p < pFrame->nPlanes ? m_pTextures[m_nReadSet + p] : nullptr;
    return true;
}

void CVideoWrapper_ZVI::BindTextures(CBaseEffect* pEffect)
{
    TShownVideoFrame frame;
    if (!pEffect || !GetShownFrame(&frame))
        return;
    for (int p = 0; p < frame.nPlanes; ++p)
        pEffect->SetTextureHandle(pEffect->GetParameterByName(kTextureNames[p]), frame.apPlanes[p]);
}

void CVideoWrapper_ZVI::Render(const RECT* pRect, float colorScale)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    if (!device || !device->GetDeviceWrapper())
        return;
    if (!m_pEffect)
        m_pEffect = device->GetEffect(kVideoEffect);
    if (!m_pEffect)
        return;
    CWGraphicsDevice* d3d = device->GetDeviceWrapper();
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3d->SetRenderState(D3DRS_ZENABLE, FALSE);
    const bool alpha = HasAlpha() != 0;
    const bool blend = alpha || colorScale < 0.999999f;
    d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    if (blend)
    {
        d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    m_pEffect->SetTechniqueByName(alpha ? "TLZVDAlphaTechnique" : "TLZVDNoAlphaTechnique");
    const D3DXVECTOR4 scale(colorScale, colorScale, colorScale, colorScale);
    const D3DXHANDLE scaleColor = m_pEffect->GetParameterByName("ScaleColor");
    m_pEffect->SetVector(scaleColor, &scale);
    m_pEffect->SetTextureHandle(m_pEffect->GetParameterByName("MaskTexture"), nullptr);
    m_pEffect->SetFloat(m_pEffect->GetParameterByName("MaskCorner"), 1.0f);
    BindTextures(m_pEffect);
    if (pRect)
        DrawEffectQuad(m_pEffect,
                       TScreenRect{static_cast<float>(pRect->left), static_cast<float>(pRect->top),
                                   static_cast<float>(pRect->right), static_cast<float>(pRect->bottom)},
                       TTextureRect{0.0f, 0.0f, 1.0f, 1.0f});
    else
        DrawEffectFullScreen(m_pEffect);
    const D3DXVECTOR4 one(1.0f, 1.0f, 1.0f, 1.0f);
    m_pEffect->SetVector(scaleColor, &one);
}

void CVideoWrapper_ZVI::OnLostDevice()
{
    for (CTextureHandle* handle : m_pTextures)
        if (handle)
            handle->OnLostDevice();
    m_nShownFrame = -1;
    m_bLost = 1;
}

int CVideoWrapper_ZVI::OnResetDevice()
{
    // The device empties its lost list before it calls the videos; a wrapper remembers its own loss.
    if (!m_bLost)
        return 0;
    if (m_pTextures[0] && !m_bPreloaded && m_pDecoder)
    {
        CreateTextures();
        WaitForDecode(0);
        UploadPlanes();
    }
    m_bLost = 0;
    if (CGraphicsDevice* device = GetGraphicsDevice())
    {
        device->RemoveLostVideo(&m_DeviceLink);
        device->AddActiveVideo(&m_DeviceLink);
        m_bRegistered = 1;
    }
    return 1;
}
