/*
 * Sorts a texture file held in memory by its leading bytes and passes it to the DDS code or the
 * stb_image code, and on saving picks the writer for the requested type. Decoding runs in a fixed
 * order, detection, then description, then pixels, and the first failed status ends the chain and
 * goes back to the caller unchanged. Nothing is kept between calls; results travel through
 * reference parameters.
 */
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"

#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/StbBackend.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"

#include <climits>
#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

// The size test has to come first, so that a file of zero or one byte is never indexed.
bool HasBmpSignature(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
}

// TGA has no signature: a file is taken for one when stb_image can read a TGA header from it.
bool LooksLikeTga(std::span<const std::uint8_t> file)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size is compared before the cast because stb_image takes lengths as int; a file above
    // INT_MAX bytes therefore counts as no TGA.
    return file.size() <= static_cast<std::size_t>(INT_MAX) &&
           stbbackend::Info(stbbackend::StbFormat::Tga, file.data(), static_cast<int>(file.size()), width,
                            height, channels);
}

} // namespace

CodecStatus DetectImageFileFormat(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT& fileFormat)
{
    if (HasDdsMagic(file))
    {
        fileFormat = D3DXIFF_DDS;
    }
    else if (HasPngSignature(file))
    {
        fileFormat = D3DXIFF_PNG;
    }
    else if (HasJpegSignature(file))
    {
        fileFormat = D3DXIFF_JPG;
    }
    else if (HasBmpSignature(file))
    {
        // BMP is recognised only to be refused by name; without this branch such a file would go
        // on to the looser TGA probe below. `fileFormat` stays untouched on both failure paths.
        return CodecStatus::Failure(CodecError::UnsupportedFormat, "BMP files are not supported");
    }
    else
    {
        if (!LooksLikeTga(file))
        {
            return CodecStatus::Failure(CodecError::UnknownFileFormat, "not a DDS, PNG, JPEG or TGA file (" +
                                                                           std::to_string(file.size()) +
                                                                           " bytes)");
        }
        fileFormat = D3DXIFF_TGA;
    }
    return CodecStatus::Success();
}

CodecStatus GetImageInfoFromFileInMemory(std::span<const std::uint8_t> file, D3DXIMAGE_INFO& info)
{
    // The initial value is never acted on: detection sets the format on each path that succeeds,
    // and a failure returns first.
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_DDS;
    CodecStatus status = DetectImageFileFormat(file, fileFormat);
    if (!status.Ok())
    {
        return status;
    }
    return fileFormat == D3DXIFF_DDS ? ReadDdsInfo(file, info) : ReadStbImageInfo(file, fileFormat, info);
}

CodecStatus DecodeImageFile(std::span<const std::uint8_t> file, TextureImage& image, D3DXIMAGE_INFO* info)
{
    // Description and pixels are gathered in locals, and the caller's outputs are assigned only
    // after both steps have succeeded.
    D3DXIMAGE_INFO described{};
    CodecStatus status = GetImageInfoFromFileInMemory(file, described);
    if (!status.Ok())
    {
        return status;
    }
    TextureImage decoded;
    // The reader is picked by the ImageFileFormat that the description step stored, not by
    // detecting the type again.
    status = described.ImageFileFormat == D3DXIFF_DDS
                 ? ReadDds(file, decoded)
                 : ReadStbImage(file, described.ImageFileFormat, decoded);
    if (!status.Ok())
    {
        return status;
    }
    image = std::move(decoded);
    if (info != nullptr)
    {
        *info = described;
    }
    return status;
}

CodecStatus EncodeImageFile(const TextureImage& image, D3DXIMAGE_FILEFORMAT fileFormat,
                            std::vector<std::uint8_t>& file)
{
    switch (fileFormat)
    {
    case D3DXIFF_DDS:
        return WriteDds(image, file);
    case D3DXIFF_TGA:
        return WriteTga(image, file);
    case D3DXIFF_PNG:
        return WritePng(image, file);
    case D3DXIFF_JPG:
        return WriteJpg(image, kDefaultJpegQuality, file);
    default:
        return CodecStatus::Failure(CodecError::UnsupportedFormat, "saving as file format " +
                                                                       std::to_string(fileFormat) +
                                                                       " is not supported");
    }
}

} // namespace d3dxtex
