/*
 * Loads textures by file name and holds them in reference-counted handles listed with the graphics
 * device. Load reads the file and creates the texture by load kind; two-dimensional ones go
 * through CreateFileTexture, which looks among the kept textures first. Around a device reset,
 * OnLostDevice drops a default-pool texture and Load fills an empty handle again. A handle owns
 * one reference to its texture until it releases it or hands it over.
 */
#include "coreengine/Graphics/TextureHandle.h"

#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cstdint>
#include <span>

namespace
{
// Every file texture lives in this pool (see CreateFileTexture).
constexpr D3DPOOL kFileTexturePool = D3DPOOL_MANAGED;

// Returns a texture whose reference belongs to the caller, or null. Volume textures do not go
// through the kept ones.
CWGraphicsTexture* CreateFromBytes(CWGraphicsDevice* device, const CMemoryStream& file, int loadKind)
{
    CWGraphicsTexture* texture = nullptr;
    if (loadKind == CTextureHandle::kLoadVolume)
    {
        device->CreateVolumeTextureFromFileInMemoryEx(file.GetData(), static_cast<UINT>(file.GetSize()),
                                                      D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                                      D3DX_DEFAULT_NONPOW2, 0, 0, D3DFMT_UNKNOWN,
                                                      kFileTexturePool, D3DX_DEFAULT, D3DX_DEFAULT, &texture);
        return texture;
    }
    texture = CreateFileTexture(device, file, D3DFMT_UNKNOWN);
    if (!texture || loadKind != CTextureHandle::kLoadCropped)
        return texture;
    RECT box{};
    CWGraphicsTexture* cropped = nullptr;
    ComputeTextureContentRect(&box, texture, &cropped);
    // The crop is a separate result, so the reference to the full picture is given up; if no crop
    // was made, the caller gets null.
    texture->Release();
    return cropped;
}
} // namespace

CTextureHandle::CTextureHandle(const String& fileName, CWGraphicsTexture* pTexture, int loadKind)
    : m_sFileName(fileName), m_nLoadKind(loadKind), m_pTexture(pTexture)
{
    if (CGraphicsDevice* device = GetGraphicsDevice())
        device->AddTextureHandle(this);
}

CTextureHandle::~CTextureHandle()
{
    ReleaseAndClear(m_pTexture);
    if (CGraphicsDevice* device = GetGraphicsDevice())
        device->RemoveTextureHandle(this);
}

void CTextureHandle::Load()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    // A texture already present is left alone. After a failed read the handle stays empty, so a
    // later call tries again.
    if (m_nLoadKind == kLoadNever || m_pTexture || !device || !device->GetDeviceWrapper())
        return;
    CMemoryStream file;
    if (!LoadGameFile(m_sFileName, file, 1))
        return;
    m_pTexture = CreateFromBytes(device->GetDeviceWrapper(), file, m_nLoadKind);
    file.Free();
}

void CTextureHandle::SetTexture(CWGraphicsTexture* pTexture)
{
    // With a texture already set, the new reference is not taken and stays with the caller. To
    // replace a texture, empty the handle with TakeTexture first.
    if (!m_pTexture)
        m_pTexture = pTexture;
}

void CTextureHandle::OnLostDevice()
{
    // Direct3D 9 refuses a reset while default-pool resources are alive. Load does not refill a
    // kLoadNever handle, so its texture has to be set again afterwards.
    if (m_pTexture && m_pTexture->GetPool() == D3DPOOL_DEFAULT)
    {
        // The handle's reference is given back; whoever else holds the texture keeps theirs, but the
        // handle must not point at it any more.
        ReleaseAndClear(m_pTexture);
    }
}

CWGraphicsTexture* CTextureHandle::TakeTexture()
{
    CWGraphicsTexture* texture = m_pTexture;
    m_pTexture = nullptr;
    return texture;
}

void ReleaseTextureHandle(CTextureHandle** ppHandle)
{
    ReleaseAndClear(*ppHandle);
}

CWGraphicsTexture* CreateFileTexture(CWGraphicsDevice* pDevice, const CMemoryStream& file, D3DFORMAT format)
{
    if (!pDevice)
        return nullptr;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    // A texture belongs to the device that made it, so the kept ones are used only when pDevice is
    // the graphics device's own.
    CKeptFileTextures* kept =
        graphics && graphics->GetDeviceWrapper() == pDevice ? &graphics->KeptFileTextures() : nullptr;
    const std::span<const std::uint8_t> bytes(file.GetData(), file.GetSize());
    // The format is part of the key, because the same bytes give different textures in different
    // formats.
    if (CWGraphicsTexture* texture = kept ? kept->Find(bytes, format) : nullptr)
        return texture;
    CWGraphicsTexture* texture = nullptr;
    // The NONPOW2 sizes keep the picture's dimensions instead of rounding them up to powers of
    // two.
    pDevice->CreateTextureFromFileInMemoryEx(file.GetData(), static_cast<UINT>(file.GetSize()),
                                             D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, 0, format,
                                             kFileTexturePool, D3DX_DEFAULT, D3DX_DEFAULT, &texture);
    if (kept)
        kept->Keep(bytes, format, texture);
    return texture;
}
