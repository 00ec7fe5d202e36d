#include "powder/GUI/CountryFlagAtlasBuild.h"

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

bool IsFlagPictureName(const std::string& sName)
{
    if (sName.size() != 6)
        return false;
    const std::size_t dot = sName.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = sName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c)
                   { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == "png";
}

// One read of the file's size rather than a character at a time.
std::vector<std::uint8_t> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (bytes.empty() || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        bytes.clear();
    return bytes;
}

// A decoded flag picture: rows of 0xAARRGGBB pixels, top row first, whatever its file holds (a
// picture without alpha comes out opaque).
struct TPicture
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    const std::uint8_t* pRows = nullptr;
    std::size_t nPitch = 0;
    d3dxtex::TextureImage image;
    std::vector<std::uint32_t> converted;
};

// The codec gives 32-bit pictures whose bytes already are 0xAARRGGBB words (opaque when the file has
// no alpha): their rows are read where they lie rather than copied once more; anything else is
// converted.
bool TakeArgb(TPicture& picture)
{
    static_assert(std::endian::native == std::endian::little, "the texel bytes are read as words");
    const d3dxtex::TextureLevel& level = picture.image.levels[0];
    picture.nWidth = level.width;
    picture.nHeight = level.height;
    const D3DFORMAT format = picture.image.format;
    if ((format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) && level.rowPitch >= level.width * 4 &&
        level.bytes.size() >= static_cast<std::size_t>(level.rowPitch) * level.height)
    {
        picture.pRows = level.bytes.data();
        picture.nPitch = level.rowPitch;
        return true;
    }
    if (!d3dxtex::LevelToArgb(format, level, picture.converted).Ok() ||
        picture.converted.size() < static_cast<std::size_t>(level.width) * level.height)
        return false;
    picture.pRows = reinterpret_cast<const std::uint8_t*>(picture.converted.data());
    picture.nPitch = static_cast<std::size_t>(level.width) * 4;
    return true;
}

bool DecodePicture(const fs::path& path, TPicture& picture)
{
    const std::vector<std::uint8_t> file = ReadWhole(path);
    return !file.empty() && d3dxtex::ReadStbImage(file, D3DXIFF_PNG, picture.image).Ok() &&
           !picture.image.levels.empty() && TakeArgb(picture);
}

// Copies at most the flag's 32 x 22 pixels of the picture into its cell.
void CopyIntoCell(const TPicture& picture, const D3DLOCKED_RECT& atlas, int nCell)
{
    const int nWidth = std::min(static_cast<int>(picture.nWidth), kFlagWidth);
    const int nHeight = std::min(static_cast<int>(picture.nHeight), kFlagHeight);
    auto* pTo = static_cast<std::uint8_t*>(atlas.pBits);
    for (int y = 0; y < nHeight; ++y)
    {
        std::memcpy(pTo + static_cast<std::ptrdiff_t>(FlagCellTop(nCell) + y) * atlas.Pitch +
                        FlagCellLeft(nCell) * 4,
                    picture.pRows + static_cast<std::size_t>(y) * picture.nPitch,
                    static_cast<std::size_t>(nWidth) * 4);
    }
}

// Both files are written beside their targets and renamed over them once whole, so a reader never
// sees half a file. They are not synced: the atlas is a cache that a missing file rebuilds, and the
// syncs cost a fifth of the build.
fs::path PartialOf(const fs::path& target)
{
    return target.string() + ".part";
}

bool PutInPlace(const fs::path& partial, const fs::path& target, bool bWritten)
{
    std::error_code error;
    if (bWritten)
        fs::rename(partial, target, error);
    const bool bPut = bWritten && !error;
    if (!bPut)
        fs::remove(partial, error);
    return bPut;
}

bool SaveAtlas(IDirect3DTexture9* pAtlas, const fs::path& target)
{
    const fs::path partial = PartialOf(target);
    return PutInPlace(
        partial, target,
        SUCCEEDED(D3DXSaveTextureToFileA(partial.string().c_str(), D3DXIFF_DDS, pAtlas, nullptr)));
}

bool SaveIndex(const std::vector<_scountry_ID>& codes, const fs::path& target)
{
    const std::vector<std::uint8_t> bytes = WriteCountryFlagIndex(codes);
    const fs::path partial = PartialOf(target);
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const bool bWritten =
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) &&
        out.flush();
    out.close();
    return PutInPlace(partial, target, bWritten && !out.fail());
}

} // namespace

std::vector<std::string> ListFlagPictures(const std::string& sFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(sFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string sName = it->path().filename().string();
        if (it->is_regular_file(error) && IsFlagPictureName(sName))
            names.push_back(sName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool BuildCountryFlagAtlas(IDirect3DDevice9* pDevice, const std::string& sSourceFolder,
                           const std::string& sOutFolder, std::vector<_scountry_ID>* pCodes)
{
    const std::vector<std::string> names = ListFlagPictures(sSourceFolder);
    if (!pDevice || names.empty())
        return false;
    IDirect3DTexture9* pAtlas = nullptr;
    if (FAILED(pDevice->CreateTexture(kFlagAtlasWidth, kFlagAtlasHeight, 1, 0, D3DFMT_A8R8G8B8,
                                      D3DPOOL_SYSTEMMEM, &pAtlas, nullptr)))
        return false;
    D3DLOCKED_RECT atlas{};
    if (FAILED(pAtlas->LockRect(0, &atlas, nullptr, 0)))
    {
        pAtlas->Release();
        return false;
    }
    for (unsigned y = 0; y < kFlagAtlasHeight; ++y)
        std::memset(static_cast<std::uint8_t*>(atlas.pBits) + static_cast<std::ptrdiff_t>(y) * atlas.Pitch, 0,
                    kFlagAtlasWidth * 4);
    std::vector<_scountry_ID> codes;
    for (const std::string& sName : names)
    {
        // The atlas is full: the others are left out.
        if (codes.size() == static_cast<std::size_t>(kFlagAtlasCells))
            break;
        TPicture picture;
        if (!DecodePicture(fs::path(sSourceFolder) / sName, picture))
            continue;
        CopyIntoCell(picture, atlas, static_cast<int>(codes.size()));
        codes.push_back(MakeCountryID(sName[0], sName[1]));
    }
    pAtlas->UnlockRect(0);
    std::error_code error;
    fs::create_directories(sOutFolder, error);
    // The atlas last: the game builds when it finds none, so a build cut short is made again.
    const bool bSaved = SaveIndex(codes, fs::path(sOutFolder) / kFlagAtlasIndexName) &&
                        SaveAtlas(pAtlas, fs::path(sOutFolder) / kFlagAtlasTextureName);
    pAtlas->Release();
    if (pCodes)
        *pCodes = std::move(codes);
    return bSaved;
}
