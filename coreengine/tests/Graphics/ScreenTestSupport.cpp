/*
 * Puts one shader file into a test's data folder before the base fixture starts, and wraps a
 * render-target texture as a screen target whose pixels a test can read and replace. Begin saves
 * the device viewport and points drawing at the texture; End goes back to the back buffer and the
 * saved viewport, so the two are called in pairs. Pixels travel through system-memory copies, row
 * by row, because a locked row can be longer than the picture is wide.
 */
#include "coreengine/tests/Graphics/ScreenTestSupport.h"

#include "coreengine/Graphics/GraphicsDevice.h"

#include "SourceDir.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace graphics_test
{

void ScreenTest::SetUp()
{
    // The copy is made ahead of the base SetUp, so the shader is on disk when that runs. copy_file
    // throws if the source is missing or the target already exists.
    const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
    std::filesystem::create_directories(shaders);
    std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Shaders/ablur.fx",
                               shaders / "ablur.fx");
    GraphicsDeviceTest::SetUp();
}

TextureTarget::TextureTarget(CGraphicsDevice& device, UINT width, UINT height, D3DFORMAT format)
    : m_Device(device), m_nWidth(width), m_nHeight(height)
{
    EXPECT_EQ(1, device.GetDeviceWrapper()->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format,
                                                          D3DPOOL_DEFAULT, &m_pTexture));
    // EXPECT_EQ records a failure but lets the constructor run on, so the surface is asked for
    // only when there is a texture.
    if (m_pTexture)
    {
        EXPECT_EQ(1, m_pTexture->GetSurfaceLevel(0, &m_pSurface));
    }
}

TextureTarget::~TextureTarget()
{
    if (m_pSurface)
        m_pSurface->Release();
    if (m_pTexture)
        m_pTexture->Release();
}

void TextureTarget::Begin(int)
{
    ++begins;
    CWGraphicsDevice* device = m_Device.GetDeviceWrapper();
    // Saved before the target changes, because Direct3D 9 resets the viewport to the whole of a
    // newly set target 0.
    device->GetViewport(&m_SavedViewport);
    device->SetRenderTarget(0, m_pSurface);
    const D3DVIEWPORT9 viewport{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
    m_Device.SetViewport(&viewport);
}

void TextureTarget::End()
{
    ++ends;
    CWGraphicsDevice* device = m_Device.GetDeviceWrapper();
    // The back buffer is bound whatever was bound before Begin, so these targets do not nest. The
    // viewport follows, since setting the target resets it.
    device->SetRenderTarget(0, m_Device.GetBackBufferSurface());
    m_Device.SetViewport(&m_SavedViewport);
}

std::vector<D3DCOLOR> TextureTarget::ReadPixels()
{
    return ReadSurfacePixels(
        m_Device.GetDeviceWrapper()->GetD3DDevice(),
        static_cast<IDirect3DSurface9*>(static_cast<IUnknown*>(m_pSurface->GetD3DPtr())));
}

void TextureTarget::WritePixels(const std::vector<D3DCOLOR>& pixels)
{
    IDirect3DDevice9* device = m_Device.GetDeviceWrapper()->GetD3DDevice();
    IDirect3DTexture9* staging = nullptr;
    // UpdateTexture copies from system memory to default-pool memory between equal formats, so the
    // target must be A8R8G8B8 too. The caller passes at least width * height pixels.
    ASSERT_EQ(D3D_OK, device->CreateTexture(m_nWidth, m_nHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            &staging, nullptr));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, staging->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < m_nHeight; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch),
                    &pixels[y * m_nWidth], m_nWidth * 4);
    staging->UnlockRect(0);
    EXPECT_EQ(D3D_OK, device->UpdateTexture(staging, static_cast<IDirect3DBaseTexture9*>(
                                                         static_cast<IUnknown*>(m_pTexture->GetD3DPtr()))));
    staging->Release();
}

std::vector<D3DCOLOR> ReadSurfacePixels(IDirect3DDevice9* device, IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    std::vector<D3DCOLOR> pixels;
    // GetRenderTargetData needs a system-memory surface of the same size and format. On failure
    // the test is marked failed and the result is empty.
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   &copy, nullptr)))
    {
        ADD_FAILURE() << "no read-back surface";
        return pixels;
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->GetRenderTargetData(surface, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y) * desc.Width],
                        static_cast<const BYTE*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch),
                        desc.Width * 4);
        copy->UnlockRect();
    }
    else
    {
        ADD_FAILURE() << "read-back failed";
    }
    copy->Release();
    return pixels;
}

::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance, bool withAlpha)
{
    // Shifts 0, 8 and 16 compare blue, green and red; a limit of 32 adds alpha at 24. A difference
    // equal to the tolerance still passes.
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace graphics_test
