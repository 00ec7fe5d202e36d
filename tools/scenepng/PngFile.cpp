#include "tools/scenepng/PngFile.h"

#include "tools/scenepng/SceneRaster.h"

#include <stb/stb_image_write.h>

bool WritePngFile(const char* pszPath, const CSceneRaster& raster)
{
    constexpr int kChannels = 4;
    return stbi_write_png(pszPath, raster.GetWidth(), raster.GetHeight(), kChannels, raster.GetBytes(),
                          raster.GetWidth() * kChannels) != 0;
}
