// The one place the stb image libraries are compiled. Their own code is third-party and builds with
// warnings off (see CMakeLists.txt); the wrappers at the end are ours.

#include "platform/d3dx9/TextureCodec/StbBackend.h"

#include "platform/d3dx9/TextureCodec/TextureFormatLayout.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
// Has to come before the include: stb_image.h supplies its own limit only when this macro is not
// yet defined. Its readers then refuse a header that declares a larger width or height.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

// Ties the literal above to the codec's constant, so that changing one without the other stops the
// build.
static_assert(STBI_MAX_DIMENSIONS == d3dxtex::kMaxTextureDimension, "stb's limit is the codec's limit");

namespace d3dxtex::stbbackend
{

namespace
{

// Output callback for stb's writers, which may call it many times for one file, so each piece is
// added at the end. `context` is the vector that the Write functions below pass along.
void AppendToVector(void* context, void* data, int size)
{
    auto* file = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file->insert(file->end(), bytes, bytes + size);
}

} // namespace

// Calls the library's internal per-format readers instead of its public query, which would try the
// formats in turn. Bytes of another format therefore fail here even when stb could read them. The
// outputs mean something only when this returns true.
bool Info(StbFormat format, const std::uint8_t* data, int size, int& width, int& height, int& channels)
{
    stbi__context context;
    stbi__start_mem(&context, data, size);
    switch (format)
    {
    case StbFormat::Jpeg:
        return stbi__jpeg_info(&context, &width, &height, &channels) != 0;
    case StbFormat::Png:
        return stbi__png_info(&context, &width, &height, &channels) != 0;
    case StbFormat::Tga:
        return stbi__tga_info(&context, &width, &height, &channels) != 0;
    }
    return false;
}

std::vector<std::uint8_t> LoadRgba(const std::uint8_t* data, int size, int& width, int& height)
{
    int channels = 0;
    // The last argument asks for four components whatever the file holds; `channels` receives the
    // file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (pixels == nullptr)
    {
        return {};
    }
    std::vector<std::uint8_t> rgba(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
    // The buffer belongs to stb's allocator and must go back through its own free function, once
    // the pixels have been copied out.
    stbi_image_free(pixels);
    return rgba;
}

const char* FailureReason()
{
    const char* reason = stbi_failure_reason();
    // stb's reason is null until something has failed, and callers build a std::string from this
    // result, which null would break.
    return reason != nullptr ? reason : "unknown reason";
}

bool WriteTga(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels)
{
    return stbi_write_tga_to_func(AppendToVector, &file, width, height, channels, pixels) != 0;
}

bool WritePng(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels)
{
    // The PNG writer alone takes a row stride in bytes. Rows are tightly packed, so 5 RGB pixels
    // give a stride of 15.
    return stbi_write_png_to_func(AppendToVector, &file, width, height, channels, pixels, width * channels) !=
           0;
}

bool WriteJpg(std::vector<std::uint8_t>& file, int width, int height, int channels,
              const std::uint8_t* pixels, int quality)
{
    return stbi_write_jpg_to_func(AppendToVector, &file, width, height, channels, pixels, quality) != 0;
}

} // namespace d3dxtex::stbbackend
