#pragma once

// Builds the country flag atlas from a folder of flag pictures: every "cc.png" (six characters, the
// extension in any case), in the order of their names, becomes one cell of a 1024 x 256 A8R8G8B8
// texture (28 cells a row of 36 x 24 pixels, the flag at +2, +1), saved as "BigFlagTex.DDS" beside
// "BigFlagTex.IDX", the codes of the cells. A picture is copied at most 32 x 22 pixels from its top
// left (a larger one is cut), in any pixel format (decoded by the texture codec's PNG reader and
// converted to A8R8G8B8); a picture that does not decode takes no cell; flags past the 280th are left
// out. Both files replace older ones only once they are whole, the index first and the atlas last.
// Used by the game when it finds no atlas and by the content build (re-flagatlas).

#include "powder/GUI/CountryFlagIndex.h"

#include <string>
#include <vector>

struct IDirect3DDevice9;

inline constexpr unsigned kFlagAtlasWidth = 1024;
inline constexpr unsigned kFlagAtlasHeight = 256;
inline constexpr int kFlagCellWidth = 36;
inline constexpr int kFlagCellHeight = 24;
inline constexpr int kFlagWidth = 32;
inline constexpr int kFlagHeight = 22;
inline constexpr const char* kFlagAtlasTextureName = "BigFlagTex.DDS";
inline constexpr const char* kFlagAtlasIndexName = "BigFlagTex.IDX";

// The pixel (left, top) of a cell's flag in the atlas.
inline int FlagCellLeft(int nCell)
{
    return kFlagCellWidth * (nCell % kFlagAtlasColumns) + 2;
}
inline int FlagCellTop(int nCell)
{
    return kFlagCellHeight * (nCell / kFlagAtlasColumns) + 1;
}

// The flag pictures of the folder that the build takes, sorted by name.
std::vector<std::string> ListFlagPictures(const std::string& sFolder);

// Reads the pictures of `sSourceFolder` and writes both files into `sOutFolder` (made when missing);
// the codes of the cells into *pCodes. False when there is no picture or a file cannot be written or
// put in place.
bool BuildCountryFlagAtlas(IDirect3DDevice9* pDevice, const std::string& sSourceFolder,
                           const std::string& sOutFolder, std::vector<_scountry_ID>* pCodes);
