#include "powder/GUI/CountryFlagAtlasBuild.h"

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/win32/AtomicFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

std::vector<std::uint8_t> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoded flag picture: its pixels as 0xAARRGGBB, top row first, whatever its file holds (a
// picture without alpha comes out opaque).
struct TPicture
{
    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint32_t> argb;
};

// The codec gives 32-bit pictures whose bytes already are 0xAARRGGBB words: those are copied as they
// lie (the texel by texel conversion cost as much as the decoding); anything else is converted.
bool TakeArgb(const d3dxtex::TextureImage& image, std::vector<std::uint32_t>& argb)
{
    static_assert(std::endian::native == std::endian::little, "the texel bytes are read as words");
    const d3dxtex::TextureLevel& level = image.levels[0];
    const bool x8 = image.format == D3DFMT_X8R8G8B8;
    if ((image.format != D3DFMT_A8R8G8B8 && !x8) || level.rowPitch != level.width * 4 ||
        level.bytes.size() < static_cast<std::size_t>(level.rowPitch) * level.height)
        return d3dxtex::LevelToArgb(image.format, level, argb).Ok();
    argb.resize(static_cast<std::size_t>(level.width) * level.height);
    std::memcpy(argb.data(), level.bytes.data(), argb.size() * 4);
    if (x8)
        for (std::uint32_t& texel : argb)
            texel |= 0xFF000000u;
    return true;
}

bool DecodePicture(const fs::path& path, TPicture& picture)
{
    const std::vector<std::uint8_t> file = ReadWhole(path);
    d3dxtex::TextureImage image;
    if (file.empty() || !d3dxtex::ReadStbImage(file, D3DXIFF_PNG, image).Ok() || image.levels.empty() ||
        !TakeArgb(image, picture.argb))
        return false;
    picture.nWidth = image.width;
    picture.nHeight = image.height;
    return picture.argb.size() >= static_cast<std::size_t>(picture.nWidth) * picture.nHeight;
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
                    picture.argb.data() + static_cast<std::size_t>(y) * picture.nWidth,
                    static_cast<std::size_t>(nWidth) * 4);
    }
}

bool SaveAtlas(IDirect3DTexture9* pAtlas, const fs::path& target)
{
    const fs::path partial = target.string() + ".part";
    std::error_code error;
    if (FAILED(D3DXSaveTextureToFileA(partial.string().c_str(), D3DXIFF_DDS, pAtlas, nullptr)))
    {
        fs::remove(partial, error);
        return false;
    }
    fs::rename(partial, target, error);
    if (error)
        fs::remove(partial, error);
    return !error;
}

bool SaveIndex(const std::vector<_scountry_ID>& codes, const fs::path& target)
{
    const std::vector<std::uint8_t> bytes = WriteCountryFlagIndex(codes);
    CAtomicFile file;
    return file.Open(target.string()) && file.Write(bytes.data(), bytes.size()) && file.Commit();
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
    const bool bSaved = SaveAtlas(pAtlas, fs::path(sOutFolder) / kFlagAtlasTextureName) &&
                        SaveIndex(codes, fs::path(sOutFolder) / kFlagAtlasIndexName);
    pAtlas->Release();
    if (pCodes)
        *pCodes = std::move(codes);
    return bSaved;
}
