/*
 * Reads and writes JPEG, PNG and TGA files through the stb wrappers. Reading goes through
 * ProbeImage, which checks the file's structure, size and limits; only then are the pixels decoded
 * and reordered from stb's RGBA bytes into Direct3D's layout. Writing picks a channel count, and
 * WriteThroughStb turns the top level into packed bytes and hands them to the chosen encoder.
 * Results are built in local objects and moved to the caller's at the end, so a failure reported
 * by status leaves the caller's image or file as it was.
 */
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"

#include "platform/d3dx9/TextureCodec/ImageCompleteness.h"
#include "platform/d3dx9/TextureCodec/JpegStructure.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbBackend.h"
#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>

namespace d3dxtex
{

namespace
{

const char* FileFormatName(D3DXIMAGE_FILEFORMAT fileFormat)
{
    switch (fileFormat)
    {
    case D3DXIFF_JPG:
        return "JPEG";
    case D3DXIFF_PNG:
        return "PNG";
    case D3DXIFF_TGA:
        return "TGA";
    default:
        return "image";
    }
}

// Puts the format's name in front, so a message reads like "PNG: empty image".
CodecStatus Fail(D3DXIMAGE_FILEFORMAT fileFormat, CodecError error, const std::string& message)
{
    return CodecStatus::Failure(error, std::string(FileFormatName(fileFormat)) + ": " + message);
}

bool HasAlphaChannel(int channels)
{
    // stb counts 1 for grey, 2 for grey with alpha, 3 for RGB and 4 for RGBA, so the two even
    // counts carry alpha.
    return channels == 2 || channels == 4;
}

CodecStatus CheckComplete(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat)
{
    switch (fileFormat)
    {
    case D3DXIFF_TGA:
        return CheckTgaComplete(file);
    case D3DXIFF_JPG:
        return CheckJpegStructure(file);
    case D3DXIFF_PNG:
        return CheckPngComplete(file);
    // ProbeImage turns away other formats before it calls this, so the default is not reached from
    // there.
    default:
        return CodecStatus::Success();
    }
}

stbbackend::StbFormat StbFormatOf(D3DXIMAGE_FILEFORMAT fileFormat)
{
    switch (fileFormat)
    {
    case D3DXIFF_JPG:
        return stbbackend::StbFormat::Jpeg;
    case D3DXIFF_PNG:
        return stbbackend::StbFormat::Png;
    // TGA shares the default because ProbeImage lets only the three formats through. A format
    // added there needs its own case here, or it would be read as TGA.
    default:
        return stbbackend::StbFormat::Tga;
    }
}

// The file's structure is checked before stb parses any of it, and the size stb reports against the
// codec's limits before anything the size of the image exists.
CodecStatus ProbeImage(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat, int& width,
                       int& height, int& channels)
{
    if (fileFormat != D3DXIFF_JPG && fileFormat != D3DXIFF_PNG && fileFormat != D3DXIFF_TGA)
    {
        return Fail(fileFormat, CodecError::UnsupportedFormat, "file format is not read through stb_image");
    }
    // stb takes the length as an int, so this test must stand before the cast in the Info call
    // below.
    if (file.size() > static_cast<std::size_t>(INT_MAX))
    {
        return Fail(fileFormat, CodecError::TooLarge, "file of " + std::to_string(file.size()) + " bytes");
    }
    CodecStatus status = CheckComplete(file, fileFormat);
    if (!status.Ok())
    {
        return status;
    }
    if (!stbbackend::Info(StbFormatOf(fileFormat), file.data(), static_cast<int>(file.size()), width, height,
                          channels))
    {
        return Fail(fileFormat, CodecError::DecodeFailed, stbbackend::FailureReason());
    }
    // Rules out zero and negative sizes before the casts to unsigned, where a negative value would
    // turn into a huge one.
    if (width <= 0 || height <= 0)
    {
        return Fail(fileFormat, CodecError::BadHeader, "empty image");
    }
    const auto w = static_cast<UINT>(width);
    const auto h = static_cast<UINT>(height);
    // Both limits matter. 16384 x 16384 passes the dimension test but needs 1 GiB at 4 bytes per
    // pixel, over the 256 MiB limit, while 8192 x 8192 needs exactly 256 MiB and passes. Four
    // bytes are counted whatever the file's channels, because decoding always yields four.
    if (w > kMaxTextureDimension || h > kMaxTextureDimension || std::uint64_t{w} * h * 4 > kMaxTextureBytes)
    {
        return Fail(fileFormat, CodecError::TooLarge,
                    std::to_string(width) + " x " + std::to_string(height) + " exceeds the size limit");
    }
    return status;
}

// Pixels of the top level as tightly packed RGB or RGBA bytes, as the stb writers take them.
CodecStatus TopLevelBytes(const TextureImage& image, int channels, std::vector<std::uint8_t>& bytes)
{
    // Comes first because Level(0, 0) indexes the stored levels without a check, and the cut to
    // one slice relies on pitches that agree with the bytes.
    CodecStatus status = ValidateTextureImage(image);
    if (!status.Ok())
    {
        return status;
    }
    // Works on a copy, since the image is const. Depth and byte count are cut together so that the
    // level stays consistent: a 64 x 64 x 4 volume in A8R8G8B8 goes from 65536 bytes to its first
    // 16384. For a texture without depth this changes nothing.
    TextureLevel firstSlice = image.Level(0, 0);
    firstSlice.depth = 1;
    firstSlice.bytes.resize(firstSlice.slicePitch);
    std::vector<std::uint32_t> argb;
    status = LevelToArgb(image.format, firstSlice, argb);
    if (!status.Ok())
    {
        return status;
    }
    bytes.resize(argb.size() * static_cast<std::size_t>(channels));
    std::uint8_t* out = bytes.data();
    // Splits each 0xAARRGGBB value into bytes in R, G, B order, with A last when four channels are
    // wanted: 0x80FF4020 becomes FF 40 20, then 80. The resize above gives exactly the room these
    // writes need, so `channels` must be 3 or 4.
    for (const std::uint32_t texel : argb)
    {
        *out++ = static_cast<std::uint8_t>(texel >> 16);
        *out++ = static_cast<std::uint8_t>(texel >> 8);
        *out++ = static_cast<std::uint8_t>(texel);
        if (channels == 4)
        {
            *out++ = static_cast<std::uint8_t>(texel >> 24);
        }
    }
    return status;
}

// Decides between three and four channels for TGA and PNG. A format that is not listed counts as
// having alpha, DXT1 among them, since its blocks can hold transparent texels. A new format
// without alpha must be listed here, or its files gain an alpha channel.
bool FormatHasAlpha(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L8:
    case D3DFMT_L16:
    case D3DFMT_G16R16:
        return false;
    default:
        return true;
    }
}

using StbWriter = std::function<bool(std::vector<std::uint8_t>&, int, int, int, const std::uint8_t*)>;

// The part the three encoders share. `channels` has to be the count the writer is meant to encode,
// because it sets both the packing of the bytes and the layout the writer is told.
CodecStatus WriteThroughStb(const TextureImage& image, D3DXIMAGE_FILEFORMAT fileFormat, int channels,
                            const StbWriter& writer, std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> pixels;
    CodecStatus status = TopLevelBytes(image, channels, pixels);
    if (!status.Ok())
    {
        // Wraps the status again to add the file format's name, keeping the error code of the step
        // that failed.
        return Fail(fileFormat, status.error, status.message);
    }
    // The encoder appends to what it is given, so it gets an empty vector. The caller's `file` is
    // replaced, not extended, and only after the encoder has succeeded.
    std::vector<std::uint8_t> written;
    if (!writer(written, static_cast<int>(image.width), static_cast<int>(image.height), channels,
                pixels.data()))
    {
        return Fail(fileFormat, CodecError::EncodeFailed, "the encoder failed");
    }
    file = std::move(written);
    return status;
}

} // namespace

bool HasPngSignature(std::span<const std::uint8_t> file)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test stands first so that a shorter file is never read past its end.
    return file.size() >= 8 && std::equal(kSignature, kSignature + 8, file.begin());
}

bool HasJpegSignature(std::span<const std::uint8_t> file)
{
    // The start-of-image marker FF D8, followed by the FF that opens the next marker.
    return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

CodecStatus ReadStbImageInfo(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat,
                             D3DXIMAGE_INFO& info)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    CodecStatus status = ProbeImage(file, fileFormat, width, height, channels);
    if (status.Ok())
    {
        // Filled only on success. Depth and mip count are 1, and the format depends only on
        // whether the file has alpha, so a grey JPEG is reported as X8R8G8B8 too.
        info = D3DXIMAGE_INFO{static_cast<UINT>(width),
                              static_cast<UINT>(height),
                              1,
                              1,
                              HasAlphaChannel(channels) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                              D3DRTYPE_TEXTURE,
                              fileFormat};
    }
    return status;
}

CodecStatus ReadStbImage(std::span<const std::uint8_t> file, D3DXIMAGE_FILEFORMAT fileFormat,
                         TextureImage& image)
{
    D3DXIMAGE_INFO info{};
    // Must run before LoadRgba, which picks a reader by itself and allocates the whole image. The
    // probe has by then applied the structure checks and size limits for `fileFormat`.
    CodecStatus status = ReadStbImageInfo(file, fileFormat, info);
    if (!status.Ok())
    {
        return status;
    }
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> rgba =
        stbbackend::LoadRgba(file.data(), static_cast<int>(file.size()), width, height);
    if (rgba.empty())
    {
        return Fail(fileFormat, CodecError::DecodeFailed, stbbackend::FailureReason());
    }
    // The probe read the header as `fileFormat`, while the decoder chose its reader from the
    // bytes, so the two could disagree. The image below is sized from `info` but filled by the
    // length of `rgba`, and a larger decoded picture would write past its end.
    if (static_cast<UINT>(width) != info.Width || static_cast<UINT>(height) != info.Height)
    {
        return Fail(fileFormat, CodecError::DecodeFailed, "decoded size differs from the header's");
    }
    TextureImage decoded;
    status = CreateTextureImage({info.Format, D3DRTYPE_TEXTURE, info.Width, info.Height, 1, 1}, decoded);
    if (!status.Ok())
    {
        return status;
    }
    std::vector<std::uint8_t>& bytes = decoded.levels[0].bytes;
    const bool keepAlpha = info.Format == D3DFMT_A8R8G8B8;
    // A8R8G8B8 is a little-endian 0xAARRGGBB value, so its bytes lie in memory as B, G, R, A. The
    // RGBA bytes 10 20 30 40 become 30 20 10 40. One index serves both buffers, because each has 4
    // bytes per pixel and packed rows.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
    {
        bytes[i] = rgba[i + 2];
        bytes[i + 1] = rgba[i + 1];
        bytes[i + 2] = rgba[i];
        // Without alpha in the file, the unused byte of X8R8G8B8 is set to 255.
        bytes[i + 3] = keepAlpha ? rgba[i + 3] : std::uint8_t{0xFF};
    }
    image = std::move(decoded);
    return status;
}

CodecStatus WriteTga(const TextureImage& image, std::vector<std::uint8_t>& file)
{
    return WriteThroughStb(image, D3DXIFF_TGA, FormatHasAlpha(image.format) ? 4 : 3, stbbackend::WriteTga,
                           file);
}

CodecStatus WritePng(const TextureImage& image, std::vector<std::uint8_t>& file)
{
    return WriteThroughStb(image, D3DXIFF_PNG, FormatHasAlpha(image.format) ? 4 : 3, stbbackend::WritePng,
                           file);
}

CodecStatus WriteJpg(const TextureImage& image, int quality, std::vector<std::uint8_t>& file)
{
    // Values outside 1 to 100 are pulled to the nearer end, so 0 becomes 1 and 150 becomes 100.
    // stb would read 0 as a request for its own default quality.
    const int clamped = std::clamp(quality, 1, 100);
    // The JPEG encoder takes a quality that the shared writer signature has no place for, so the
    // lambda carries it.
    const StbWriter writer =
        [clamped](std::vector<std::uint8_t>& out, int w, int h, int channels, const std::uint8_t* pixels)
    { return stbbackend::WriteJpg(out, w, h, channels, pixels, clamped); };
    // JPEG has no alpha channel, so three channels are written whatever the image's format, and
    // alpha is dropped.
    return WriteThroughStb(image, D3DXIFF_JPG, 3, writer, file);
}

} // namespace d3dxtex
