/*
 * Checks texture shapes, builds images from them, and checks that existing images agree with their
 * own description. CreateTextureImage relies on DescribeTextureImage, which first sends the shape
 * through CheckTextureShape, so nothing is allocated for a refused shape. ValidateTextureImage
 * runs the same check on a finished image, then compares each stored level with freshly computed
 * sizes. Creation and validation both use LevelExtent and ComputeLevelSize, which keeps their idea
 * of a level the same.
 */
#include "platform/d3dx9/TextureCodec/TextureImage.h"

#include "platform/d3d9/MipLevels.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

UINT FaceCountOf(D3DRESOURCETYPE type)
{
    return type == D3DRTYPE_CUBETEXTURE ? 6u : 1u;
}

std::string Dimensions(UINT width, UINT height, UINT depth)
{
    return std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(depth);
}

// Covers the rules that need only the type and dimensions. The type is tested first, because the
// depth and cube rules depend on it.
CodecStatus CheckExtents(const TextureShape& shape)
{
    const bool volume = shape.resourceType == D3DRTYPE_VOLUMETEXTURE;
    if (shape.resourceType != D3DRTYPE_TEXTURE && !volume && shape.resourceType != D3DRTYPE_CUBETEXTURE)
    {
        return CodecStatus::Failure(CodecError::UnsupportedFormat, "resource type is not a texture");
    }
    // Zero sizes are refused here, before CheckTextureShape computes a mip chain from them.
    if (shape.width == 0 || shape.height == 0 || shape.depth == 0)
    {
        return CodecStatus::Failure(CodecError::BadHeader,
                                    "empty texture " + Dimensions(shape.width, shape.height, shape.depth));
    }
    if (!volume && shape.depth != 1)
    {
        return CodecStatus::Failure(CodecError::BadHeader,
                                    "depth other than 1 on a texture that is no volume");
    }
    if (shape.resourceType == D3DRTYPE_CUBETEXTURE && shape.width != shape.height)
    {
        return CodecStatus::Failure(CodecError::BadHeader, "cube faces are not square");
    }
    if (shape.width > kMaxTextureDimension || shape.height > kMaxTextureDimension ||
        shape.depth > kMaxTextureDimension)
    {
        return CodecStatus::Failure(CodecError::TooLarge,
                                    "texture of " + Dimensions(shape.width, shape.height, shape.depth) +
                                        " exceeds the size limit");
    }
    return CodecStatus::Success();
}

} // namespace

UINT ResolvedMipLevels(const TextureShape& shape)
{
    return shape.mipLevels == 0 ? d3d9mip::FullChainLength(shape.width, shape.height, shape.depth)
                                : shape.mipLevels;
}

CodecStatus CheckTextureShape(const TextureShape& shape, std::uint64_t* totalBytes)
{
    const FormatLayout* layout = FindFormatLayout(shape.format);
    if (layout == nullptr)
    {
        return CodecStatus::Failure(CodecError::UnsupportedFormat,
                                    "pixel format " + std::to_string(shape.format) + " is not supported");
    }
    // Must come before the sums below. With each dimension held to 16384 and at most 16 bytes per
    // pixel, a level stays within 2^46 bytes, so the 64-bit total cannot wrap.
    CodecStatus extents = CheckExtents(shape);
    if (!extents.Ok())
    {
        return extents;
    }
    const UINT mips = ResolvedMipLevels(shape);
    const UINT chain = d3d9mip::FullChainLength(shape.width, shape.height, shape.depth);
    // Can fail only for an explicit count, since a request for 0 resolves to the chain length
    // itself. It also bounds the loop below, however large a count the header gave.
    if (mips > chain)
    {
        return CodecStatus::Failure(CodecError::BadHeader,
                                    std::to_string(mips) + " mip levels, but a " +
                                        Dimensions(shape.width, shape.height, shape.depth) + " chain has " +
                                        std::to_string(chain));
    }
    std::uint64_t bytes = 0;
    for (UINT mip = 0; mip < mips; ++mip)
    {
        bytes +=
            ComputeLevelSize(*layout, d3d9mip::LevelExtent(shape.width, mip),
                             d3d9mip::LevelExtent(shape.height, mip), d3d9mip::LevelExtent(shape.depth, mip))
                .totalBytes;
    }
    // All faces have the same levels, so one face is summed and multiplied. A 256 x 256 cube in
    // A8R8G8B8 with one level takes 262144 x 6 = 1572864 bytes.
    bytes *= FaceCountOf(shape.resourceType);
    if (bytes > kMaxTextureBytes)
    {
        return CodecStatus::Failure(CodecError::TooLarge,
                                    "texture needs " + std::to_string(bytes) + " bytes, beyond the limit");
    }
    // Written only when the shape passes; on failure the caller's value stays as it was.
    if (totalBytes != nullptr)
    {
        *totalBytes = bytes;
    }
    return CodecStatus::Success();
}

CodecStatus CreateTextureImage(const TextureShape& shape, TextureImage& image)
{
    TextureImage created;
    CodecStatus status = DescribeTextureImage(shape, created);
    if (!status.Ok())
    {
        return status;
    }
    for (TextureLevel& level : created.levels)
    {
        // The description carries the pitches but no bytes. The product stays within the limit,
        // because the shape check has already bounded the sum of all levels.
        level.bytes.assign(static_cast<std::size_t>(level.slicePitch) * level.depth, 0);
    }
    image = std::move(created);
    return CodecStatus::Success();
}

CodecStatus DescribeTextureImage(const TextureShape& shape, TextureImage& image)
{
    CodecStatus status = CheckTextureShape(shape);
    if (!status.Ok())
    {
        return status;
    }
    // The pointer cannot be null here, since CheckTextureShape refuses a format without a layout.
    const FormatLayout& layout = *FindFormatLayout(shape.format);
    TextureImage created;
    created.format = shape.format;
    created.resourceType = shape.resourceType;
    created.width = shape.width;
    created.height = shape.height;
    created.depth = shape.depth;
    // Stores the resolved count rather than the requested one. Level() multiplies by mipLevels, so
    // a stored 0 would make every face share the same entries.
    created.mipLevels = ResolvedMipLevels(shape);
    created.faceCount = FaceCountOf(shape.resourceType);
    // Faces outside and mips inside give the order that Level() indexes by. In a cube with 3 mips,
    // face 2 mip 1 is entry 2 * 3 + 1 = 7.
    for (UINT face = 0; face < created.faceCount; ++face)
    {
        for (UINT mip = 0; mip < created.mipLevels; ++mip)
        {
            TextureLevel level;
            level.width = d3d9mip::LevelExtent(shape.width, mip);
            level.height = d3d9mip::LevelExtent(shape.height, mip);
            level.depth = d3d9mip::LevelExtent(shape.depth, mip);
            const LevelSize size = ComputeLevelSize(layout, level.width, level.height, level.depth);
            // The narrowing loses nothing: a pitch is no larger than the whole texture, which the
            // shape check holds to 256 MiB.
            level.rowPitch = static_cast<UINT>(size.rowPitch);
            level.slicePitch = static_cast<UINT>(size.slicePitch);
            created.levels.push_back(std::move(level));
        }
    }
    image = std::move(created);
    return CodecStatus::Success();
}

CodecStatus ValidateTextureImage(const TextureImage& image)
{
    // In a shape, 0 mips asks for the full chain, but in an image it is an error. The 1 keeps that
    // meaning out of the shape, and the test below then refuses the image.
    const TextureShape shape{image.format, image.resourceType, image.width,
                             image.height, image.depth,        image.mipLevels == 0 ? 1u : image.mipLevels};
    if (image.mipLevels == 0)
    {
        return CodecStatus::Failure(CodecError::BadImage, "image has no mip levels");
    }
    CodecStatus status = CheckTextureShape(shape);
    if (!status.Ok())
    {
        return status;
    }
    // Must precede the loop, which reaches the levels through Level() without a bounds check. The
    // product is taken in size_t.
    if (image.faceCount != FaceCountOf(image.resourceType) ||
        image.levels.size() != std::size_t{image.faceCount} * image.mipLevels)
    {
        return CodecStatus::Failure(CodecError::BadImage, "level count does not match faces and mips");
    }
    const FormatLayout& layout = *FindFormatLayout(image.format);
    for (UINT face = 0; face < image.faceCount; ++face)
    {
        for (UINT mip = 0; mip < image.mipLevels; ++mip)
        {
            const TextureLevel& level = image.Level(face, mip);
            const UINT width = d3d9mip::LevelExtent(image.width, mip);
            const UINT height = d3d9mip::LevelExtent(image.height, mip);
            const UINT depth = d3d9mip::LevelExtent(image.depth, mip);
            const LevelSize size = ComputeLevelSize(layout, width, height, depth);
            // The byte count has to match exactly, not merely suffice. An image fresh from
            // DescribeTextureImage therefore fails here until its levels have been filled.
            if (level.width != width || level.height != height || level.depth != depth ||
                level.rowPitch != size.rowPitch || level.slicePitch != size.slicePitch ||
                level.bytes.size() != size.totalBytes)
            {
                return CodecStatus::Failure(CodecError::BadImage, "level " + std::to_string(mip) +
                                                                      " of face " + std::to_string(face) +
                                                                      " does not match the image's shape");
            }
        }
    }
    return CodecStatus::Success();
}

} // namespace d3dxtex
