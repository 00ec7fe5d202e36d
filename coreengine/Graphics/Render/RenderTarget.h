#pragma once

// An off-screen colour texture the game draws into and samples later. Its size is absolute or a
// fraction of the back buffer (then it follows the display mode across resets, cut to an aspect
// limit when asked). Targets nest: Begin inside another target and End return to the outer one with
// its viewport. A target registers with the graphics device, which tells it about device loss: the
// same texture handle survives a reset, holding a new texture cleared to transparent black.
//
// Creation results are checked: a target whose texture cannot be made logs it once and stays usable
// in form, beginning and ending harmlessly (draws meant for it are masked off) with no texture.

#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Graphics/Screen/ScreenTarget.h"
#include "platform/d3d9/D3D9Interfaces.h"

class CTextureHandle;
class CWGraphicsSurface;

// Flag of Create: the target gets a depth-stencil surface of its own.
inline constexpr DWORD kRenderTargetOwnDepth = 0x80;

class CBaseRenderTarget : public CDeviceLossClient, public CScreenTarget
{
public:
    // Empty; registered with the graphics device.
    CBaseRenderTarget();
    // Releases everything and leaves the device's list.
    ~CBaseRenderTarget() override;
    CBaseRenderTarget(const CBaseRenderTarget&) = delete;
    CBaseRenderTarget& operator=(const CBaseRenderTarget&) = delete;

    // Sets the target up once: an absolute size, or (relative) the size wanted at the current
    // back-buffer size, scaled by gRenderTargetScale. Format 36 becomes 113.
    void Create(UINT width, UINT height, D3DFORMAT format, DWORD reserved, DWORD flags, int relative,
                float aspectLimit);
    // (Re)makes the texture, its surface and the own depth surface at a pixel size; 0 on failure.
    int CreateTextures(UINT width, UINT height, D3DFORMAT format, DWORD reserved, DWORD flags);
    // Makes this target current; depth mode 0 binds no depth surface. A target already on the chain
    // of begun targets is refused (logged) and nothing changes.
    void Begin(int depthMode) override;
    // Makes the target that was current at Begin (or the back buffer) current again.
    void End() override;
    // Makes this target current again as the inner target it held ends.
    void RestorePrevious();
    void OnLostDevice() override;
    void OnResetDevice() override;
    // Replaces the texture by a plain one-level default-pool texture named "RT", with no surface.
    void CreatePlainTexture(UINT width, UINT height, D3DFORMAT format);

    CWGraphicsTexture* GetColorTexture() override;
    CWGraphicsSurface* GetColorSurface() override { return m_pColorSurface; }
    UINT GetWidth() override { return m_nWidth; }
    UINT GetHeight() override { return m_nHeight; }

    CTextureHandle* GetTexture() const { return m_pTexture; }
    D3DFORMAT GetFormat() const { return m_Format; }
    int HasOwnDepth() const { return m_bHasOwnDepth; }
    int GetDepthMode() const { return m_nDepthMode; }
    int IsRelative() const { return m_bRelative; }
    CBaseRenderTarget* GetPreviousTarget() const { return m_pPrevious; }
    const D3DVIEWPORT9& GetSavedViewport() const { return m_SavedViewport; }
    // Whether this target is current or waits on the chain of begun targets.
    bool IsOnChain() const;

private:
    void ApplyAspectLimit(UINT& width, UINT& height) const;
    // The depth surface Begin binds; without a fitting one the depth mode becomes 0.
    void BindDepth(int depthMode);
    void ReleaseSurfaces();
    void LogCreationFailure(UINT width, UINT height, D3DFORMAT format);

    CWGraphicsSurface* m_pColorSurface = nullptr;
    CWGraphicsSurface* m_pDepthSurface = nullptr;
    CTextureHandle* m_pTexture = nullptr;
    CTextureHandle* m_pKeptTexture = nullptr;
    int m_nDepthMode = 0;
    int m_bHasOwnDepth = 0;
    int m_bStacking = 0;
    int m_bRelative = 0;
    float m_fAspectLimit = 0.0f;
    float m_fRelativeWidth = 0.0f;
    float m_fRelativeHeight = 0.0f;
    UINT m_nWidth = 0;
    UINT m_nHeight = 0;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    DWORD m_dwReserved = 0;
    DWORD m_dwFlags = 0;
    CBaseRenderTarget* m_pPrevious = nullptr;
    int m_nPreviousDepth = 0;
    D3DVIEWPORT9 m_SavedViewport{0, 0, 0, 0, 0.0f, 1.0f};
    int m_bFailureLogged = 0;
};

// The current target (null: the back buffer) and its depth mode.
extern CBaseRenderTarget* gCurrentRenderTarget;
extern int gCurrentRenderTargetDepth;
// Applied to relative targets; 1.0.
extern float gRenderTargetScale;

// The current target's size (1), or the back buffer's when no target is current (0).
int GetCurrentRenderTargetSize(UINT* pWidth, UINT* pHeight);
