/*
 * Saves Direct3D 9 textures and surfaces to image files. A 2D texture saved as DDS is streamed: a
 * header is built, then each mip level is locked and its rows are written straight to the file.
 * Other accepted sources are first copied into a TextureImage in memory, encoded as a whole and
 * written in one go. Both routes take format and size from level 0 and leave out the padding a
 * lock may add to its rows.
 */
#include "platform/d3dx9/Texture/D3DXTexture.h"

#include "platform/d3d9/MipLevels.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// A locked level of either texture kind.
struct LockedLevel
{
    const std::uint8_t* bits = nullptr;
    UINT rowPitch = 0;
    // Left at 0 for 2D sources: their single slice has index 0, so the value is multiplied away.
    UINT slicePitch = 0;
};

// Copies row by row because the two sides may have different pitches. The level must already be
// sized for the same format and extent as the locked memory, as its own depth and pitches decide
// how much is read.
void CopyOut(const LockedLevel& locked, d3dxtex::TextureLevel& level)
{
    // Counting rows by pitch rather than by height also suits block-compressed formats, where one
    // row holds a line of blocks: an 8x8 DXT1 level with 16-byte rows and a 32-byte slice has 2. A
    // zero row pitch gives no rows instead of a division by zero.
    const UINT rows = level.rowPitch ? level.slicePitch / level.rowPitch : 0;
    for (UINT slice = 0; slice < level.depth; ++slice)
    {
        for (UINT row = 0; row < rows; ++row)
        {
            std::memcpy(level.bytes.data() + static_cast<std::size_t>(slice) * level.slicePitch +
                            static_cast<std::size_t>(row) * level.rowPitch,
                        locked.bits + static_cast<std::size_t>(slice) * locked.slicePitch +
                            static_cast<std::size_t>(row) * locked.rowPitch,
                        level.rowPitch);
        }
    }
}

// Each level is unlocked before the next is locked, so a failing lock can return at once with
// nothing left locked. The image may then be partly filled, and the caller must drop it.
HRESULT ReadTexture2D(IDirect3DTexture9* texture, d3dxtex::TextureImage& image)
{
    D3DSURFACE_DESC desc{};
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (FAILED(hr))
        return hr;
    d3dxtex::TextureShape shape{desc.Format, D3DRTYPE_TEXTURE,        desc.Width, desc.Height,
                                1,           texture->GetLevelCount()};
    if (!d3dxtex::CreateTextureImage(shape, image).Ok())
        return D3DERR_NOTAVAILABLE;
    for (UINT level = 0; level < image.mipLevels; ++level)
    {
        D3DLOCKED_RECT locked{};
        hr = texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        CopyOut({static_cast<const std::uint8_t*>(locked.pBits), static_cast<UINT>(locked.Pitch), 0},
                image.levels[level]);
        texture->UnlockRect(level);
    }
    return D3D_OK;
}

HRESULT ReadVolume(IDirect3DVolumeTexture9* texture, d3dxtex::TextureImage& image)
{
    D3DVOLUME_DESC desc{};
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (FAILED(hr))
        return hr;
    d3dxtex::TextureShape shape{desc.Format, D3DRTYPE_VOLUMETEXTURE,  desc.Width, desc.Height,
                                desc.Depth,  texture->GetLevelCount()};
    if (!d3dxtex::CreateTextureImage(shape, image).Ok())
        return D3DERR_NOTAVAILABLE;
    for (UINT level = 0; level < image.mipLevels; ++level)
    {
        D3DLOCKED_BOX locked{};
        hr = texture->LockBox(level, &locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(hr))
            return hr;
        CopyOut({static_cast<const std::uint8_t*>(locked.pBits), static_cast<UINT>(locked.RowPitch),
                 static_cast<UINT>(locked.SlicePitch)},
                image.levels[level]);
        texture->UnlockBox(level);
    }
    return D3D_OK;
}

// A surface that cannot be locked (a render target) is read through a copy in system memory.
HRESULT ReadSurface(IDirect3DSurface9* surface, d3dxtex::TextureImage& image)
{
    D3DSURFACE_DESC desc{};
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr))
        return hr;
    const d3dxtex::TextureShape shape{desc.Format, D3DRTYPE_TEXTURE, desc.Width, desc.Height, 1, 1};
    if (!d3dxtex::CreateTextureImage(shape, image).Ok())
        return D3DERR_NOTAVAILABLE;
    // readable names the surface that holds the lock, either the source or the copy. copy stays
    // null unless the fallback ran, which decides whether there is something to release at the
    // end.
    IDirect3DSurface9* readable = surface;
    IDirect3DSurface9* copy = nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        IDirect3DDevice9* device = nullptr;
        hr = surface->GetDevice(&device);
        if (FAILED(hr) || !device)
            return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
        // GetRenderTargetData needs a system memory destination with the same size and format as
        // the render target.
        hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 &copy, nullptr);
        if (SUCCEEDED(hr))
            hr = device->GetRenderTargetData(surface, copy);
        // GetDevice added a reference, which is given back here on success and failure alike.
        device->Release();
        if (SUCCEEDED(hr))
            hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        if (FAILED(hr))
        {
            if (copy)
                copy->Release();
            return hr;
        }
        readable = copy;
    }
    CopyOut({static_cast<const std::uint8_t*>(locked.pBits), static_cast<UINT>(locked.Pitch), 0},
            image.levels[0]);
    readable->UnlockRect();
    if (copy)
        copy->Release();
    return D3D_OK;
}

bool WriteWholeFile(LPCSTR path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may only reach the disk, and fail, at that point.
    return std::fclose(file) == 0 && written;
}

// Equal pitches mean the rows lie back to back, so one write covers the whole level. Otherwise
// padding is skipped: with 12-byte rows and a locked pitch of 16, 12 bytes are written from each
// of the offsets 0, 16, 32 and so on.
bool WriteLockedLevel(std::FILE* file, const D3DLOCKED_RECT& locked, const d3dxtex::LevelSize& size)
{
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    if (static_cast<std::uint64_t>(locked.Pitch) == size.rowPitch)
        return std::fwrite(bits, 1, size.slicePitch, file) == size.slicePitch;
    for (std::uint64_t row = 0; row < size.rowCount; ++row)
    {
        if (std::fwrite(bits + row * static_cast<std::uint64_t>(locked.Pitch), 1, size.rowPitch, file) !=
            size.rowPitch)
            return false;
    }
    return true;
}

// A texture saved as DDS goes to the file level by level straight from its locked rows: the levels
// are not gathered into an image and a whole file in memory first (a large atlas would otherwise take
// three times its size in fresh memory for one save).
HRESULT WriteTexture2DAsDds(LPCSTR path, IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (FAILED(hr))
        return hr;
    const d3dxtex::TextureShape shape{desc.Format, D3DRTYPE_TEXTURE,        desc.Width, desc.Height,
                                      1,           texture->GetLevelCount()};
    std::vector<std::uint8_t> header;
    // The header is built before the file is opened, so a format it refuses leaves an existing
    // file at that path untouched.
    if (!d3dxtex::WriteDdsHeader(shape, header).Ok())
        return D3DERR_NOTAVAILABLE;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return E_FAIL;
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // The lookup is dereferenced directly, which relies on WriteDdsHeader having accepted the same
    // format just above.
    const d3dxtex::FormatLayout& layout = *d3dxtex::FindFormatLayout(desc.Format);
    for (UINT level = 0; written && level < shape.mipLevels; ++level)
    {
        const d3dxtex::LevelSize size = d3dxtex::ComputeLevelSize(
            layout, d3d9mip::LevelExtent(desc.Width, level), d3d9mip::LevelExtent(desc.Height, level), 1);
        D3DLOCKED_RECT locked{};
        hr = texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY);
        // Leaving the loop rather than the function lets the code below close and remove the file.
        if (FAILED(hr))
            break;
        written = WriteLockedLevel(file, locked, size);
        texture->UnlockRect(level);
    }
    // The file must be closed before the remove, as Windows does not delete a file that is still
    // open through fopen.
    const bool closed = std::fclose(file) == 0;
    // A save that failed half way leaves no truncated picture behind.
    if (FAILED(hr) || !written || !closed)
        std::remove(path);
    if (FAILED(hr))
        return hr;
    return written && closed ? D3D_OK : E_FAIL;
}

// Encoding finishes in memory before the path is opened, so an image the encoder refuses never
// truncates an existing file.
HRESULT EncodeAndWrite(LPCSTR path, D3DXIMAGE_FILEFORMAT format, const d3dxtex::TextureImage& image)
{
    std::vector<std::uint8_t> bytes;
    if (!d3dxtex::EncodeImageFile(image, format, bytes).Ok())
        return D3DERR_NOTAVAILABLE;
    return WriteWholeFile(path, bytes) ? D3D_OK : E_FAIL;
}
} // namespace

HRESULT D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY*)
{
    if (!pDestFile || !pSrcTexture)
        return D3DERR_INVALIDCALL;
    d3dxtex::TextureImage image;
    // This value survives for resource types neither branch below handles, such as cube textures,
    // which are thus refused.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (pSrcTexture->GetType() == D3DRTYPE_TEXTURE && DestFormat == D3DXIFF_DDS)
        return WriteTexture2DAsDds(pDestFile, static_cast<IDirect3DTexture9*>(pSrcTexture));
    if (pSrcTexture->GetType() == D3DRTYPE_TEXTURE)
        hr = ReadTexture2D(static_cast<IDirect3DTexture9*>(pSrcTexture), image);
    else if (pSrcTexture->GetType() == D3DRTYPE_VOLUMETEXTURE)
        hr = ReadVolume(static_cast<IDirect3DVolumeTexture9*>(pSrcTexture), image);
    return FAILED(hr) ? hr : EncodeAndWrite(pDestFile, DestFormat, image);
}

HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY*, const RECT* pSrcRect)
{
    // Only whole surfaces are saved, so any source rectangle is refused, even one that covers the
    // full surface.
    if (!pDestFile || !pSrcSurface || pSrcRect)
        return D3DERR_INVALIDCALL;
    d3dxtex::TextureImage image;
    const HRESULT hr = ReadSurface(pSrcSurface, image);
    return FAILED(hr) ? hr : EncodeAndWrite(pDestFile, DestFormat, image);
}
