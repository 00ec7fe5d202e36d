#pragma once

// The screen-pass tests: a graphics device with the game's "ablur.fx", and a small off-screen target
// over a render-target texture.

#include "coreengine/Graphics/Screen/ScreenTarget.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <vector>

namespace graphics_test
{

class ScreenTest : public GraphicsDeviceTest
{
protected:
    void SetUp() override;
};

class TextureTarget : public CScreenTarget
{
public:
    TextureTarget(CGraphicsDevice& device, UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8);
    ~TextureTarget() override;
    TextureTarget(const TextureTarget&) = delete;
    TextureTarget& operator=(const TextureTarget&) = delete;

    void Begin(int depthMode) override;
    void End() override;
    CWGraphicsTexture* GetColorTexture() override { return m_pTexture; }
    CWGraphicsSurface* GetColorSurface() override { return m_pSurface; }
    UINT GetWidth() override { return m_nWidth; }
    UINT GetHeight() override { return m_nHeight; }

    // The target's pixels, top row first (0xAARRGGBB).
    std::vector<D3DCOLOR> ReadPixels();
    // Replaces the target's pixels.
    void WritePixels(const std::vector<D3DCOLOR>& pixels);

    int begins = 0;
    int ends = 0;

private:
    CGraphicsDevice& m_Device;
    UINT m_nWidth;
    UINT m_nHeight;
    CWGraphicsTexture* m_pTexture = nullptr;
    CWGraphicsSurface* m_pSurface = nullptr;
    D3DVIEWPORT9 m_SavedViewport{};
};

// The pixels of a 32-bit render target surface, top row first, read through a system-memory copy.
std::vector<D3DCOLOR> ReadSurfacePixels(IDirect3DDevice9* device, IDirect3DSurface9* surface);

// Channels within `tolerance`; alpha only when asked.
::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance,
                                      bool withAlpha = false);

} // namespace graphics_test
