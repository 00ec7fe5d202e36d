/*
 * Manages the life of a clip played from memory: loading its bytes, opening a decoder on them, and
 * keeping the plane textures and the device registration in step. Open loads and decodes in one
 * wrapper, while Preload only loads, so that CreateInstance can open further decoders on the same
 * bytes. Instances borrow that memory, so the source has to outlive them. A running decode job
 * must be waited for before its decoder is closed.
 */
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"

std::atomic<int> gVideoAsyncDecode{0};

namespace
{
constexpr std::uint32_t kWrapperDecoderFlags = kVidMemorySource | kVidPrivateBuffers;

int ContextKind()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    return device && device->GetContext() ? device->GetContext()->GetKind() : 0;
}
} // namespace

CVideoWrapper_ZVI* CVideoWrapper_ZVI::Create()
{
    return new CVideoWrapper_ZVI();
}

CVideoWrapper_ZVI::CVideoWrapper_ZVI()
{
    m_nTypeCode = kTypeZvd;
    m_bDoubleBuffered = ContextKind() == CGraphicsContext::kKindDirect3D9 ? 1 : 0;
}

CVideoWrapper_ZVI::~CVideoWrapper_ZVI()
{
    // A worker job uses this object and its decoder, so it has to end before either goes.
    if (m_pDecoder)
        WaitForDecode(0);
    Unregister();
    ReleaseTextures();
    CloseDecoder();
    if (m_bPreloaded)
        m_pSourceBlock = nullptr;
    if (m_pEffect)
        m_pEffect->Release();
}

int CVideoWrapper_ZVI::Open(const String& name, const String& path, int mode, int userValue)
{
    (void)mode;
    if (m_pDecoder)
    {
        WaitForDecode(0);
        // The old decoder reads m_File, so it is closed before the load below replaces those
        // bytes.
        CloseDecoder();
    }
    m_sName = name;
    m_sPath = path;
    if (!LoadGameFile(path.c_str(), m_File, 1))
        return 0;
    m_pSourceBlock = &m_File;
    return OpenDecoder(m_File, userValue, 1);
}

int CVideoWrapper_ZVI::Preload(const String& name, const String& path)
{
    m_sName = name;
    m_sPath = path;
    if (!LoadGameFile(path.c_str(), m_File, 1))
        return 0;
    m_pSourceBlock = &m_File;
    m_bPreloaded = 1;
    return 1;
}

void CVideoWrapper_ZVI::CreateInstance(CVideoWrapper* pSource, int userValue)
{
    if (m_pDecoder)
    {
        WaitForDecode(0);
        m_bPlanesReady = 0;
        CloseDecoder();
    }
    const CMemoryStream* block = pSource ? pSource->GetSourceBlock() : nullptr;
    if (!block || !block->GetData())
    {
        DebugLogAt("CVideoWrapper_ZVI::CreateInstance", "Graphics\\Video\\VideoWrapper_ZVI", __LINE__,
                   "Called with an invalid memptr, returning!");
        return;
    }
    m_pSourceBlock = block;
    m_sName = pSource->GetFileName();
    m_sPath = pSource->GetName();
    // OpenDecoder picks the texture format from this flag, so it is copied first.
    m_bSampledOften = pSource->IsSampledOften();
    OpenDecoder(*block, userValue, 0);
}

int CVideoWrapper_ZVI::OpenDecoder(const CMemoryStream& block, int userValue, int keepTime)
{
    m_pDecoder = VidOpen(block.GetData(), kWrapperDecoderFlags, static_cast<std::uint32_t>(block.GetSize()));
    if (!m_pDecoder)
    {
        DEBUG_LOG_AT("cannot decode %s", m_sPath.c_str());
        return 0;
    }
    m_nUserValue = userValue;
    VidGetInfo(m_pDecoder, &m_Info);
    float fps = m_Info.fFramesPerSecond;
    // Rates just below 30 count as 30: 300 frames at 29.97 last 10 seconds instead of 10.01.
    if (fps >= 29.0f && fps <= 30.0f)
        fps = 30.0f;
    // A damaged clip fails to open; the callers carry on without it.
    if (m_Info.nWidth == 0 || m_Info.nHeight == 0 || m_Info.nFrameCount == 0)
    {
        DEBUG_LOG_AT("%s", m_sPath.c_str());
        CloseDecoder();
        return 0;
    }
    // Textures of the same size and format are kept for the next clip. Otherwise the old set goes
    // first, because CreateTextures chooses a format only when no texture exists.
    if (m_nTextureWidth != m_Info.nWidth || m_nTextureHeight != m_Info.nHeight ||
        m_TextureFormat != PlaneFormat(m_bSampledOften))
    {
        if (m_nTextureWidth)
        {
            Unregister();
            ReleaseTextures();
        }
        CreateTextures();
    }
    Register();
    m_fSpeed = 1.0f;
    m_fRatio = 1.0f;
    m_nFrameCount = m_Info.nFrameCount;
    m_nCurrentFrame = 0;
    m_fFramesPerSecond = fps;
    m_fDuration = static_cast<float>(m_nFrameCount) / fps;
    m_nWidth = m_Info.nWidth;
    m_nHeight = m_Info.nHeight;
    if (!keepTime)
        m_fTime = 0.0f;
    m_nDecoderPosition = 0;
    // Makes the next DecodeFrame decode and upload on the calling thread, without moving the
    // decoder from frame 0.
    m_bFirstFrame = 1;
    Update(0);
    return 1;
}

// The textures may outlive the decoder, so the shown frame becomes -1 and their old picture cannot
// pass for a frame of the next clip.
void CVideoWrapper_ZVI::CloseDecoder()
{
    VidClose(m_pDecoder);
    m_pDecoder = nullptr;
    m_nShownFrame = -1;
}

void CVideoWrapper_ZVI::Register()
{
    if (CGraphicsDevice* device = GetGraphicsDevice(); device && !m_bRegistered)
    {
        device->AddActiveVideo(&m_DeviceLink);
        m_bRegistered = 1;
    }
}

// The device may hold the link in either list, so both removals are made; a link left behind would
// point into a destroyed wrapper.
void CVideoWrapper_ZVI::Unregister()
{
    if (CGraphicsDevice* device = GetGraphicsDevice(); device && m_bRegistered)
    {
        device->RemoveActiveVideo(&m_DeviceLink);
        device->RemoveLostVideo(&m_DeviceLink);
    }
    m_bRegistered = 0;
}

int CVideoWrapper_ZVI::HasAlpha()
{
    return m_pDecoder && m_Info.bAlpha ? 1 : 0;
}

int CVideoWrapper_ZVI::SetPlayMode(std::uint32_t mode)
{
    return m_pDecoder ? CVideoWrapper::SetPlayMode(mode) : 0;
}

int CVideoWrapper_ZVI::Play()
{
    return m_pDecoder ? CVideoWrapper::Play() : 0;
}

int CVideoWrapper_ZVI::Pause()
{
    return m_pDecoder ? CVideoWrapper::Pause() : 0;
}

// The caller owns the result, which has no decoder when the source holds no data or the clip fails
// to open.
CVideoWrapper* CreateVideoInstance(CVideoWrapper* pSource)
{
    if (!pSource || pSource->GetTypeCode() != CVideoWrapper::kTypeZvd)
        return nullptr;
    CVideoWrapper_ZVI* instance = CVideoWrapper_ZVI::Create();
    instance->CreateInstance(pSource, 0);
    return instance;
}
