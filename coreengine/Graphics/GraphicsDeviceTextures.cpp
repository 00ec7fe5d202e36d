/*
 * Loads textures from game files, keeps used ones for later requests and crops a texture to its
 * visible content. RecycleTexture takes the texture out of a handle and files it under its real
 * parameters; AcquireTexture hands it out again when a request matches them, and creates a new one
 * otherwise. The cache holds the texture's reference in between, and ReleaseTextureCache gives up
 * what is left, which LoseClients does at a device loss. The cropping helpers work on locked
 * memory and take 4 bytes for each pixel.
 */
#include "coreengine/Graphics/GraphicsDevice.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Every field must be equal, for a cached texture is used as it is. RecycleTexture records the
// real level count, so a 256 by 256 texture with a full mip chain matches a request for 9 levels.
bool SameParameters(const CGraphicsDevice::TCachedTexture& entry, UINT width, UINT height, UINT levels,
                    DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    return entry.nWidth == width && entry.nHeight == height && entry.nLevels == levels &&
           entry.dwUsage == usage && entry.Format == format && entry.Pool == pool;
}

// The box of non-zero 32-bit pixels, exclusive at right and bottom; false when there is none.
bool FindContentBox(const D3DLOCKED_RECT& locked, UINT width, UINT height, RECT& box)
{
    // The start values lie outside the image the wrong way round, so the first non-zero pixel sets
    // all four edges, and right stays -1 if there is none.
    LONG left = static_cast<LONG>(width), top = static_cast<LONG>(height), right = -1, bottom = -1;
    for (UINT y = 0; y < height; ++y)
    {
        // Rows are stepped by Pitch, which may be larger than width * 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                 static_cast<std::size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < width; ++x)
        {
            // All 32 bits count: opaque black (0xFF000000) is content, fully transparent black is
            // not.
            if (row[x] == 0)
                continue;
            left = std::min(left, static_cast<LONG>(x));
            right = std::max(right, static_cast<LONG>(x));
            top = std::min(top, static_cast<LONG>(y));
            bottom = std::max(bottom, static_cast<LONG>(y));
        }
    }
    if (right < 0)
        return false;
    // Non-zero pixels at (2,3) and (5,4) give left 2, top 3, right 6, bottom 5, a box 4 wide and 2
    // high.
    box = RECT{left, top, right + 1, bottom + 1};
    return true;
}

// Puts the box at the top left of the target: with box.top 3, source row 3 lands in row 0. Each
// side uses its own pitch, so rows are copied one by one.
void CopyBox(const D3DLOCKED_RECT& from, const RECT& box, const D3DLOCKED_RECT& to)
{
    const std::size_t rowBytes = static_cast<std::size_t>(box.right - box.left) * 4;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        const BYTE* source = static_cast<const BYTE*>(from.pBits) + static_cast<std::size_t>(y) * from.Pitch +
                             static_cast<std::size_t>(box.left) * 4;
        BYTE* destination = static_cast<BYTE*>(to.pBits) + static_cast<std::size_t>(y - box.top) * to.Pitch;
        std::memcpy(destination, source, rowBytes);
    }
}

CWGraphicsTexture* MakeCroppedCopy(const D3DLOCKED_RECT& locked, const RECT& box, D3DFORMAT format)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    CWGraphicsTexture* cropped = nullptr;
    // D3DLOCK_DISCARD below is valid for dynamic textures only, hence the usage asked for here.
    if (!device || !device->GetDeviceWrapper() ||
        !device->GetDeviceWrapper()->CreateTexture(static_cast<UINT>(box.right - box.left),
                                                   static_cast<UINT>(box.bottom - box.top), 1,
                                                   D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &cropped))
        return nullptr;
    D3DLOCKED_RECT target{};
    if (cropped->LockRect(0, &target, nullptr, D3DLOCK_DISCARD))
    {
        CopyBox(locked, box, target);
        cropped->UnlockRect(0);
    }
    cropped->GenerateMipSubLevels();
    return cropped;
}
} // namespace

int CGraphicsDevice::LoadTexture(const String& name, CTextureHandle** ppHandle, int silent, D3DFORMAT format)
{
    *ppHandle = nullptr;
    CMemoryStream file;
    String path = name;
    // The name is tried as given, then under the textures folder. path ends as the one that
    // loaded, and the handle is made with it.
    if (!LoadGameFile(path, file, 1))
    {
        path = m_sTexturesFolder + name;
        if (!LoadGameFile(path, file, 1))
        {
            // silent holds back only this message; a file that fails to become a texture returns 0
            // without one from here.
            if (!silent)
            {
                String message;
                message.Format("Texture %s not found", name.c_str());
                ShowErrorMessage(message);
            }
            return 0;
        }
    }
    CWGraphicsTexture* texture = CreateFileTexture(m_pDeviceWrapper, file, format);
    file.Free();
    if (!texture)
        return 0;
    *ppHandle = new CTextureHandle(path, texture, CTextureHandle::kLoad2D);
    return 1;
}

// The caller becomes the owner of the result, which is null without a device or when creation
// fails. A reused texture still holds its old pixels.
CWGraphicsTexture* CGraphicsDevice::AcquireTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                                   D3DFORMAT format, D3DPOOL pool)
{
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        for (int i = 0; i < m_TextureCache.GetSize(); ++i)
        {
            if (SameParameters(m_TextureCache[i], width, height, levels, usage, format, pool))
            {
                CWGraphicsTexture* texture = m_TextureCache[i].pTexture;
                // Taken off the list under the same lock that found it, so no two callers get the
                // same texture.
                m_TextureCache.RemoveAt(i);
                return texture;
            }
        }
    }
    CWGraphicsTexture* texture = nullptr;
    if (m_pDeviceWrapper)
        m_pDeviceWrapper->CreateTexture(width, height, levels, usage, format, pool, &texture);
    return texture;
}

// Only the texture moves to the cache; the handle object is left to its owner.
void CGraphicsDevice::RecycleTexture(CTextureHandle* pHandle)
{
    if (!pHandle)
        return;
    CWGraphicsTexture* texture = pHandle->TakeTexture();
    if (!texture)
        return;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    const TCachedTexture entry{desc.Width, desc.Height, static_cast<UINT>(texture->GetLevelCount()),
                               desc.Usage, desc.Format, desc.Pool,
                               texture};
    CCriticalSectionLock lock(&m_DeviceLock);
    m_TextureCache.Add(entry);
}

void CGraphicsDevice::ReleaseTextureCache()
{
    // The list is emptied under the lock and the releases run after it, so no other thread can
    // acquire an entry that is being released.
    DynArray<TCachedTexture> cache;
    {
        CCriticalSectionLock lock(&m_DeviceLock);
        cache = m_TextureCache;
        m_TextureCache.Resize(0);
    }
    for (TCachedTexture& entry : cache)
        entry.pTexture->Release();
}

RECT* ComputeTextureContentRect(RECT* pRect, CWGraphicsTexture* pSource, CWGraphicsTexture** ppCropped)
{
    *pRect = RECT{0, 0, 0, 0};
    *ppCropped = nullptr;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // The two calls report success in opposite ways: GetLevelDesc gives the Direct3D result, where
    // S_OK is 0, while LockRect gives non-zero.
    if (!pSource || pSource->GetLevelDesc(0, &desc) != S_OK ||
        !pSource->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))
        return pRect;
    RECT box{};
    if (FindContentBox(locked, desc.Width, desc.Height, box))
    {
        *pRect = box;
        *ppCropped = MakeCroppedCopy(locked, box, desc.Format);
    }
    // Unlocked only after the copy is made, because MakeCroppedCopy reads the locked pixels. The
    // rectangle can be set while *ppCropped is still null, if no texture could be created.
    pSource->UnlockRect(0);
    return pRect;
}
