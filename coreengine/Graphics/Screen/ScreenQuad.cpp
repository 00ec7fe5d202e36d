/*
 * Draws a pixel rectangle as a strip of two triangles with the passes of an effect whose technique
 * and parameters the caller has set beforehand. DrawEffectFullScreen only builds the current
 * viewport's rectangle and hands it to DrawEffectQuad. That checks the target's size, shifts the
 * rectangle into the viewport, has BuildScreenQuad turn it into clip space, and draws while
 * CQuadStateScope holds the states. No device state changes until the early returns are past.
 */
#include "coreengine/Graphics/Screen/ScreenQuad.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/EffectPasses.h"
#include "coreengine/Graphics/GraphicsDevice.h"

namespace
{
// The size of the current render target, or false without one.
bool CurrentTargetSize(CWGraphicsDevice* device, float& width, float& height)
{
    CWGraphicsSurface* target = nullptr;
    if (!device->GetRenderTarget(0, &target) || !target)
        return false;
    D3DSURFACE_DESC desc{};
    const int described = target->GetDesc(&desc);
    // The description is a copy, so the reference can go before the result is looked at, on
    // success and failure alike.
    target->Release();
    width = static_cast<float>(desc.Width);
    height = static_cast<float>(desc.Height);
    return described && desc.Width > 0 && desc.Height > 0;
}

// Render states and the declaration the quad changes, put back when it is done.
class CQuadStateScope
{
public:
    CQuadStateScope(CWGraphicsDevice* device, CWGraphicsVertexDeclaration* declaration) : m_pDevice(device)
    {
        // The old values must be read before the three sets below, or the destructor would put the
        // quad's own values back.
        device->GetRenderState(D3DRS_ZENABLE, &m_dwZEnable);
        device->GetRenderState(D3DRS_CULLMODE, &m_dwCullMode);
        device->GetVertexDeclaration(&m_pDeclaration);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetVertexDeclaration(declaration);
    }
    ~CQuadStateScope()
    {
        m_pDevice->SetRenderState(D3DRS_ZENABLE, m_dwZEnable);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, m_dwCullMode);
        m_pDevice->SetVertexDeclaration(m_pDeclaration);
        // The getter added a reference, which is given back only once the declaration is set
        // again.
        if (m_pDeclaration)
            m_pDeclaration->Release();
    }
    CQuadStateScope(const CQuadStateScope&) = delete;
    CQuadStateScope& operator=(const CQuadStateScope&) = delete;

private:
    CWGraphicsDevice* m_pDevice;
    DWORD m_dwZEnable = TRUE;
    DWORD m_dwCullMode = D3DCULL_CCW;
    CWGraphicsVertexDeclaration* m_pDeclaration = nullptr;
};
} // namespace

void BuildScreenQuad(const TScreenRect& rect, const TTextureRect& uv, float width, float height,
                     TScreenQuadVertex corners[4])
{
    // Clip space is 2 units wide over `width` pixels, so half a pixel is 1 / width. On 1280
    // pixels, left = 320 gives 0.5 - 1 - 1/1280 = -0.5008. Clip-space y runs upwards, hence the
    // opposite signs for top and bottom.
    const float left = 2.0f * rect.left / width - 1.0f - 1.0f / width;
    const float right = 2.0f * rect.right / width - 1.0f - 1.0f / width;
    const float top = 1.0f - 2.0f * rect.top / height + 1.0f / height;
    const float bottom = 1.0f - 2.0f * rect.bottom / height + 1.0f / height;
    corners[0] = {left, top, 1.0f, 1.0f, uv.u0, uv.v0};
    corners[1] = {right, top, 1.0f, 1.0f, uv.u1, uv.v0};
    corners[2] = {left, bottom, 1.0f, 1.0f, uv.u0, uv.v1};
    corners[3] = {right, bottom, 1.0f, 1.0f, uv.u1, uv.v1};
}

void DrawEffectQuad(CBaseEffect* effect, const TScreenRect& rect, const TTextureRect& uv)
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr;
    float width = 0.0f;
    float height = 0.0f;
    if (!effect || !device || !CurrentTargetSize(device, width, height))
        return;
    if (rect.left >= width || rect.top >= height)
        return;
    // The rectangle is in the target's pixels whatever the viewport (a letterboxed frame, say): its
    // corners are placed within the viewport, whose transform then takes them back to those pixels.
    D3DVIEWPORT9 viewport{};
    // Without a usable viewport the whole target stands in, which also keeps BuildScreenQuad from
    // dividing by zero.
    if (!device->GetViewport(&viewport) || viewport.Width == 0 || viewport.Height == 0)
        viewport = D3DVIEWPORT9{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    const auto x0 = static_cast<float>(viewport.X);
    const auto y0 = static_cast<float>(viewport.Y);
    // With a viewport 540 high at Y = 90, a top of 90 becomes 0 here and 1 + 1/540 in clip space;
    // the viewport transform adds the 90 again.
    const TScreenRect inViewport{rect.left - x0, rect.top - y0, rect.right - x0, rect.bottom - y0};
    TScreenQuadVertex corners[4];
    BuildScreenQuad(inViewport, uv, static_cast<float>(viewport.Width), static_cast<float>(viewport.Height),
                    corners);
    CQuadStateScope scope(device, graphics->GetDefaultVertexDeclaration());
    DrawInEveryPass(*effect, 0,
                    [&]
                    { device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(TScreenQuadVertex)); });
}

void DrawEffectFullScreen(CBaseEffect* effect)
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics || !graphics->GetDeviceWrapper())
        return;
    D3DVIEWPORT9 viewport{};
    graphics->GetDeviceWrapper()->GetViewport(&viewport);
    // The offset is included because DrawEffectQuad subtracts it again.
    const TScreenRect rect{static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                           static_cast<float>(viewport.X + viewport.Width),
                           static_cast<float>(viewport.Y + viewport.Height)};
    DrawEffectQuad(effect, rect, TTextureRect{0.0f, 0.0f, 1.0f, 1.0f});
}
