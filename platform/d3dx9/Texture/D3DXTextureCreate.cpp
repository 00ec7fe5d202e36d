/*
 * Turns image files, in memory or on disk, into Direct3D textures and volume textures. The file
 * variants read all bytes and pass them to the in-memory variants, which decode the image, bring
 * it to the requested shape, create the device texture and copy each mip level into it. The device
 * texture is created only once the image is ready, so a malformed file costs no device resource.
 * If the upload fails, the texture is released and the caller's output pointer is not written.
 */
#include "platform/d3dx9/Texture/D3DXTexture.h"

#include "platform/d3dx9/Texture/TexturePlan.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

using d3dxtexture::kInvalidData;

namespace
{
// A view, not a copy: the caller's memory must outlive its use.
std::span<const std::uint8_t> BytesOf(LPCVOID data, UINT size)
{
    return {static_cast<const std::uint8_t*>(data), size};
}

// Replaces the contents of bytes. An empty file still counts as read; the zero size is then turned
// down by PrepareImage with D3DERR_INVALIDCALL.
bool ReadWholeFile(LPCSTR path, std::vector<std::uint8_t>& bytes)
{
    // Binary mode keeps the runtime from translating line endings, which would corrupt image data
    // on platforms that do so.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Decodes the file and brings it to the asked shape; the shape's resource type is the file's.
HRESULT PrepareImage(LPCVOID data, UINT size, const d3dxtexture::TextureRequest& request, D3DCOLOR colorKey,
                     D3DXIMAGE_INFO* pInfo, d3dxtex::TextureImage& image)
{
    if (!data || size == 0)
        return D3DERR_INVALIDCALL;
    // Checked before decoding, so an unsupported colour key is reported as such even when the file
    // is malformed too.
    if (colorKey != 0)
        return D3DERR_NOTAVAILABLE;
    d3dxtex::TextureImage file;
    D3DXIMAGE_INFO info{};
    if (!d3dxtex::DecodeImageFile(BytesOf(data, size), file, &info).Ok())
        return kInvalidData;
    // The shape has to be resolved while the decoded file is still intact, because the next step
    // moves it away.
    const d3dxtex::TextureShape shape = d3dxtexture::ResolveShape(request, file);
    const HRESULT shaped = d3dxtexture::ShapeImage(std::move(file), shape, image);
    // The information describes the file as stored, not the resampled result: a 256x256 file
    // loaded at 64x64 still reports 256x256. It is written once shaping succeeds, so it may be
    // filled in even if creating or uploading the texture fails afterwards.
    if (SUCCEEDED(shaped) && pInfo)
        *pInfo = info;
    return shaped;
}

// Every level of the new texture is written whole, so its old contents are discarded rather than read.
HRESULT UploadTexture(IDirect3DTexture9* texture, const d3dxtex::TextureImage& image)
{
    for (UINT level = 0; level < image.mipLevels; ++level)
    {
        D3DLOCKED_RECT locked{};
        const HRESULT hr = texture->LockRect(level, &locked, nullptr, D3DLOCK_DISCARD);
        if (FAILED(hr))
            return hr;
        // The device's pitch can be larger than a row of pixels, so the copy must step by the
        // locked pitch rather than by the row size. The slice pitch is 0 because a 2D level has a
        // single slice.
        d3dxtexture::CopyLevel(image.levels[level], static_cast<std::uint8_t*>(locked.pBits),
                               static_cast<UINT>(locked.Pitch), 0);
        texture->UnlockRect(level);
    }
    return D3D_OK;
}

// Same steps as UploadTexture, but a locked box has two strides: RowPitch leads from row to row
// and SlicePitch from one depth slice to the next. A failed lock ends the loop with earlier levels
// already unlocked, and the caller releases the texture.
HRESULT UploadVolume(IDirect3DVolumeTexture9* texture, const d3dxtex::TextureImage& image)
{
    for (UINT level = 0; level < image.mipLevels; ++level)
    {
        D3DLOCKED_BOX locked{};
        const HRESULT hr = texture->LockBox(level, &locked, nullptr, D3DLOCK_DISCARD);
        if (FAILED(hr))
            return hr;
        d3dxtexture::CopyLevel(image.levels[level], static_cast<std::uint8_t*>(locked.pBits),
                               static_cast<UINT>(locked.RowPitch), static_cast<UINT>(locked.SlicePitch));
        texture->UnlockBox(level);
    }
    return D3D_OK;
}
} // namespace

// Here the info pointer is required, since it is the only output; the creation functions accept
// null for it.
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcData || SrcDataSize == 0 || !pSrcInfo)
        return D3DERR_INVALIDCALL;
    return d3dxtex::GetImageInfoFromFileInMemory(BytesOf(pSrcData, SrcDataSize), *pSrcInfo).Ok()
               ? D3D_OK
               : kInvalidData;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD, DWORD, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY*,
                                            LPDIRECT3DTEXTURE9* ppTexture)
{
    if (!pDevice || !ppTexture)
        return D3DERR_INVALIDCALL;
    d3dxtex::TextureImage image;
    // A 2D request has a fixed depth of 1.
    HRESULT hr =
        PrepareImage(pSrcData, SrcDataSize, {Width, Height, 1, MipLevels, Format}, ColorKey, pSrcInfo, image);
    if (FAILED(hr))
        return hr;
    // The resource type comes from the file, so a volume or cube image is turned away here, before
    // a device texture exists.
    if (image.resourceType != D3DRTYPE_TEXTURE)
        return kInvalidData;
    IDirect3DTexture9* texture = nullptr;
    // Size, level count and format come from the shaped image and not from the arguments, which
    // may be placeholders such as D3DX_DEFAULT or D3DFMT_FROM_FILE that the device cannot use.
    hr = pDevice->CreateTexture(image.width, image.height, image.mipLevels, Usage, image.format, Pool,
                                &texture, nullptr);
    if (FAILED(hr))
        return hr;
    hr = UploadTexture(texture, image);
    if (FAILED(hr))
    {
        // Drops the only reference, so a partly filled texture does not leak.
        texture->Release();
        return hr;
    }
    *ppTexture = texture;
    return D3D_OK;
}

// The path is tried first: a null or unreadable one gives D3DERR_NOTFOUND even when the device or
// output is null as well. The byte buffer lives until the in-memory function returns, which is
// long enough because the texels have been copied into the texture by then.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     LPDIRECT3DTEXTURE9* ppTexture)
{
    std::vector<std::uint8_t> bytes;
    if (!pSrcFile || !ReadWholeFile(pSrcFile, bytes))
        return D3DERR_NOTFOUND;
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width,
                                               Height, MipLevels, Usage, Format, Pool, Filter, MipFilter,
                                               ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData,
                                                  UINT SrcDataSize, UINT Width, UINT Height, UINT Depth,
                                                  UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  DWORD, DWORD, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                  PALETTEENTRY*, LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture)
{
    if (!pDevice || !ppVolumeTexture)
        return D3DERR_INVALIDCALL;
    d3dxtex::TextureImage image;
    // Unlike the 2D function, this passes the requested depth on, so it is resolved together with
    // width and height.
    HRESULT hr = PrepareImage(pSrcData, SrcDataSize, {Width, Height, Depth, MipLevels, Format}, ColorKey,
                              pSrcInfo, image);
    if (FAILED(hr))
        return hr;
    IDirect3DVolumeTexture9* texture = nullptr;
    hr = pDevice->CreateVolumeTexture(image.width, image.height, image.depth, image.mipLevels, Usage,
                                      image.format, Pool, &texture, nullptr);
    if (FAILED(hr))
        return hr;
    hr = UploadVolume(texture, image);
    if (FAILED(hr))
    {
        texture->Release();
        return hr;
    }
    *ppVolumeTexture = texture;
    return D3D_OK;
}

// Volume counterpart of D3DXCreateTextureFromFileExA, with the same D3DERR_NOTFOUND for a path
// that cannot be opened. The filters and palette are passed along only to complete the signature;
// the in-memory function does not read them.
HRESULT D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width,
                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                           D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                           PALETTEENTRY* pPalette, LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture)
{
    std::vector<std::uint8_t> bytes;
    if (!pSrcFile || !ReadWholeFile(pSrcFile, bytes))
        return D3DERR_NOTFOUND;
    return D3DXCreateVolumeTextureFromFileInMemoryEx(
        pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width, Height, Depth, MipLevels, Usage,
        Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
}
