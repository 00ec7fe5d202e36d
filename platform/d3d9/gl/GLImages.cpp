/*
 * Creates the OpenGL images behind Direct3D 9 storage and moves regions of texels into and out of
 * them. CreateStorage settles an image's target, its format and whether its DXT blocks are decoded
 * on the processor, and the write, read and mipmap methods choose their path by those settings. An
 * image with decoded blocks exists twice: the blocks as written stay in blockLevels and answer
 * reads, while the texture holds the 32-bit texels. OpenGL is used only after Enter, and textures
 * are bound through state_ on the upload unit. Pixel store settings are put back to 0 after use,
 * because other paths count on tightly packed rows.
 */
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/DxtBlock.h"
#include "platform/d3d9/core/ImageOps.h"
#include "platform/d3d9/gl/GLBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace d3d9gl
{
namespace
{
using d3d9core::Region;
using d3d9core::Storage;
using d3d9core::StorageKind;

// The most bytes of decoded texels held between their decoding and their upload.
constexpr UINT kDecodedStripBytes = 256 * 1024;

// A client format of 0 marks a compressed format, whose uploads take no format and type pair. An
// image with decoded blocks carries the A8R8G8B8 entry instead, so decodedBlocks has to be tested
// separately.
bool IsCompressed(const GLFormat& format)
{
    return format.format == 0;
}

// Rows of the region packed tightly, for uploads whose source rows are further apart.
std::vector<BYTE> PackRows(const Storage& storage, const Region& region, const BYTE* source, UINT rowPitch,
                           UINT slicePitch)
{
    const d3d9core::FormatInfo& f = storage.Format();
    const UINT rowBytes = d3d9core::RowPitch(f, region.right - region.left);
    const UINT rows = d3d9core::RowCount(f, region.bottom - region.top);
    const UINT slices = region.back - region.front;
    std::vector<BYTE> packed(static_cast<size_t>(rowBytes) * rows * slices);
    // Slices follow one another without a gap, so slice z starts at z * rowBytes * rows in the
    // copy, whatever slicePitch the source has.
    for (UINT z = 0; z < slices; ++z)
        d3d9core::CopyRows(source + static_cast<size_t>(z) * slicePitch, rowPitch,
                           packed.data() + static_cast<size_t>(z) * rowBytes * rows, rowBytes, rowBytes,
                           rows);
    return packed;
}

// Defines every level up to the texture's maximum, since a texture with one missing is incomplete
// for mipmapped sampling. The texture must already be bound on the active unit.
void AllocateLevels(const GLFunctions& gl, GLStorage& storage)
{
    const GLFormat& f = storage.glFormat;
    const d3d9core::StorageDesc& desc = storage.Desc();
    for (UINT level = 0; level < desc.levels; ++level)
    {
        const auto w = static_cast<GLsizei>(storage.LevelWidth(level));
        const auto h = static_cast<GLsizei>(storage.LevelHeight(level));
        const auto d = static_cast<GLsizei>(storage.LevelDepth(level));
        const auto l = static_cast<GLint>(level);
        const auto internal = static_cast<GLint>(f.internalFormat);
        if (IsCompressed(f))
        {
            // A compressed level starts as zeros, whereas the uncompressed calls below pass null
            // and leave the texels undefined. OpenGL demands exactly the level's size in bytes.
            const std::vector<BYTE> zero(storage.LevelSlicePitch(level), 0);
            gl.CompressedTexImage2D(GL_TEXTURE_2D, l, f.internalFormat, w, h, 0,
                                    static_cast<GLsizei>(zero.size()), zero.data());
        }
        else if (storage.target == GL_TEXTURE_3D)
            gl.TexImage3D(GL_TEXTURE_3D, l, internal, w, h, d, 0, f.format, f.type, nullptr);
        else
            gl.TexImage2D(GL_TEXTURE_2D, l, internal, w, h, 0, f.format, f.type, nullptr);
    }
}

// Decodes the region's blocks, from `first` on (block rows a level's row pitch apart), into the bound
// texture's level. The region goes up in strips of whole block rows small enough to stay in the
// processor's cache between their decoding and their upload.
void UploadDecodedStrips(const GLFunctions& gl, const GLStorage& storage, UINT level, const Region& region,
                         const BYTE* first)
{
    const UINT blockRowPitch = storage.LevelRowPitch(level);
    const UINT blockSize = storage.Format().blockSize;
    const UINT w = region.right - region.left;
    const UINT h = region.bottom - region.top;
    // Rows that fit the byte limit, rounded down to whole block rows of 4. A width of 1000 gives
    // 262144 / 4000 = 65, so 64 rows; a width of 65536 gives 1, which rounds to 0 and is raised to
    // 4. The region's height caps the result. The width must not be 0, as it is a divisor.
    const UINT stripRows = std::min(h, std::max(4u, kDecodedStripBytes / (w * 4u) / 4u * 4u));
    // Every texel of a strip is decoded into: the buffer is not cleared first.
    const std::unique_ptr<std::uint32_t[]> texels(new std::uint32_t[static_cast<size_t>(w) * stripRows]);
    // top stays a multiple of 4 while strips remain, so each starts on a block row: with 64-row
    // strips the second begins at block row 64 / 4 = 16. Only the last strip may be shorter.
    for (UINT top = 0; top < h; top += stripRows)
    {
        const UINT stripHeight = std::min(stripRows, h - top);
        d3d9dxt::DecodeDxtBlocks(storage.Desc().format,
                                 first + static_cast<size_t>(top / blockSize) * blockRowPitch, blockRowPitch,
                                 w, stripHeight, texels.get(), w);
        // The decoded rows are w texels apart with no padding, which fits the row length of 0 that
        // WriteRegion leaves behind.
        gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(region.left),
                         static_cast<GLint>(region.top + top), static_cast<GLsizei>(w),
                         static_cast<GLsizei>(stripHeight), storage.glFormat.format, storage.glFormat.type,
                         texels.get());
    }
}
} // namespace

// Hands the new image over through storage, which is left as it was on failure. A format without
// an OpenGL counterpart is refused before any OpenGL call.
HRESULT GLBackend::CreateStorage(const d3d9core::StorageDesc& desc,
                                 std::unique_ptr<d3d9core::Storage>& storage)
{
    // The decoding path uploads with TexSubImage2D and knows no slices, so volumes keep their own
    // format.
    const bool decoded =
        decodeDxt_ && d3d9dxt::IsDxtFormat(desc.format) && desc.kind != StorageKind::Texture3D;
    const GLFormat* format = FindGLFormat(decoded ? D3DFMT_A8R8G8B8 : desc.format);
    if (!format)
        return D3DERR_INVALIDCALL;
    Enter();
    const GLFunctions& gl = GL();
    auto made = std::make_unique<GLStorage>(desc, *this, *format);
    made->decodedBlocks = decoded;
    // One empty vector for each level; empty means never written, which ReadRegion answers with
    // zeros.
    if (decoded)
        made->blockLevels.resize(desc.levels);
    made->target = desc.kind == StorageKind::DepthStencilSurface ? GL_RENDERBUFFER
                   : desc.kind == StorageKind::Texture3D         ? GL_TEXTURE_3D
                                                                 : GL_TEXTURE_2D;
    // A name of 0 after this means there was no spare to take, and the image is made below.
    if (!decoded && IsTargetImage(desc))
        made->name = spareImages_.Take(ImageShape(desc, made->target));
    if (made->name)
    {
        // An image of the same shape let go of since the last present: no new allocation.
        storage = std::move(made);
        return D3D_OK;
    }
    if (desc.kind == StorageKind::DepthStencilSurface)
    {
        gl.GenRenderbuffers(1, &made->name);
        gl.BindRenderbuffer(GL_RENDERBUFFER, made->name);
        gl.RenderbufferStorage(GL_RENDERBUFFER, format->internalFormat, static_cast<GLsizei>(desc.width),
                               static_cast<GLsizei>(desc.height));
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    else
    {
        gl.GenTextures(1, &made->name);
        state_.BindTexture(kUploadTextureUnit, made->target, made->name);
        // The maximum level defaults to 1000, which would leave a texture with a shorter chain
        // incomplete under mipmap filters. One level gives a maximum of 0; desc.levels must be at
        // least 1.
        gl.TexParameteri(made->target, GL_TEXTURE_BASE_LEVEL, 0);
        gl.TexParameteri(made->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.levels - 1));
        const GLenum swizzles[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                    GL_TEXTURE_SWIZZLE_A};
        for (int i = 0; i < 4; ++i)
            gl.TexParameteri(made->target, swizzles[i], format->swizzle[i]);
        AllocateLevels(gl, *made);
    }
    // OpenGL reports a failed allocation only through its error flag, so the flag is read before
    // the image is handed over.
    if (gl.GetError() == GL_OUT_OF_MEMORY)
        return D3DERR_OUTOFVIDEOMEMORY;
    storage = std::move(made);
    return D3D_OK;
}

// Source points at the region's first row, not the level's, while the region itself is in texels
// of the level. Renderbuffers take no uploads and are refused.
HRESULT GLBackend::WriteRegion(d3d9core::Storage& storage, UINT level, const d3d9core::Region& region,
                               const BYTE* source, UINT rowPitch, UINT slicePitch)
{
    // The cast is unchecked: the storage must be a GLStorage, as CreateStorage makes them.
    auto& gl_storage = static_cast<GLStorage&>(storage);
    if (gl_storage.target == GL_RENDERBUFFER)
        return D3DERR_INVALIDCALL;
    Enter();
    TakeFromWindow(gl_storage);
    if (gl_storage.decodedBlocks)
        return WriteDecodedBlocks(gl_storage, level, region, source, rowPitch);
    pendingClears_.Touch(gl_storage.name, false);
    const GLFunctions& gl = GL();
    const GLFormat& f = gl_storage.glFormat;
    state_.BindTexture(kUploadTextureUnit, gl_storage.target, gl_storage.name);
    const auto x = static_cast<GLint>(region.left);
    const auto y = static_cast<GLint>(region.top);
    const auto w = static_cast<GLsizei>(region.right - region.left);
    const auto h = static_cast<GLsizei>(region.bottom - region.top);
    const auto l = static_cast<GLint>(level);
    if (IsCompressed(f))
    {
        // OpenGL 3.3 does not apply the row length setting to compressed data, so the gaps between
        // rows have to be removed first.
        const std::vector<BYTE> packed = PackRows(storage, region, source, rowPitch, slicePitch);
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, l, x, y, w, h, f.internalFormat,
                                   static_cast<GLsizei>(packed.size()), packed.data());
        return D3D_OK;
    }
    const UINT pixelBytes = storage.Format().blockBytes;
    // OpenGL counts the row length in pixels: a pitch of 1024 bytes at 4 bytes a pixel gives 256.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / pixelBytes));
    if (gl_storage.target == GL_TEXTURE_3D)
    {
        // The image height is counted in rows: a slice of 65536 bytes with a pitch of 1024 gives
        // 64.
        gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(slicePitch / rowPitch));
        gl.TexSubImage3D(GL_TEXTURE_3D, l, x, y, static_cast<GLint>(region.front), w, h,
                         static_cast<GLsizei>(region.back - region.front), f.format, f.type, source);
        gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    }
    else
        gl.TexSubImage2D(GL_TEXTURE_2D, l, x, y, w, h, f.format, f.type, source);
    // The setting belongs to the context, not the texture; left in place, it would skew the next
    // upload of packed rows.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return D3D_OK;
}

// Takes one of three ways: the kept blocks, a framebuffer read for uncompressed 2D images, or a
// copy of the whole level. The destination begins with the region's first row. Depth formats are
// refused.
HRESULT GLBackend::ReadRegion(d3d9core::Storage& storage, UINT level, const d3d9core::Region& region,
                              BYTE* destination, UINT rowPitch, UINT slicePitch)
{
    auto& gl_storage = static_cast<GLStorage&>(storage);
    const GLFormat& f = gl_storage.glFormat;
    if (gl_storage.target == GL_RENDERBUFFER || f.depth)
        return D3DERR_INVALIDCALL;
    const d3d9core::FormatInfo& info = storage.Format();
    const UINT rowBytes = d3d9core::RowPitch(info, region.right - region.left);
    const UINT rows = d3d9core::RowCount(info, region.bottom - region.top);
    if (gl_storage.decodedBlocks)
    {
        // The blocks as they were written (zeros for a level never written).
        const std::vector<BYTE>& blocks = gl_storage.blockLevels[level];
        const UINT wholePitch = storage.LevelRowPitch(level);
        for (UINT row = 0; row < rows; ++row)
        {
            BYTE* to = destination + static_cast<size_t>(row) * rowPitch;
            // Texel coordinates become block coordinates. With 4x4 blocks of 8 bytes and a pitch
            // of 128, left 8 and top 4 give 1 * 128 + 2 * 8 = 144 for the first row.
            const size_t from = static_cast<size_t>(region.top / info.blockSize + row) * wholePitch +
                                region.left / info.blockSize * info.blockBytes;
            if (blocks.empty())
                std::memset(to, 0, rowBytes);
            else
                std::memcpy(to, blocks.data() + from, rowBytes);
        }
        return D3D_OK;
    }
    Enter();
    TakeFromWindow(gl_storage);
    pendingClears_.Touch(gl_storage.name, false);
    const GLFunctions& gl = GL();
    if (gl_storage.target == GL_TEXTURE_2D && !IsCompressed(f))
    {
        // Colour images are read through a framebuffer, region by region, rows top first as stored.
        const GLuint framebuffer = framebuffers_.Get(gl_storage, static_cast<GLint>(level), nullptr);
        if (!framebuffer)
            return D3DERR_INVALIDCALL;
        state_.BindReadFramebuffer(framebuffer);
        batches_.Close();
        // The read buffer is part of the bound framebuffer's state, so this has to follow the
        // bind.
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowPitch / storage.Format().blockBytes));
        gl.ReadPixels(static_cast<GLint>(region.left), static_cast<GLint>(region.top),
                      static_cast<GLsizei>(region.right - region.left),
                      static_cast<GLsizei>(region.bottom - region.top), f.format, f.type, destination);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        return D3D_OK;
    }
    // Volumes and compressed images come back whole; the region is cut out of the copy.
    std::vector<BYTE> whole(static_cast<size_t>(storage.LevelSlicePitch(level)) * storage.LevelDepth(level));
    state_.BindTexture(kUploadTextureUnit, gl_storage.target, gl_storage.name);
    if (IsCompressed(f))
        gl.GetCompressedTexImage(gl_storage.target, static_cast<GLint>(level), whole.data());
    else
        gl.GetTexImage(gl_storage.target, static_cast<GLint>(level), f.format, f.type, whole.data());
    const UINT wholePitch = storage.LevelRowPitch(level);
    const UINT wholeSlice = storage.LevelSlicePitch(level);
    // The copy holds every slice but the destination only the region's, so with front at 2, slice
    // 2 of the copy lands at offset 0.
    for (UINT z = region.front; z < region.back; ++z)
        d3d9core::CopyRows(whole.data() + static_cast<size_t>(z) * wholeSlice +
                               static_cast<size_t>(region.top / info.blockSize) * wholePitch +
                               region.left / info.blockSize * info.blockBytes,
                           wholePitch, destination + static_cast<size_t>(z - region.front) * slicePitch,
                           rowPitch, rowBytes, rows);
    return D3D_OK;
}

// Stores the blocks first and then decodes from the stored copy, so that the texture and later
// reads agree. The region's left and top must lie on block edges, as the divisions round down.
// WriteRegion has called Enter by then.
HRESULT GLBackend::WriteDecodedBlocks(GLStorage& storage, UINT level, const Region& region,
                                      const BYTE* source, UINT rowPitch)
{
    const d3d9core::FormatInfo& info = storage.Format();
    std::vector<BYTE>& blocks = storage.blockLevels[level];
    const UINT wholePitch = storage.LevelRowPitch(level);
    const UINT rowBytes = d3d9core::RowPitch(info, region.right - region.left);
    const UINT rows = d3d9core::RowCount(info, region.bottom - region.top);
    const size_t levelBytes = storage.LevelSlicePitch(level);
    // A whole level written in one piece is taken as it comes; only a part needs the zeros around it.
    if (blocks.empty() && rowPitch == wholePitch && static_cast<size_t>(rowBytes) * rows == levelBytes)
        blocks.assign(source, source + levelBytes);
    else
    {
        // The vector must have its full size before a part is copied in, because the offsets below
        // count from the level's start.
        if (blocks.empty())
            blocks.assign(levelBytes, 0);
        d3d9core::CopyRows(source, rowPitch,
                           blocks.data() + static_cast<size_t>(region.top / info.blockSize) * wholePitch +
                               region.left / info.blockSize * info.blockBytes,
                           wholePitch, rowBytes, rows);
    }
    // Decoding reads the kept level, whose rows are wholePitch apart as UploadDecodedStrips
    // expects; the source may have another pitch.
    const BYTE* first = blocks.data() + static_cast<size_t>(region.top / info.blockSize) * wholePitch +
                        region.left / info.blockSize * info.blockBytes;
    state_.BindTexture(kUploadTextureUnit, storage.target, storage.name);
    UploadDecodedStrips(GL(), storage, level, region, first);
    return D3D_OK;
}

// Fills the levels below level 0 from it, and quietly does nothing where that cannot apply. Images
// with decoded blocks are left out because generated texels would have no matching blocks for
// ReadRegion to return.
void GLBackend::GenerateMipmaps(d3d9core::Storage& storage)
{
    auto& gl_storage = static_cast<GLStorage&>(storage);
    if (!CallableHere() || gl_storage.target == GL_RENDERBUFFER || storage.Desc().levels < 2 ||
        IsCompressed(gl_storage.glFormat) || gl_storage.decodedBlocks)
        return;
    Enter();
    pendingClears_.Touch(gl_storage.name, false);
    state_.BindTexture(kUploadTextureUnit, gl_storage.target, gl_storage.name);
    GL().GenerateMipmap(gl_storage.target);
}

} // namespace d3d9gl
