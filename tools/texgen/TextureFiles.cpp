/*
 * Paints the pattern of each recipe row, stores the texels in the row's format and encodes them as
 * JPEG, PNG or DDS according to the name's extension. The codec steps share one status, so the
 * first failure skips those after it and supplies the reason. Files are written in recipe order up
 * to the first row that fails; those before it stay on disk.
 */
#include "tools/texgen/TextureFiles.h"

#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "tools/texgen/TexturePatterns.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace texgen
{

namespace
{

// Compares the last four characters, so the extension passed must be four long, dot included, and
// in lower case. A bare ".jpg" does not count, as something must come before it.
bool HasExtension(const std::string& name, const char* pszExtension)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.size() > 4 && lower.compare(lower.size() - 4, 4, pszExtension) == 0;
}

} // namespace

bool IsJpegName(const std::string& name)
{
    return HasExtension(name, ".jpg");
}

bool IsPngName(const std::string& name)
{
    return HasExtension(name, ".png");
}

// The row's arguments must have passed CheckPatternArguments, because PaintPattern indexes and
// converts them unchecked.
bool MakeTextureFile(const TTextureRow& row, std::vector<std::uint8_t>* pFile, std::string* pError)
{
    // A JPEG picture has no alpha.
    const bool bJpeg = IsJpegName(row.sName);
    if (bJpeg && row.Format != D3DFMT_X8R8G8B8)
    {
        *pError = row.sName + ": a JPEG picture has no alpha; its format must be X8R8G8B8";
        return false;
    }
    d3dxtex::TextureShape shape;
    shape.format = row.Format;
    shape.width = row.nWidth;
    shape.height = row.nHeight;
    d3dxtex::TextureImage image;
    d3dxtex::CodecStatus status = d3dxtex::CreateTextureImage(shape, image);
    // image.levels[0] exists only once the image was created, hence the test first.
    if (status.Ok())
        status = d3dxtex::LevelFromArgb(
            row.Format, PaintPattern(row.sPattern, row.Arguments, row.nWidth, row.nHeight), image.levels[0]);
    if (status.Ok())
    {
        if (bJpeg)
            status = d3dxtex::WriteJpg(image, d3dxtex::kDefaultJpegQuality, *pFile);
        else if (IsPngName(row.sName))
            // X8R8G8B8 is written with three channels, A8R8G8B8 with four.
            status = d3dxtex::WritePng(image, *pFile);
        else
            status = d3dxtex::WriteDds(image, *pFile);
    }
    // Covers creation, conversion and encoding alike, with the row's name in front to lead back to
    // the recipe.
    if (!status.Ok())
        *pError = row.sName + ": " + status.message;
    return status.Ok();
}

bool WriteTextureFiles(const std::vector<TTextureRow>& rows, const std::filesystem::path& dataFolder,
                       std::string* pError)
{
    for (const TTextureRow& row : rows)
    {
        std::vector<std::uint8_t> file;
        if (!MakeTextureFile(row, &file, pError))
            return false;
        const std::filesystem::path path = dataFolder / row.sName;
        // Not examined: if the folder could not be made, opening the file fails and is reported
        // below.
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // Closing flushes the buffer, so a write error that shows up only then is still seen by
        // the test below.
        out.close();
        if (!out)
        {
            *pError = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

} // namespace texgen
