// re-mapart [--fill C] [--edge C] [--rim C] [--grid C SPACING] CONTENT_DATA OUTPUT_DATA MAP.XML
// Paints the front picture of a map of CONTENT_DATA/Maps from its solid outlines (MapArtPainter.h)
// and writes it, as the map's GameScene element names it, into OUTPUT_DATA/Maps/<map>/ (DXT5,
// 1920 x 1080). Colours are AARRGGBB in hexadecimal.

#include "coreengine/FileIO/ReplacingFile.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "tools/mapart/MapArtMap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr char kUsage[] = "usage: re-mapart [--fill AARRGGBB] [--edge AARRGGBB] [--rim AARRGGBB]\n"
                          "                 [--grid AARRGGBB SPACING] CONTENT_DATA OUTPUT_DATA MAP.XML\n";

// Eight characters are demanded so that a colour given without its alpha, such as "60704F", is
// refused instead of being read with alpha 0. On failure colour keeps its old value, which leaves
// the default in place.
bool ReadColour(const char* text, std::uint32_t& colour)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (end == text || *end != '\0' || std::string(text).size() != 8)
        return false;
    colour = static_cast<std::uint32_t>(value);
    return true;
}

// The colours start from the defaults of TColours, so an option that is not given needs no
// handling.
struct TArguments
{
    mapart::TColours colours;
    std::string contentData;
    std::string outputData;
    std::string mapName;
};

// Options and the three paths may come in any order. An option with a missing or unreadable value
// fails its own branch and falls through to the "--" test: "--fill 60704F" is refused this way,
// not taken as a path.
bool ReadArguments(int argc, char** argv, TArguments& arguments)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--fill" && hasValue && ReadColour(argv[i + 1], arguments.colours.dwFill))
            ++i;
        else if (option == "--edge" && hasValue && ReadColour(argv[i + 1], arguments.colours.dwLitEdge))
            ++i;
        else if (option == "--rim" && hasValue && ReadColour(argv[i + 1], arguments.colours.dwRim))
            ++i;
        else if (option == "--grid" && i + 2 < argc && ReadColour(argv[i + 1], arguments.colours.dwGrid) &&
                 std::atoi(argv[i + 2]) > 0)
        {
            // Reached only with a spacing above 0, since atoi gives 0 for text that does not start
            // with a number. Both values are then stepped over so that they are not collected as
            // paths.
            arguments.colours.nGridSpacing = static_cast<unsigned>(std::atoi(argv[i + 2]));
            i += 2;
        }
        else if (option.rfind("--", 0) == 0)
            return false;
        else
            positional.push_back(option);
    }
    if (positional.size() != 3)
        return false;
    arguments.contentData = positional[0];
    arguments.outputData = positional[1];
    arguments.mapName = positional[2];
    return true;
}

// Encodes the texels in memory first and touches the disk only once the whole file is built. It
// expects 1920 x 1080 = 2,073,600 texels, top row first, as PaintPicture returns them.
bool WriteDxt5(const std::vector<std::uint32_t>& texels, const std::filesystem::path& path,
               std::string& error)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_DXT5;
    shape.width = mapart::kPictureWidth;
    shape.height = mapart::kPictureHeight;
    d3dxtex::TextureImage image;
    std::vector<std::uint8_t> file;
    // Each later step runs only while the status is good, so the message reported is that of the
    // first step that failed.
    d3dxtex::CodecStatus status = d3dxtex::CreateTextureImage(shape, image);
    if (status.Ok())
        status = d3dxtex::LevelFromArgb(D3DFMT_DXT5, texels, image.levels[0]);
    if (status.Ok())
        status = d3dxtex::WriteDds(image, file);
    if (!status.Ok())
    {
        error = status.message;
        return false;
    }
    // Taking an error code keeps create_directories from throwing. The code itself is not looked
    // at, because a folder that could not be made shows up as a failed write just below.
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    if (!ReplaceFileContents(path.c_str(), file.data(), file.size()))
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

// Exit codes: 2 for arguments that do not parse, 1 when the map cannot be read or the picture
// cannot be written, 0 when the picture is in place.
int main(int argc, char** argv)
{
    TArguments arguments;
    if (!ReadArguments(argc, argv, arguments))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string mapPath = arguments.contentData + "/Maps/" + arguments.mapName;
    mapart::TMapSolids solids;
    std::string error;
    if (!mapart::ReadMapSolids(mapPath, solids, error))
    {
        std::fprintf(stderr, "re-mapart: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> solid = mapart::SolidPixels(solids.outlines);
    // "Sample.XML" gives the folder "Sample". Only the last dot counts, and a name without one is
    // kept whole, since rfind then gives npos.
    const std::string mapFolder = arguments.mapName.substr(0, arguments.mapName.rfind('.'));
    const std::filesystem::path out =
        std::filesystem::path(arguments.outputData) / "Maps" / mapFolder / solids.frontName;
    if (!WriteDxt5(mapart::PaintPicture(solid, arguments.colours), out, error))
    {
        std::fprintf(stderr, "re-mapart: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    // The pixels hold just 0 and 1, so counting the ones counts the solid pixels. The size divided
    // by below is that of the fixed picture and cannot be zero.
    const auto solidCount = std::count(solid.begin(), solid.end(), std::uint8_t{1});
    std::printf("re-mapart: %s: %zu outlines, %.1f%% solid, %s\n", arguments.mapName.c_str(),
                solids.outlines.size(), 100.0 * double(solidCount) / double(solid.size()), out.c_str());
    return 0;
}
