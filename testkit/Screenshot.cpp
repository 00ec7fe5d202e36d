/*
 * Writes pixel buffers as PNG files into a folder chosen by an environment variable.
 * SaveScreenshot asks ScreenshotFolder first and stops at an empty path; otherwise the pixels go
 * through a texture image and the PNG encoder to disk.
 */
#include "testkit/Screenshot.h"

#include "platform/d3dx9/TextureCodec/StbImageCodec.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testkit
{

std::filesystem::path ScreenshotFolder()
{
    const char* folder = std::getenv("RE_TEST_SCREENSHOTS");
    if (!folder || !*folder)
        return {};
    std::filesystem::path path(folder);
    if (path.is_relative())
    {
        // PWD does not follow a change of working folder made inside the process. With PWD=/work,
        // "shots" becomes /work/shots.
        const char* started = std::getenv("PWD");
        path =
            (started && *started ? std::filesystem::path(started) : std::filesystem::current_path()) / path;
    }
    return path;
}

std::filesystem::path SaveScreenshot(const std::string& name, unsigned width, unsigned height,
                                     const std::vector<std::uint32_t>& argb)
{
    const std::filesystem::path folder = ScreenshotFolder();
    // The count must match exactly, since the memcpy below copies all of argb. Widening before the
    // multiplication keeps a large size from wrapping.
    if (folder.empty() || argb.size() != static_cast<std::size_t>(width) * height)
        return {};
    d3dxtex::TextureImage image;
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    if (!d3dxtex::CreateTextureImage(shape, image).Ok())
        return {};
    std::memcpy(image.levels[0].bytes.data(), argb.data(), argb.size() * sizeof(std::uint32_t));
    std::vector<std::uint8_t> file;
    if (!d3dxtex::WritePng(image, file).Ok())
        return {};
    // The error is not examined: without the folder the stream fails to open, and the good() check
    // returns an empty path.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = folder / (name + ".png");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out.good() ? path : std::filesystem::path();
}

} // namespace testkit
