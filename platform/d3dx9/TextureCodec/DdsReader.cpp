/*
 * Checks a DDS file in memory and yields either its description or a full copy of its levels. Both
 * entry points go through ReadLayout, which runs the checks from the magic to the length of the
 * pixel data and produces a shape and a byte count. Because they share that step, a file's header
 * is judged the same way for both. Results are built in locals and handed over only on success.
 */
#include "platform/d3dx9/TextureCodec/DdsReader.h"

#include "platform/d3dx9/TextureCodec/DdsFormatMap.h"
#include "platform/d3dx9/TextureCodec/DdsHeader.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <algorithm>
#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

// What ReadLayout hands on: a shape that passed the checks and the number of pixel bytes it needs
// after the header.
struct DdsLayout
{
    TextureShape shape;
    std::uint64_t dataBytes = 0;
};

// Adds the "DDS: " prefix, so a status that already came from here must be returned as it is and
// not wrapped again.
CodecStatus Fail(CodecError error, const std::string& message)
{
    return CodecStatus::Failure(error, "DDS: " + message);
}

std::string DescribeFourCC(DWORD fourCC)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        const char c = static_cast<char>((fourCC >> (8 * i)) & 0xFFu);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return "'" + text + "' (" + std::to_string(fourCC) + ")";
}

std::string DescribePixelFormat(const DdsPixelFormat& pf)
{
    if ((pf.flags & DDPF_FOURCC) != 0)
    {
        return "FOURCC " + DescribeFourCC(pf.fourCC);
    }
    return std::to_string(pf.rgbBitCount) + "-bit masks, flags " + std::to_string(pf.flags);
}

// Decides the resource type from the caps2 bits and copies the depth only for volumes. The shape's
// depth is otherwise left as the caller set it up.
CodecStatus ReadResourceType(const DdsHeader& header, TextureShape& shape)
{
    const bool cube = (header.caps2 & DDSCAPS2_CUBEMAP) != 0;
    const bool volume = (header.caps2 & DDSCAPS2_VOLUME) != 0;
    if (cube && volume)
    {
        return Fail(CodecError::BadHeader, "both a cube map and a volume");
    }
    if (cube)
    {
        // All six face bits must be present, because the shape has no way to say which faces are
        // stored.
        if ((header.caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)
        {
            return Fail(CodecError::UnsupportedFormat, "cube map without all six faces");
        }
        shape.resourceType = D3DRTYPE_CUBETEXTURE;
        return CodecStatus::Success();
    }
    if (volume)
    {
        if (header.depth == 0)
        {
            return Fail(CodecError::BadHeader, "volume texture of depth 0");
        }
        shape.resourceType = D3DRTYPE_VOLUMETEXTURE;
        shape.depth = header.depth;
        return CodecStatus::Success();
    }
    // A depth of 1, or a depth whose flag is not set, is accepted for a flat texture and ignored.
    if ((header.flags & DDSD_DEPTH) != 0 && header.depth > 1)
    {
        return Fail(CodecError::BadHeader,
                    "depth " + std::to_string(header.depth) + " without the volume flag");
    }
    shape.resourceType = D3DRTYPE_TEXTURE;
    return CodecStatus::Success();
}

// A stated pitch or linear size is optional, but one that is present must describe the top level; a
// reader that walked the data by it would otherwise step outside the file.
CodecStatus CheckStatedPitch(const DdsHeader& header, const TextureShape& shape)
{
    if ((header.flags & (DDSD_PITCH | DDSD_LINEARSIZE)) == 0 || header.pitchOrLinearSize == 0)
    {
        return CodecStatus::Success();
    }
    // The layout lookup is dereferenced without a test, so this must run after the format has been
    // recognised and CheckTextureShape has passed.
    const LevelSize top =
        ComputeLevelSize(*FindFormatLayout(shape.format), shape.width, shape.height, shape.depth);
    const std::uint64_t stated = header.pitchOrLinearSize;
    // Files may state a row, a slice or the whole top level here, whichever flag is set. A 256x256
    // DXT1 texture has 64 blocks of 8 bytes per row, so 512 and 32768 both pass.
    if (stated == top.rowPitch || stated == top.slicePitch || stated == top.totalBytes)
    {
        return CodecStatus::Success();
    }
    return Fail(CodecError::BadHeader, "stated pitch " + std::to_string(stated) +
                                           " does not fit a width of " + std::to_string(shape.width) +
                                           " (row pitch " + std::to_string(top.rowPitch) + ")");
}

// The order of the checks decides which error is reported: 3 bytes are Truncated, 60 bytes of
// another file type are BadMagic, and 100 bytes starting with the DDS magic are Truncated again.
// Later steps rely on the earlier ones, since parsing needs all 128 bytes and the pitch check
// needs a known format.
CodecStatus ReadLayout(std::span<const std::uint8_t> file, DdsLayout& layout)
{
    if (file.size() < 4)
    {
        return Fail(CodecError::Truncated, "file of " + std::to_string(file.size()) + " bytes has no magic");
    }
    if (!HasDdsMagic(file))
    {
        return Fail(CodecError::BadMagic, "file does not start with \"DDS \"");
    }
    if (file.size() < kDdsDataOffset)
    {
        return Fail(CodecError::Truncated, "header ends after " + std::to_string(file.size()) + " of " +
                                               std::to_string(kDdsDataOffset) + " bytes");
    }
    const DdsHeader header = ParseDdsHeader(file.data() + 4);
    if (header.size != kDdsHeaderBytes || header.pixelFormat.size != kDdsPixelFormatBytes)
    {
        return Fail(CodecError::BadHeader, "header size " + std::to_string(header.size) +
                                               " or pixel format size " +
                                               std::to_string(header.pixelFormat.size) + " is wrong");
    }
    TextureShape shape;
    shape.format = FormatFromDdsPixelFormat(header.pixelFormat);
    if (shape.format == D3DFMT_UNKNOWN)
    {
        return Fail(CodecError::UnsupportedFormat,
                    "pixel format " + DescribePixelFormat(header.pixelFormat) + " is not supported");
    }
    shape.width = header.width;
    shape.height = header.height;
    // A missing flag or a stored count of 0 both mean just the top level. The count must not stay
    // 0, because a shape with no mip count stands for the whole chain.
    shape.mipLevels = (header.flags & DDSD_MIPMAPCOUNT) != 0 ? std::max<DWORD>(header.mipMapCount, 1) : 1;
    CodecStatus status = ReadResourceType(header, shape);
    if (!status.Ok())
    {
        return status;
    }
    std::uint64_t dataBytes = 0;
    status = CheckTextureShape(shape, &dataBytes);
    if (!status.Ok())
    {
        // CheckTextureShape is not specific to DDS, so its message gets the prefix here; the other
        // two helpers have already added it.
        return Fail(status.error, status.message);
    }
    status = CheckStatedPitch(header, shape);
    if (!status.Ok())
    {
        return status;
    }
    // Cannot wrap below zero, as files shorter than kDdsDataOffset were turned away above. Extra
    // bytes after the last level are allowed.
    const std::uint64_t available = file.size() - kDdsDataOffset;
    if (available < dataBytes)
    {
        return Fail(CodecError::Truncated, "pixel data ends early: " + std::to_string(available) + " of " +
                                               std::to_string(dataBytes) + " bytes");
    }
    layout.shape = shape;
    layout.dataBytes = dataBytes;
    return CodecStatus::Success();
}

} // namespace

bool HasDdsMagic(std::span<const std::uint8_t> file)
{
    // The length test comes first so that a shorter span is never indexed.
    return file.size() >= 4 && file[0] == 'D' && file[1] == 'D' && file[2] == 'S' && file[3] == ' ';
}

CodecStatus ReadDdsInfo(std::span<const std::uint8_t> file, D3DXIMAGE_INFO& info)
{
    DdsLayout layout;
    CodecStatus status = ReadLayout(file, layout);
    if (!status.Ok())
    {
        return status;
    }
    const TextureShape& shape = layout.shape;
    info = D3DXIMAGE_INFO{shape.width,  shape.height,       shape.depth, shape.mipLevels,
                          shape.format, shape.resourceType, D3DXIFF_DDS};
    return status;
}

CodecStatus ReadDds(std::span<const std::uint8_t> file, TextureImage& image)
{
    DdsLayout layout;
    CodecStatus status = ReadLayout(file, layout);
    if (!status.Ok())
    {
        return status;
    }
    // Filling a local image keeps the caller's image intact if creating the storage fails.
    TextureImage read;
    status = CreateTextureImage(layout.shape, read);
    if (!status.Ok())
    {
        return status;
    }
    // The levels lie back to back in the file in the same order as read.levels, so one running
    // pointer serves them all. It stays inside the file as long as the level sizes add up to the
    // dataBytes that ReadLayout compared with the file length.
    const std::uint8_t* next = file.data() + kDdsDataOffset;
    for (TextureLevel& level : read.levels)
    {
        std::copy_n(next, level.bytes.size(), level.bytes.begin());
        next += level.bytes.size();
    }
    image = std::move(read);
    return status;
}

} // namespace d3dxtex
