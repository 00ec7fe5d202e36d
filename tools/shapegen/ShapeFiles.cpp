/*
 * Turns shapes into files: one XML outline per closed curve and one grey JPEG per shape.
 * WriteShapeFiles takes the outlines in order, so an outline's index becomes the number in its
 * file name, then fills all of them together through ShapePicture. It stops at the first failed
 * write and leaves the files already written in place.
 */
#include "tools/shapegen/ShapeFiles.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace shapegen
{
namespace
{
constexpr float kDrawingSize = 1024.0f;
constexpr int kPictureSize = 128;
constexpr int kJpegQuality = 85;

// Whether the pixel centre lies inside an odd number of the outlines' edges crossings.
bool IsInside(const TShape& shape, float x, float y)
{
    bool bInside = false;
    for (const TOutline& outline : shape.outlines)
    {
        // j trails i by one and starts at the last point, which closes the outline. For an empty
        // outline the loop ends before the wrapped j is used.
        for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
        {
            const TPixel& a = outline[i];
            const TPixel& b = outline[j];
            // Counts the edges crossed to the right of the point. The half-open test on y counts a
            // shared corner once and skips level edges, which would divide by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                bInside = !bInside;
        }
    }
    return bInside;
}
} // namespace

std::string OutlineFileText(const TOutline& outline)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Outline>\n  <count>" +
                       std::to_string(outline.size()) + "</count>\n  <data>";
    char szPair[48];
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        std::snprintf(szPair, sizeof(szPair), "%s%.1f %.1f", i == 0 ? "" : " ",
                      static_cast<double>(outline[i].x), static_cast<double>(outline[i].y));
        text += szPair;
    }
    text += "</data>\n</Outline>\n";
    return text;
}

std::vector<std::uint8_t> ShapePicture(const TShape& shape, int nSize)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(nSize) * static_cast<std::size_t>(nSize), 0);
    // At 128 pixels one pixel covers 8 drawing units, so pixel 0 is sampled at 4.
    const float fScale = kDrawingSize / static_cast<float>(nSize);
    for (int y = 0; y < nSize; ++y)
    {
        for (int x = 0; x < nSize; ++x)
        {
            if (IsInside(shape, (static_cast<float>(x) + 0.5f) * fScale,
                         (static_cast<float>(y) + 0.5f) * fScale))
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(nSize) +
                       static_cast<std::size_t>(x)] = 255;
        }
    }
    return pixels;
}

bool WriteShapeFiles(const std::vector<TShape>& shapes, const std::filesystem::path& dataFolder,
                     std::string* pError)
{
    const std::filesystem::path folder = dataFolder / "Shapes";
    std::error_code error;
    // The error code is not read: if the folder is missing, opening the first file in it fails
    // below.
    std::filesystem::create_directories(folder, error);
    for (const TShape& shape : shapes)
    {
        for (std::size_t k = 0; k < shape.outlines.size(); ++k)
        {
            const std::filesystem::path path = folder / (shape.name + std::to_string(k) + ".XML");
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << OutlineFileText(shape.outlines[k]);
            // Flushing here brings out write errors that the destructor would swallow. pError must
            // not be null.
            if (!out.flush())
            {
                *pError = "cannot write " + path.string();
                return false;
            }
        }
        const std::filesystem::path picture = folder / (shape.name + ".JPG");
        const std::vector<std::uint8_t> pixels = ShapePicture(shape, kPictureSize);
        if (!stbi_write_jpg(picture.string().c_str(), kPictureSize, kPictureSize, 1, pixels.data(),
                            kJpegQuality))
        {
            *pError = "cannot write " + picture.string();
            return false;
        }
    }
    return true;
}

} // namespace shapegen
