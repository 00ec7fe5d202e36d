/*
 * Draws textures through the blur effect's pass-through technique, measures them against the back
 * buffer, copies the current render target into textures and converts a strip image into a volume
 * texture. DrawTextureScaled goes through DrawTextureCentered and DrawCentred, which work out a
 * pixel rectangle, to DrawTexturePassThrough; DrawTextureBlended calls that directly. There the
 * effect is set up, then the blend states, and DrawEffectQuad draws last. The blend states stay on
 * the device for whatever is drawn next.
 */
#include "coreengine/Graphics/Screen/ScreenTextures.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/ScreenBlur.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"

#include <cstring>

namespace
{
// Divides the back buffer's width, for both axes: on a screen 1280 pixels wide a texel covers 1280
// / 720 = 1.78 pixels each way.
constexpr float kReferenceHeight = 720.0f;
// The cube's edge in texels. A strip image must therefore be 32 * 32 = 1024 texels wide and 32
// high.
constexpr UINT kLookupSize = 32;

CWGraphicsDevice* DeviceWrapper()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    return device ? device->GetDeviceWrapper() : nullptr;
}

// Without a device the description is all zeros, so a caller that divides by its size has to check
// first.
D3DSURFACE_DESC BackBufferDesc()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    return device ? device->GetBackBufferDesc() : D3DSURFACE_DESC{};
}

bool TextureSize(CWGraphicsTexture* texture, float& width, float& height)
{
    D3DSURFACE_DESC desc{};
    // GetLevelDesc is compared with S_OK, which is 0, whereas GetSurfaceLevel and LockRect further
    // down count as successful when nonzero. The two kinds of test must not be swapped.
    if (!texture || texture->GetLevelDesc(0, &desc) != S_OK)
        return false;
    width = static_cast<float>(desc.Width);
    height = static_cast<float>(desc.Height);
    return true;
}

D3DXVECTOR4 ColourToFloats(D3DCOLOR colour)
{
    // A D3DCOLOR is 0xAARRGGBB and the vector is red, green, blue, alpha: 0x80FF4000 becomes (1,
    // 0.251, 0, 0.502).
    const auto channel = [colour](int shift)
    { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    return D3DXVECTOR4(channel(16), channel(8), channel(0), channel(24));
}

TScreenRect WholeViewport(CWGraphicsDevice* device)
{
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    return TScreenRect{0.0f, 0.0f, static_cast<float>(viewport.Width), static_cast<float>(viewport.Height)};
}

void DrawCentred(CWGraphicsTexture* texture, int blend, float x, float y, float width, float height,
                 D3DCOLOR colour)
{
    const D3DSURFACE_DESC screen = BackBufferDesc();
    const float centreX = x * static_cast<float>(screen.Width);
    const float centreY = y * static_cast<float>(screen.Height);
    const TScreenRect rect{centreX - width / 2.0f, centreY - height / 2.0f, centreX + width / 2.0f,
                           centreY + height / 2.0f};
    DrawTexturePassThrough(texture, blend, &rect, colour, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
}

// Copies slice z of a strip of 32 x 32 slices into the volume's slice.
void CopySlice(const D3DLOCKED_RECT& strip, const D3DLOCKED_BOX& volume, UINT z)
{
    // Goes row by row because either pitch may be larger than the 128 bytes of a slice's row. For
    // z = 2, y = 1 the source starts one strip pitch plus 2 * 128 = 256 bytes in, the destination
    // two slice pitches plus one row pitch in.
    for (UINT y = 0; y < kLookupSize; ++y)
    {
        const BYTE* from = static_cast<const BYTE*>(strip.pBits) + static_cast<std::size_t>(y) * strip.Pitch +
                           static_cast<std::size_t>(z) * kLookupSize * 4;
        BYTE* to = static_cast<BYTE*>(volume.pBits) + static_cast<std::size_t>(z) * volume.SlicePitch +
                   static_cast<std::size_t>(y) * volume.RowPitch;
        std::memcpy(to, from, kLookupSize * 4);
    }
}
} // namespace

void DrawTexturePassThrough(CWGraphicsTexture* texture, int blend, const TScreenRect* pRect, D3DCOLOR colour,
                            DWORD sourceBlend, DWORD destinationBlend)
{
    CWGraphicsDevice* device = DeviceWrapper();
    // A missing texture or device leaves the effect null too, so the one test below covers all
    // three.
    CBaseEffect* effect = texture && device ? GetBlurEffect() : nullptr;
    if (!effect)
        return;
    const TScreenRect rect = pRect ? *pRect : WholeViewport(device);
    effect->SetTechniqueByName("PassThroughColor");
    const D3DXVECTOR4 floats = ColourToFloats(colour);
    effect->SetVector(effect->GetParameterByName("Color"), &floats);
    effect->SetTexture(effect->GetParameterByName("g_tex0"), texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    // With blending off, the factors already on the device stay as they were.
    if (blend)
    {
        device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
        device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
    }
    DrawEffectQuad(effect, rect, TTextureRect{0.0f, 0.0f, 1.0f, 1.0f});
}

void DrawTextureBlended(CWGraphicsTexture* texture, const TScreenRect* pRect, D3DCOLOR colour,
                        DWORD sourceBlend, DWORD destinationBlend)
{
    DrawTexturePassThrough(texture, 1, pRect, colour, sourceBlend, destinationBlend);
}

void DrawTextureCentered(CWGraphicsTexture* texture, int blend, float x, float y, float widthFactor,
                         float heightFactor, D3DCOLOR colour)
{
    float width = 0.0f;
    float height = 0.0f;
    if (!TextureSize(texture, width, height))
        return;
    // One factor taken from the width serves both axes, so equal factors keep the texture's
    // proportions: 360 x 180 texels on a 1280-wide screen become 640 x 320 pixels.
    const float toScreen = static_cast<float>(BackBufferDesc().Width) / kReferenceHeight;
    DrawCentred(texture, blend, x, y, width * toScreen * widthFactor, height * toScreen * heightFactor,
                colour);
}

void DrawTextureScaled(CWGraphicsTexture* texture, int blend, float x, float y, float scale, D3DCOLOR colour)
{
    DrawTextureCentered(texture, blend, x, y, scale, scale, colour);
}

float TextureWidthOnScreen(CWGraphicsTexture* texture, float scale)
{
    float width = 0.0f;
    float height = 0.0f;
    // The screen's width cancels out: 360 texels at scale 1 cover 360 / 720 = 0.5 of any screen.
    return TextureSize(texture, width, height) ? scale * width / kReferenceHeight : 0.0f;
}

float TextureHeightOnScreen(CWGraphicsTexture* texture, float scale)
{
    float width = 0.0f;
    float height = 0.0f;
    const D3DSURFACE_DESC screen = BackBufferDesc();
    if (!TextureSize(texture, width, height) || screen.Height == 0)
        return 0.0f;
    // The height drawn by DrawTextureScaled over the screen's height: 180 texels on 1280 x 720
    // give 180 * 1280 / (720 * 720) = 0.444, which is 320 of 720 pixels.
    return scale * height * static_cast<float>(screen.Width) /
           (kReferenceHeight * static_cast<float>(screen.Height));
}

void CopyBackBufferToTexture(CWGraphicsTexture* texture)
{
    // The source is whatever is bound as render target 0, which is the back buffer only while that
    // is bound.
    CWGraphicsDevice* device = DeviceWrapper();
    CWGraphicsSurface* target = nullptr;
    CWGraphicsSurface* level = nullptr;
    if (!texture || !device || !device->GetRenderTarget(0, &target) || !target)
        return;
    if (texture->GetSurfaceLevel(0, &level) && level)
    {
        // Null rectangles mean both whole surfaces, so the picture is scaled when their sizes
        // differ.
        device->StretchRect(target, nullptr, level, nullptr, D3DTEXF_LINEAR);
        level->Release();
    }
    target->Release();
}

void CopyRenderTargetToTexture(CWGraphicsTexture* texture)
{
    CopyBackBufferToTexture(texture);
}

int BuildVolumeLookupTexture(const char* sourceFile, const char* destinationFile)
{
    CWGraphicsDevice* device = DeviceWrapper();
    CWGraphicsTexture* strip = nullptr;
    // Keeps the file's own size, which the check below relies on, with a single level, and forces
    // 4 bytes a texel, which CopySlice counts on.
    if (!device || !device->CreateTextureFromFileEx(sourceFile, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1,
                                                    0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                    D3DX_DEFAULT, &strip))
        return 0;
    D3DSURFACE_DESC desc{};
    IDirect3DVolumeTexture9* volume = nullptr;
    D3DLOCKED_RECT from{};
    D3DLOCKED_BOX to{};
    int built = 0;
    // The order matters: the volume is created only for a strip of the right size, and the lock
    // comes last, so the body is entered only with the strip locked and can always unlock it.
    if (strip->GetLevelDesc(0, &desc) == S_OK && desc.Width == kLookupSize * kLookupSize &&
        desc.Height == kLookupSize &&
        device->GetD3DDevice()->CreateVolumeTexture(kLookupSize, kLookupSize, kLookupSize, 1, 0,
                                                    D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume,
                                                    nullptr) == S_OK &&
        strip->LockRect(0, &from, nullptr, D3DLOCK_READONLY))
    {
        if (volume->LockBox(0, &to, nullptr, 0) == S_OK)
        {
            for (UINT z = 0; z < kLookupSize; ++z)
                CopySlice(from, to, z);
            // The volume has to be unlocked before D3DX reads it for saving.
            volume->UnlockBox(0);
            built = D3DXSaveTextureToFileA(destinationFile, D3DXIFF_DDS, volume, nullptr) == S_OK;
        }
        strip->UnlockRect(0);
    }
    // Still null when the size was wrong or the creation failed; the strip is released on each
    // path from here.
    if (volume)
        volume->Release();
    strip->Release();
    return built;
}
