/*
 * Keeps a texture's description apart from the texture itself: the Describe calls fill in name,
 * sizes, format and pool, and Create makes the device object behind m_pTex. On top of that runs a
 * clip clock, where Update moves m_fTime by one step, folds it into the clip by play mode, turns
 * it into a frame number and hands that to LoadFrame. m_bForward is shared by the folding, the
 * seeking and the rounding, so the three must agree on the direction. Around a device reset,
 * OnLostDevice has to come before OnResetDevice, since Create refuses while a handle is still
 * held.
 */
#include "powder/VideoTexture.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "powder/App/GameManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// The display's format: formats are checked against it.
constexpr D3DFORMAT kAdapterFormat = D3DFMT_X8R8G8B8;

// GetDirect3D adds a reference to the interface it returns, so the caller must Release it. Null
// comes back when there is no device, no context or a context of another kind; the kind is tested
// first because the static_cast checks nothing itself.
IDirect3D9* AcquireDirect3D()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    CGraphicsContext* context = device ? device->GetContext() : nullptr;
    IDirect3DDevice9* d3dDevice = context && context->GetKind() == CGraphicsContext::kKindDirect3D9
                                      ? static_cast<CGraphicsContextDX9*>(context)->GetD3DDevice()
                                      : nullptr;
    IDirect3D9* d3d = nullptr;
    if (!d3dDevice || d3dDevice->GetDirect3D(&d3d) != D3D_OK)
        return nullptr;
    return d3d;
}

float Clamp(float value, float low, float high)
{
    // The lower bound is applied last, so it wins should high ever be below low.
    return std::max(low, std::min(value, high));
}

// The game's frame step and running time; a step of 1/60 s and time 0 before the game runs.
float FrameStep()
{
    return gGlobalGameManager ? gGlobalGameManager->m_fFrameStep : kGameFrameStep;
}
} // namespace

// ---- CTexture

CTexture::~CTexture()
{
    ReleaseTextureHandle(&m_pTex);
}

int CTexture::OnLostDevice()
{
    // Pool 0 is D3DPOOL_DEFAULT, whose resources must be released before a Direct3D 9 device can
    // be reset.
    if (m_dwPool == 0)
        ReleaseTextureHandle(&m_pTex);
    return 1;
}

int CTexture::OnResetDevice()
{
    // The virtual Create is what brings a texture back; the base version makes none, so a subclass
    // has to override it.
    return m_dwPool == 0 ? Create() : 1;
}

int CTexture::Create()
{
    if (!m_pTex || m_strPath.IsEmpty())
        return 1;
    DEBUG_LOG_AT("A texture from the file %s is made by its subclass", m_strPath.c_str());
    return 0;
}

int CTexture::DescribeFromFile(const String& name, DWORD usage, DWORD pool)
{
    CMemoryStream file;
    D3DXIMAGE_INFO info{};
    const int read = LoadGameFile(name.c_str(), file, 1);
    const bool described = read && D3DXGetImageInfoFromFileInMemory(
                                       file.GetData(), static_cast<UINT>(file.GetSize()), &info) == D3D_OK;
    // The parsed header was copied into info, so the file's bytes are not needed any more. The
    // members are written only after success, and a failed call leaves the earlier description as
    // it was.
    file.Free();
    if (!described)
        return 0;
    m_strName = name;
    m_strPath = name;
    m_ImageInfo = info;
    m_dwUsage = usage;
    m_dwPool = pool;
    return 1;
}

int CTexture::Describe2D(const String& name, UINT width, UINT height, D3DFORMAT format, DWORD usage,
                         DWORD pool, int bAutoGenMips)
{
    return DescribeSized(name, width, height, 1, format, usage, pool, bAutoGenMips, D3DRTYPE_TEXTURE);
}

int CTexture::DescribeVolume(const String& name, UINT width, UINT height, UINT depth, D3DFORMAT format,
                             DWORD usage, DWORD pool, int bAutoGenMips)
{
    return DescribeSized(name, width, height, depth, format, usage, pool, bAutoGenMips,
                         D3DRTYPE_VOLUMETEXTURE);
}

int CTexture::DescribeSized(const String& name, UINT width, UINT height, UINT depth, D3DFORMAT format,
                            DWORD usage, DWORD pool, int bAutoGenMips, D3DRESOURCETYPE type)
{
    IDirect3D9* d3d = AcquireDirect3D();
    if (!d3d)
        return 0;
    const auto usable = [&](DWORD checkUsage)
    { return d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, kAdapterFormat, checkUsage, type, format) == D3D_OK; };
    // Automatic mipmaps are a wish, not a condition: if the format is refused with them, the plain
    // usage is asked for next, and m_bAutoGenMips records which of the two was granted.
    int bAutoGen = bAutoGenMips && usable(usage | D3DUSAGE_AUTOGENMIPMAP) ? 1 : 0;
    const bool ok = bAutoGen || usable(usage);
    d3d->Release();
    if (!ok)
        return 0;
    m_strName = name;
    // An empty path marks a texture that has no file behind it, which the base Create tests for.
    m_strPath = String();
    m_ImageInfo = D3DXIMAGE_INFO{width, height, depth, bAutoGen ? 0u : 1u, format, type, D3DXIFF_DDS};
    m_dwUsage = usage;
    m_dwPool = pool;
    m_bAutoGenMips = bAutoGen;
    return 1;
}

int CTexture::SaveToFile(const String& name) const
{
    CWGraphicsTexture* texture = m_pTex ? m_pTex->GetTexture() : nullptr;
    auto* d3dTexture = texture ? static_cast<IDirect3DBaseTexture9*>(texture->GetD3DPtr()) : nullptr;
    if (!d3dTexture)
        return 0;
    return D3DXSaveTextureToFileA(name.c_str(), D3DXIFF_DDS, d3dTexture, nullptr) == D3D_OK ? 1 : 0;
}

// ---- CVideoTexture

int CVideoTexture::Create()
{
    if (m_pTex)
    {
        DEBUG_LOG_AT("Video texture %s is already created", m_strName.c_str());
        return 0;
    }
    CGraphicsDevice* device = GetGraphicsDevice();
    CWGraphicsDevice* wrapper = device ? device->GetDeviceWrapper() : nullptr;
    CWGraphicsTexture* texture = nullptr;
    // Direct3D 9 does not allow dynamic usage in the managed pool, so usage and pool are chosen
    // together from m_bDynamic.
    const DWORD usage = m_bDynamic ? D3DUSAGE_DYNAMIC : 0u;
    const D3DPOOL pool = m_bDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (!wrapper || !wrapper->CreateTexture(m_ImageInfo.Width, m_ImageInfo.Height, 1, usage,
                                            m_ImageInfo.Format, pool, &texture))
        return 0;
    m_pTex = new CTextureHandle(String("VT"), texture, CTextureHandle::kLoadNever);
    NoteClock();
    return 1;
}

int CVideoTexture::OnLostDevice()
{
    // Goes by m_bDynamic and not by m_dwPool as the base does, because Create picks the pool from
    // the same flag.
    if (m_bDynamic)
        ReleaseTextureHandle(&m_pTex);
    return 1;
}

int CVideoTexture::OnResetDevice()
{
    if (!m_bDynamic)
        return 1;
    const int created = Create();
    // The new texture holds no picture yet. m_fTime is kept, so the next Update loads the frame
    // where the clip stood.
    m_nFrame = -1;
    return created;
}

void CVideoTexture::NoteClock()
{
    m_fClockTime = GameClockNow();
}

void CVideoTexture::Play(int nMode)
{
    m_nPlayMode = nMode;
    m_bPaused = 0;
    m_bLooped = 0;
    m_fTime = 0.0f;
    NoteClock();
}

void CVideoTexture::Resume()
{
    m_bPaused = 0;
    NoteClock();
}

void CVideoTexture::Pause()
{
    m_bPaused = 1;
}

void CVideoTexture::Bind(CBaseEffect* pEffect)
{
    if (pEffect)
        pEffect->SetTextureHandle(pEffect->GetParameterByName("BaseTexture"), m_pTex);
}

int CVideoTexture::LoadFrame(int /*nFrame*/)
{
    return 1;
}

void CVideoTexture::Update(int bAdvance)
{
    const float fStep = FrameStep() * m_fSpeed;
    NoteClock();
    const float fOldTime = m_fTime;
    // A paused clock still goes through the rest, so the current frame is loaded again on each
    // Update.
    if (!m_bPaused && bAdvance)
        m_fTime += m_bForward ? fStep : -fStep;
    FoldAfterStep(fStep, fOldTime);
    m_nFrame = TimeToFrame(m_fTime);
    LoadFrame(m_nFrame);
}

// Expects m_fTime already stepped, and fOldTime as it was before the step.
void CVideoTexture::FoldAfterStep(float fStep, float fOldTime)
{
    const float d = m_fDuration;
    if (m_nPlayMode == VT_PLAY_PINGPONG)
    {
        if (m_fTime > d)
        {
            // Overshoot is mirrored at the end: with a duration of 2 s, a forward time of 2.1
            // becomes 1.9 going backwards.
            if (m_bForward)
                m_fTime = 2.0f * d - m_fTime;
            else
                m_fTime = d;
            m_bForward = 0;
        }
        if (m_fTime < 0.0f)
        {
            // Going backwards, -0.1 becomes 0.1 and the clock turns forward. This test follows the
            // one for the end because a step longer than the clip can be mirrored to below zero
            // there.
            m_fTime = m_bForward ? 0.0f : -m_fTime;
            m_bForward = 1;
        }
    }
    else if (m_nPlayMode == VT_PLAY_LOOP && d > 0.0f)
    {
        m_fTime = std::fmod(m_fTime, d);
        // Detects a forward wrap: with a duration of 2 s and a step of 0.05, 1.99 becomes 2.04 and
        // wraps to 0.04, which is within one step of the start. The flag then stays set until Play
        // clears it.
        if (m_fTime <= fStep && fOldTime + fStep >= d)
            m_bLooped = 1;
        if (m_fTime < 0.0f)
            m_fTime += d;
    }
    // Play-once mode has no branch above, so this clamp is what stops it at either end. It also
    // catches what is left of an oversized ping-pong step, and a time that is not finite becomes
    // 0.
    m_fTime = std::isfinite(m_fTime) ? Clamp(m_fTime, 0.0f, std::max(d, 0.0f)) : 0.0f;
}

void CVideoTexture::SetTime(float fTime)
{
    const float d = std::max(m_fDuration, 0.0f);
    // An empty clip is handled first because fmod by zero gives NaN.
    if (!std::isfinite(fTime) || d <= 0.0f)
    {
        m_fTime = 0.0f;
        return;
    }
    if (m_nPlayMode == VT_PLAY_PINGPONG)
    {
        // Whole forward-and-back rounds taken off at once, so a late time costs no loop.
        if (fTime > 2.0f * d)
        {
            fTime = std::fmod(fTime, 2.0f * d);
            // A whole number of rounds ends at the start, reached going back.
            if (fTime == 0.0f)
                fTime = 2.0f * d;
        }
        // A ping-pong time counts along the whole round: with a duration of 2 s, 3 lies on the way
        // back and becomes 1 with m_bForward cleared.
        m_bForward = fTime > d ? 0 : 1;
        if (!m_bForward)
            fTime = 2.0f * d - fTime;
    }
    else if (m_nPlayMode == VT_PLAY_LOOP)
    {
        fTime = std::fmod(fTime, d);
        if (fTime < 0.0f)
            fTime += d;
    }
    m_fTime = Clamp(fTime, 0.0f, d);
}

int CVideoTexture::SetFrame(int nFrame)
{
    if (m_nFrameCount <= 0)
        return 0;
    // Only the time moves here; m_nFrame and the picture follow at the next Update.
    SetTime(FrameToTime(nFrame));
    return 1;
}

float CVideoTexture::FrameToTime(int nFrame) const
{
    // A clip of one frame shows it from the start.
    if (m_nFrameCount <= 1)
        return 0.0f;
    // The last frame sits exactly at the duration, hence the count less one: 31 frames over 2 s
    // put frame 15 at 1 s.
    return m_fDuration * static_cast<float>(nFrame) / static_cast<float>(m_nFrameCount - 1);
}

int CVideoTexture::TimeToFrame(float fTime) const
{
    const float fFrame = fTime * m_fFramesPerSecond;
    if (m_nFrameCount <= 0 || !std::isfinite(fFrame))
        return 0;
    // At 30 frames a second, 0.45 s is frame 13.5, which gives 13 forwards and 14 backwards. The
    // clamp below comes before the cast, since converting a float outside the int range is
    // undefined.
    const float fRounded = m_bForward ? std::floor(fFrame) : std::ceil(fFrame);
    return static_cast<int>(Clamp(fRounded, 0.0f, static_cast<float>(m_nFrameCount - 1)));
}
