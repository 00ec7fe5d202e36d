#include "tools/texgen/TextureFiles.h"

#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "tools/texgen/TexturePatterns.h"

#include <fstream>

namespace texgen
{

bool MakeTextureFile(const TTextureRow& row, std::vector<std::uint8_t>* pFile, std::string* pError)
{
    d3dxtex::TextureShape shape;
    shape.format = row.Format;
    shape.width = row.nWidth;
    shape.height = row.nHeight;
    d3dxtex::TextureImage image;
    d3dxtex::CodecStatus status = d3dxtex::CreateTextureImage(shape, image);
    if (status.Ok())
        status = d3dxtex::LevelFromArgb(
            row.Format, PaintPattern(row.sPattern, row.Arguments, row.nWidth, row.nHeight), image.levels[0]);
    if (status.Ok())
        status = d3dxtex::WriteDds(image, *pFile);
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
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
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
