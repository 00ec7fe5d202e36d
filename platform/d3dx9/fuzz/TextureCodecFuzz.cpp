// The texture codecs' libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links this body to replay the seed corpus.

#include "platform/d3dx9/fuzz/TextureCodecFuzz.h"

#include "platform/d3dx9/TextureCodec/DdsReader.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

using namespace d3dxtex;

// Keeps each input quick: larger images are only described, not decoded by stb or converted.
constexpr std::uint64_t kMaxFuzzPixels = 1u << 20;

// Stays active in builds that define NDEBUG, unlike assert, and aborts so that libFuzzer records
// the current input as a crash.
void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "texture codec broke a rule: %s\n", rule);
        std::abort();
    }
}

// Leaves out ImageFileFormat, which TextureImage is not compared on here; CheckAnyImage checks
// that field separately.
bool SameInfo(const D3DXIMAGE_INFO& info, const TextureImage& image)
{
    return info.Width == image.width && info.Height == image.height && info.Depth == image.depth &&
           info.MipLevels == image.mipLevels && info.Format == image.format &&
           info.ResourceType == image.resourceType;
}

void ConvertTopLevel(const TextureImage& image)
{
    const TextureLevel& top = image.Level(0, 0);
    // The 64-bit operand comes first so the whole product is computed in 64 bits. In 32 bits a
    // 65536 x 65536 level would wrap to 0 and slip under the limit.
    if (!CanConvertThroughArgb(image.format) ||
        std::uint64_t{top.width} * top.height * top.depth > kMaxFuzzPixels)
    {
        return;
    }
    std::vector<std::uint32_t> argb;
    Require(LevelToArgb(image.format, top, argb).Ok(), "top level converts");
    Require(argb.size() == std::size_t{top.width} * top.height * top.depth, "texel count");
}

void CheckDds(std::span<const std::uint8_t> file)
{
    D3DXIMAGE_INFO info{};
    const CodecStatus described = ReadDdsInfo(file, info);
    TextureImage image;
    const CodecStatus read = ReadDds(file, image);
    // Both calls run before either result is judged, so a disagreement in either direction stops
    // the process.
    Require(described.Ok() == read.Ok(), "DDS info and read agree");
    Require(read.Ok() || !read.message.empty(), "failures carry a message");
    if (!read.Ok())
    {
        // The image started empty, so any level found here was left behind by the failed read.
        Require(image.levels.empty(), "failed read leaves the image alone");
        return;
    }
    Require(ValidateTextureImage(image).Ok() && SameInfo(info, image), "DDS image well formed");
    std::vector<std::uint8_t> written;
    Require(WriteDds(image, written).Ok(), "DDS image writes");
    TextureImage reread;
    Require(ReadDds(written, reread).Ok(), "written DDS reads");
    for (std::size_t i = 0; i < image.levels.size(); ++i)
    {
        // Stored bytes are compared without tolerance, so a writer that re-encoded the pixels
        // would fail here.
        Require(reread.levels[i].bytes == image.levels[i].bytes, "DDS round trip exact");
    }
    ConvertTopLevel(image);
}

void CheckAnyImage(std::span<const std::uint8_t> file)
{
    D3DXIMAGE_INFO info{};
    // Refused input is a normal outcome. The size limit uses the described dimensions, so an
    // oversized image is dropped before any pixels are decoded.
    if (!GetImageInfoFromFileInMemory(file, info).Ok() ||
        std::uint64_t{info.Width} * info.Height * info.Depth > kMaxFuzzPixels)
    {
        return;
    }
    TextureImage image;
    D3DXIMAGE_INFO decodedInfo{};
    if (!DecodeImageFile(file, image, &decodedInfo).Ok())
    {
        // Other formats may have a readable header and damaged pixel data, so their failure is
        // accepted. For DDS, CheckDds already demands that info and reading agree.
        Require(info.ImageFileFormat != D3DXIFF_DDS, "a described DDS decodes");
        return;
    }
    Require(ValidateTextureImage(image).Ok() && SameInfo(info, image), "decoded image matches its info");
    Require(decodedInfo.ImageFileFormat == info.ImageFileFormat, "file format reported");
}

} // namespace

int TextureCodecFuzzOne(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    CheckDds(file);
    CheckAnyImage(file);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// C linkage keeps the name unmangled, which is how libFuzzer's own main finds it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return TextureCodecFuzzOne(data, size);
}
#endif
