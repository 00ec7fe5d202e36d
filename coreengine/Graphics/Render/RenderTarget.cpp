/*
 * Lets drawing go into textures instead of the back buffer, and lets such targets nest. Begin
 * links a target to the one that was current, saves the viewport and binds its surface and depth.
 * End goes back along that link, or to the back buffer when there is none, so targets must end in
 * the reverse order of their beginning. At a device loss the surfaces go but the texture handle is
 * kept, and the reset puts a new texture into it. A target without a surface can still be begun,
 * with colour writes masked.
 */
#include "coreengine/Graphics/Render/RenderTarget.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "platform/win32/ReleaseAndClear.h"

CBaseRenderTarget* gCurrentRenderTarget = nullptr;
// The depth mode that the last Begin or RestorePrevious ended up with, which can be 0 although
// another was asked for.
int gCurrentRenderTargetDepth = 0;
float gRenderTargetScale = 1.0f;

namespace
{
constexpr char kTextureName[] = "RT";
// A limit this small counts as none, which covers the 0 that Create stores for targets of fixed
// size.
constexpr float kNoAspectLimit = 0.000001f;
// Longer chains than this can only come from a broken link.
constexpr int kMaxChainLength = 1024;

// While a target without a surface is current, draws must not land in the target below it.
int gColourWritesMasked = 0;
DWORD gSavedColourWrites = 0xF;

CWGraphicsDevice* Device()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    return graphics ? graphics->GetDeviceWrapper() : nullptr;
}

// Acts only on a change. A second masking would otherwise save the 0 written by the first, and
// colour writes would stay off after the unmasking.
void SetColourWritesMasked(int masked)
{
    CWGraphicsDevice* device = Device();
    if (!device || masked == gColourWritesMasked)
        return;
    if (masked)
    {
        device->GetRenderState(D3DRS_COLORWRITEENABLE, &gSavedColourWrites);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    }
    else
    {
        device->SetRenderState(D3DRS_COLORWRITEENABLE, gSavedColourWrites);
    }
    gColourWritesMasked = masked;
}

void SetTargetViewport(UINT width, UINT height)
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics || width == 0 || height == 0)
        return;
    const D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
    graphics->SetViewport(&viewport);
}

// The size of the device's default depth surface, 0 x 0 without one.
void DefaultDepthSize(UINT& width, UINT& height)
{
    width = 0;
    height = 0;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsSurface* depth = graphics ? graphics->GetDepthStencilSurface() : nullptr;
    D3DSURFACE_DESC desc{};
    if (depth && depth->GetDesc(&desc))
    {
        width = desc.Width;
        height = desc.Height;
    }
}

void BindDefaultDepth()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (CWGraphicsDevice* device = Device())
        device->SetDepthStencilSurface(graphics->GetDepthStencilSurface());
}

} // namespace

CBaseRenderTarget::CBaseRenderTarget()
{
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->AddRenderTarget(this);
}

CBaseRenderTarget::~CBaseRenderTarget()
{
    if (gCurrentRenderTarget == this)
    {
        // Nothing may keep pointing at a target that is gone.
        gCurrentRenderTarget = nullptr;
        SetColourWritesMasked(0);
    }
    ReleaseSurfaces();
    // Between a loss and a reset both pointers hold the same handle, each with a reference of its
    // own, so both are released.
    ReleaseTextureHandle(&m_pTexture);
    ReleaseTextureHandle(&m_pKeptTexture);
    if (CGraphicsDevice* graphics = GetGraphicsDevice())
        graphics->RemoveRenderTarget(this);
}

// A relative target remembers its size as a share of the back buffer, so that OnResetDevice can
// work it out anew: a width of 640 with a back buffer of 1280 at scale 1 is stored as 0.5, and a
// back buffer of 1920 later gives 960.
void CBaseRenderTarget::Create(UINT width, UINT height, D3DFORMAT format, DWORD reserved, DWORD flags,
                               int relative, float aspectLimit)
{
    m_bRelative = relative;
    UINT w = width;
    UINT h = height;
    if (relative)
    {
        m_fAspectLimit = aspectLimit;
        CGraphicsDevice* graphics = GetGraphicsDevice();
        const D3DSURFACE_DESC back = graphics ? graphics->GetBackBufferDesc() : D3DSURFACE_DESC{};
        m_fRelativeWidth =
            back.Width ? static_cast<float>(width) / static_cast<float>(back.Width) * gRenderTargetScale
                       : 0.0f;
        m_fRelativeHeight =
            back.Height ? static_cast<float>(height) / static_cast<float>(back.Height) * gRenderTargetScale
                        : 0.0f;
        w = static_cast<UINT>(static_cast<float>(width) * gRenderTargetScale);
        h = static_cast<UINT>(static_cast<float>(height) * gRenderTargetScale);
        ApplyAspectLimit(w, h);
    }
    else
    {
        m_fAspectLimit = 0.0f;
        m_fRelativeWidth = 0.0f;
        m_fRelativeHeight = 0.0f;
    }
    CreateTextures(w, h, format, reserved, flags);
    m_bStacking = 1;
    m_SavedViewport.Width = w;
    m_SavedViewport.Height = h;
    // The format is stored as it was asked for; CreateTextures makes its substitution again at a
    // reset.
    m_Format = format;
    m_dwReserved = reserved;
    m_dwFlags = flags;
}

// The limit is the smallest ratio of width to height allowed. 800 x 600 has a ratio of about 1.33,
// so under a limit of 2 the height falls to 800 / 2 = 400. A target that is wide enough keeps its
// size.
void CBaseRenderTarget::ApplyAspectLimit(UINT& width, UINT& height) const
{
    if (m_fAspectLimit > kNoAspectLimit && height > 0 &&
        m_fAspectLimit > static_cast<float>(width) / static_cast<float>(height))
        height = static_cast<UINT>(static_cast<float>(width) / m_fAspectLimit);
}

int CBaseRenderTarget::CreateTextures(UINT width, UINT height, D3DFORMAT format, DWORD, DWORD flags)
{
    if (format == D3DFMT_A16B16G16R16)
        format = D3DFMT_A16B16G16R16F;
    ReleaseTextureHandle(&m_pTexture);
    ReleaseSurfaces();
    m_nWidth = width;
    m_nHeight = height;
    CWGraphicsDevice* device = Device();
    CWGraphicsTexture* texture = nullptr;
    if (device)
        device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture);
    if (m_pKeptTexture)
    {
        // The handle everyone holds survives the reset: it gets the new texture, if there is one.
        m_pKeptTexture->SetTexture(texture);
        // The reference that OnLostDevice added passes to m_pTexture, so none is added here.
        m_pTexture = m_pKeptTexture;
        m_pKeptTexture = nullptr;
    }
    else if (texture)
    {
        m_pTexture = new CTextureHandle(kTextureName, texture, CTextureHandle::kLoadNever);
    }
    if (!texture || !texture->GetSurfaceLevel(0, &m_pColorSurface))
    {
        LogCreationFailure(width, height, format);
        return 0;
    }
    if (flags & kRenderTargetOwnDepth)
    {
        if (!device->CreateDepthStencilSurface(width, height, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                               &m_pDepthSurface))
        {
            LogCreationFailure(width, height, D3DFMT_D24S8);
            return 0;
        }
        m_bHasOwnDepth = 1;
    }
    return 1;
}

// Logs once per target, so a failure that comes back at each reset does not fill the log.
void CBaseRenderTarget::LogCreationFailure(UINT width, UINT height, D3DFORMAT format)
{
    if (m_bFailureLogged)
        return;
    m_bFailureLogged = 1;
    DebugLogAt("CBaseRenderTarget::CreateTextures", kRenderTargetLogSource, __LINE__,
               "A render target of %u x %u, format %d, could not be created", width, height,
               static_cast<int>(format));
}

void CBaseRenderTarget::ReleaseSurfaces()
{
    ReleaseAndClear(m_pColorSurface);
    ReleaseAndClear(m_pDepthSurface);
    m_bHasOwnDepth = 0;
}

// Walks from the current target down the m_pPrevious links. The step limit ends the walk even if
// the links form a loop.
bool CBaseRenderTarget::IsOnChain() const
{
    const CBaseRenderTarget* target = gCurrentRenderTarget;
    for (int step = 0; target && step < kMaxChainLength; ++step, target = target->m_pPrevious)
    {
        if (target == this)
            return true;
    }
    return false;
}

// The order of the steps matters. The viewport is saved first because SetRenderTarget resets it to
// the whole surface. BindDepth may turn m_nDepthMode to 0, so the global copy is taken after it.
void CBaseRenderTarget::Begin(int depthMode)
{
    // Beginning a target twice would make it its own predecessor, or close a longer loop, and End
    // would never get back to the back buffer.
    if (IsOnChain())
    {
        DebugLogAt("CBaseRenderTarget::Begin", kRenderTargetLogSource, __LINE__,
                   "A target already begun was begun again; refused");
        return;
    }
    if (m_bStacking)
    {
        m_pPrevious = gCurrentRenderTarget;
        m_nPreviousDepth = gCurrentRenderTargetDepth;
    }
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (graphics)
        m_SavedViewport = graphics->GetViewport();
    m_nDepthMode = depthMode;
    CWGraphicsDevice* device = Device();
    if (device && m_pColorSurface)
        device->SetRenderTarget(0, m_pColorSurface);
    SetColourWritesMasked(m_pColorSurface ? 0 : 1);
    BindDepth(depthMode);
    SetTargetViewport(m_nWidth, m_nHeight);
    gCurrentRenderTarget = this;
    gCurrentRenderTargetDepth = m_nDepthMode;
}

// Mode 0 draws without depth. Otherwise the target's own depth surface comes first, then the
// default one, but only when its size is exactly the same. A 512 x 512 target without its own
// depth beside a 1920 x 1080 default gets none, and m_nDepthMode becomes 0 to record that.
void CBaseRenderTarget::BindDepth(int depthMode)
{
    CWGraphicsDevice* device = Device();
    if (!device)
        return;
    if (depthMode == 0)
    {
        device->SetDepthStencilSurface(nullptr);
        return;
    }
    if (m_pDepthSurface)
    {
        device->SetDepthStencilSurface(m_pDepthSurface);
        return;
    }
    UINT width = 0;
    UINT height = 0;
    DefaultDepthSize(width, height);
    if (width == m_nWidth && height == m_nHeight)
    {
        BindDefaultDepth();
        return;
    }
    device->SetDepthStencilSurface(nullptr);
    m_nDepthMode = 0;
}

// Does nothing unless this target is the current one, so an End out of order leaves the chain as
// it is.
void CBaseRenderTarget::End()
{
    if (gCurrentRenderTarget != this)
        return;
    if (m_pPrevious)
    {
        CBaseRenderTarget* previous = m_pPrevious;
        m_pPrevious = nullptr;
        previous->RestorePrevious();
        // RestorePrevious has set a viewport over the whole target; this brings back the one that
        // was in use when this target began.
        if (CGraphicsDevice* graphics = GetGraphicsDevice())
            graphics->SetViewport(&m_SavedViewport);
        return;
    }
    SetColourWritesMasked(0);
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = Device();
    if (device)
    {
        device->SetRenderTarget(0, graphics->GetBackBufferSurface());
        // The default depth goes back unless this target left it bound.
        if (m_nDepthMode == 0 || m_pDepthSurface)
            BindDefaultDepth();
        if (m_SavedViewport.Width && m_SavedViewport.Height)
            graphics->SetViewport(&m_SavedViewport);
    }
    gCurrentRenderTarget = nullptr;
}

// Binds this target again after the one above it has ended. Its link and saved viewport are left
// alone, as its own End still needs them.
void CBaseRenderTarget::RestorePrevious()
{
    CWGraphicsDevice* device = Device();
    if (device && m_pColorSurface)
        device->SetRenderTarget(0, m_pColorSurface);
    SetColourWritesMasked(m_pColorSurface ? 0 : 1);
    if (device)
    {
        // gCurrentRenderTargetDepth still holds the mode of the target that just ended, so it must
        // be read before it is overwritten below.
        if (m_nDepthMode == 0)
            device->SetDepthStencilSurface(nullptr);
        else if (m_pDepthSurface)
            device->SetDepthStencilSurface(m_pDepthSurface);
        else if (gCurrentRenderTargetDepth == 0)
            BindDefaultDepth();
    }
    SetTargetViewport(m_nWidth, m_nHeight);
    gCurrentRenderTarget = this;
    gCurrentRenderTargetDepth = m_nDepthMode;
}

// Default-pool surfaces must be gone before the device can reset. The extra reference keeps the
// handle alive when CreateTextures releases m_pTexture, and the check on m_pKeptTexture stops a
// repeated loss from adding another. Size, format and flags stay for the reset.
void CBaseRenderTarget::OnLostDevice()
{
    ReleaseAndClear(m_pColorSurface);
    if (m_pTexture && !m_pKeptTexture)
    {
        m_pTexture->OnLostDevice();
        m_pKeptTexture = m_pTexture;
        m_pKeptTexture->AddRef();
    }
    ReleaseAndClear(m_pDepthSurface);
    m_bHasOwnDepth = 0;
}

// Only a target that had a texture handle at the loss is made again. A fixed size is reused, while
// a relative one follows the new back buffer.
void CBaseRenderTarget::OnResetDevice()
{
    if (!m_pKeptTexture)
        return;
    UINT width = m_nWidth;
    UINT height = m_nHeight;
    if (m_bRelative)
    {
        CGraphicsDevice* graphics = GetGraphicsDevice();
        const D3DSURFACE_DESC back = graphics ? graphics->GetBackBufferDesc() : D3DSURFACE_DESC{};
        width = static_cast<UINT>(static_cast<float>(back.Width) * m_fRelativeWidth);
        height = static_cast<UINT>(static_cast<float>(back.Height) * m_fRelativeHeight);
        ApplyAspectLimit(width, height);
    }
    if (!CreateTextures(width, height, m_Format, m_dwReserved, m_dwFlags))
        return;
    // A target's contents after a reset are transparent black.
    Begin(0);
    if (CWGraphicsDevice* device = Device())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    End();
}

void CBaseRenderTarget::CreatePlainTexture(UINT width, UINT height, D3DFORMAT format)
{
    ReleaseTextureHandle(&m_pTexture);
    ReleaseSurfaces();
    CWGraphicsDevice* device = Device();
    CWGraphicsTexture* texture = nullptr;
    if (!device || !device->CreateTexture(width, height, 1, 0, format, D3DPOOL_DEFAULT, &texture))
    {
        LogCreationFailure(width, height, format);
        return;
    }
    m_pTexture = new CTextureHandle(kTextureName, texture, CTextureHandle::kLoadNever);
}

CWGraphicsTexture* CBaseRenderTarget::GetColorTexture()
{
    return m_pTexture ? m_pTexture->GetTexture() : nullptr;
}

// Both sizes are written in either case, and the result tells whose they are: 1 for the current
// target, 0 for the back buffer, which counts as 0 x 0 without a graphics device.
int GetCurrentRenderTargetSize(UINT* pWidth, UINT* pHeight)
{
    if (gCurrentRenderTarget)
    {
        *pWidth = gCurrentRenderTarget->GetWidth();
        *pHeight = gCurrentRenderTarget->GetHeight();
        return 1;
    }
    CGraphicsDevice* graphics = GetGraphicsDevice();
    const D3DSURFACE_DESC back = graphics ? graphics->GetBackBufferDesc() : D3DSURFACE_DESC{};
    *pWidth = back.Width;
    *pHeight = back.Height;
    return 0;
}
