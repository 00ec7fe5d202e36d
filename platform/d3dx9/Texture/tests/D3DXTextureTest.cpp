/*
 * Tests loading textures from image files in memory and on disk, and saving them, on the null
 * Direct3D 9 backend. The tests build small images, turn them into file bytes with Encode, load
 * them mostly through the fixture's Create and read texels back with Texels. Texels, level counts
 * and error codes then show how the requested size, format and levels combine with the file's. The
 * fixture makes a new device for each test.
 */
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The same value as kInvalidData in TexturePlan.h, since 2905 is 0xB59, but spelled out here, so a
// change there does not carry over.
constexpr HRESULT kInvalidData = static_cast<HRESULT>(0x88760B59u);

// One slice makes a 2D texture and more make a volume. The texels run by x, then y, then slice,
// and must number width * height * depth, since the copy takes its size from them and not from the
// level.
d3dxtex::TextureImage ArgbImage(UINT width, UINT height, UINT depth, const std::vector<std::uint32_t>& texels)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.resourceType = depth > 1 ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
    shape.width = width;
    shape.height = height;
    shape.depth = depth;
    shape.mipLevels = 1;
    d3dxtex::TextureImage image;
    EXPECT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    std::memcpy(image.levels[0].bytes.data(), texels.data(), texels.size() * 4);
    return image;
}

std::vector<std::uint8_t> Encode(const d3dxtex::TextureImage& image, D3DXIMAGE_FILEFORMAT format)
{
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(d3dxtex::EncodeImageFile(image, format, file).Ok());
    return file;
}

// Red and green above blue and half-transparent white: four distinct corners, so swapped rows,
// columns or colour channels show up.
const std::vector<std::uint32_t> kQuad = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};

class D3DXTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetD3D9Backend(D3D9Backend::Null);
        m_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, m_pDirect3D);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 16;
        p.BackBufferHeight = 16;
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        ASSERT_EQ(D3D_OK, m_pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_pDevice));
    }
    void TearDown() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, so either pointer
        // may be null here. The device goes first, as it was made from the interface.
        if (m_pDevice)
            m_pDevice->Release();
        if (m_pDirect3D)
            m_pDirect3D->Release();
    }

    HRESULT Create(const std::vector<std::uint8_t>& file, UINT width, UINT height, UINT levels,
                   D3DFORMAT format, IDirect3DTexture9** ppTexture, D3DXIMAGE_INFO* pInfo = nullptr,
                   D3DCOLOR key = 0)
    {
        // Usage, pool and filters stay fixed; tests vary size, levels, format and key. A key of 0
        // turns colour keying off.
        return D3DXCreateTextureFromFileInMemoryEx(
            m_pDevice, file.data(), static_cast<UINT>(file.size()), width, height, levels, 0, format,
            D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, key, pInfo, nullptr, ppTexture);
    }

    // Reads a level of a 32-bit format into a packed vector, row by row, since the pitch may
    // exceed Width * 4. A failed lock gives an empty vector, which then fails the caller's
    // comparison.
    static std::vector<std::uint32_t> Texels(IDirect3DTexture9* texture, UINT level)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        std::vector<std::uint32_t> texels;
        if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
            return texels;
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                     y * static_cast<UINT>(locked.Pitch));
            texels.insert(texels.end(), row, row + desc.Width);
        }
        texture->UnlockRect(level);
        return texels;
    }

    IDirect3D9* m_pDirect3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
};

TEST_F(D3DXTextureTest, AFileKeepsItsSizeAndGetsAFullMipChain)
{
    const auto file = Encode(ArgbImage(2, 2, 1, kQuad), D3DXIFF_DDS);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // Passing 0 levels asks for the full chain, which for 2x2 is two levels: 2x2 and 1x1.
    ASSERT_EQ(D3D_OK,
              Create(file, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, D3DFMT_UNKNOWN, &texture, &info));
    EXPECT_EQ(2u, info.Width);
    EXPECT_EQ(D3DXIFF_DDS, info.ImageFileFormat);
    EXPECT_EQ(2u, texture->GetLevelCount());
    EXPECT_EQ(kQuad, Texels(texture, 0));
    const std::vector<std::uint32_t> average = Texels(texture, 1);
    ASSERT_EQ(1u, average.size());
    // Three opaque texels and one of alpha 0x80 average to (765 + 128) / 4 = 223 in whole numbers;
    // the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>((average[0] >> 24) & 0xFF), (255 * 3 + 0x80) / 4, 1);
    texture->Release();
}

TEST_F(D3DXTextureTest, SizeLevelsAndFormatFollowTheRequest)
{
    const auto file = Encode(ArgbImage(2, 2, 1, kQuad), D3DXIFF_PNG);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, Create(file, 4, 4, 1, D3DFMT_X8R8G8B8, &texture));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    EXPECT_EQ(1u, texture->GetLevelCount());
    // Texel 0 is the top left corner of the 4x4 level and texel 15 the bottom right. The masks
    // drop the top byte, which carries no meaning in X8R8G8B8.
    const std::vector<std::uint32_t> texels = Texels(texture, 0);
    EXPECT_EQ(0xFF0000u, texels[0] & 0xFFFFFFu); // corners keep the source's corner colours
    EXPECT_EQ(0xFFFFFFu, texels[15] & 0xFFFFFFu);
    texture->Release();

    // D3DX_FROM_FILE as level count takes the single level stored in the PNG, where 0 would build
    // two.
    ASSERT_EQ(D3D_OK,
              Create(file, D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, D3DFMT_FROM_FILE, &texture));
    EXPECT_EQ(1u, texture->GetLevelCount());
    texture->Release();
}

TEST_F(D3DXTextureTest, FewerLevelsThanTheFileKeepTheFilesFirstLevelsAsStored)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = 4;
    shape.height = 4;
    shape.mipLevels = 3;
    d3dxtex::TextureImage image;
    ASSERT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    // Each level a colour of its own, unlike what averaging the level above would give.
    const std::uint32_t colours[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    for (UINT level = 0; level < 3; ++level)
    {
        std::vector<std::uint32_t> texels(image.levels[level].bytes.size() / 4, colours[level]);
        std::memcpy(image.levels[level].bytes.data(), texels.data(), image.levels[level].bytes.size());
    }
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, Create(Encode(image, D3DXIFF_DDS), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 2,
                             D3DFMT_UNKNOWN, &texture));
    ASSERT_EQ(2u, texture->GetLevelCount());
    EXPECT_EQ(std::vector<std::uint32_t>(16, colours[0]), Texels(texture, 0));
    // Built by averaging, level 1 would repeat 0xFF102030; finding 0xFF405060 shows that the
    // stored level was used.
    EXPECT_EQ(std::vector<std::uint32_t>(4, colours[1]), Texels(texture, 1));
    texture->Release();
}

TEST_F(D3DXTextureTest, DamagedFilesAreRefusedAndTheOutputIsUntouched)
{
    const auto good = Encode(ArgbImage(2, 2, 1, kQuad), D3DXIFF_DDS);
    // Half a file, a stub too short for a DDS header, and 64 bytes without a known signature.
    const std::vector<std::vector<std::uint8_t>> bad = {
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        std::vector<std::uint8_t>(good.begin(), good.begin() + 10),
        std::vector<std::uint8_t>(64, 0xAB),
    };
    for (const auto& file : bad)
    {
        // The pointer is a marker that is never dereferenced; finding it unchanged shows that a
        // refused file writes nothing to the output.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(0x1);
        EXPECT_EQ(kInvalidData,
                  Create(file, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0, D3DFMT_UNKNOWN, &texture));
        EXPECT_EQ(reinterpret_cast<IDirect3DTexture9*>(0x1), texture);
    }
    IDirect3DTexture9* texture = nullptr;
    // An empty buffer counts as a bad call, not as bad data. On the next line a good file is
    // refused for its non-zero colour key.
    EXPECT_EQ(D3DERR_INVALIDCALL, Create({}, 0, 0, 0, D3DFMT_UNKNOWN, &texture));
    EXPECT_EQ(D3DERR_NOTAVAILABLE, Create(good, 0, 0, 0, D3DFMT_UNKNOWN, &texture, nullptr, 0xFF000000u));
    D3DXIMAGE_INFO info{};
    EXPECT_EQ(kInvalidData, D3DXGetImageInfoFromFileInMemory(bad[2].data(), 64, &info));
    EXPECT_EQ(D3D_OK, D3DXGetImageInfoFromFileInMemory(good.data(), static_cast<UINT>(good.size()), &info));
}

TEST_F(D3DXTextureTest, VolumesLoadAsVolumeTexturesOnly)
{
    std::vector<std::uint32_t> texels(2 * 2 * 3);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 10);
    const auto file = Encode(ArgbImage(2, 2, 3, texels), D3DXIFF_DDS);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateVolumeTextureFromFileInMemoryEx(
                          m_pDevice, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT_NONPOW2,
                          D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                          D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &volume));
    D3DVOLUME_DESC desc{};
    volume->GetLevelDesc(0, &desc);
    EXPECT_EQ(3u, desc.Depth);
    volume->Release();

    IDirect3DTexture9* texture = nullptr;
    // The same bytes load as a volume above, yet the 2D call reports them as invalid data.
    EXPECT_EQ(kInvalidData, Create(file, 0, 0, 1, D3DFMT_UNKNOWN, &texture));
}

TEST_F(D3DXTextureTest, SavedTexturesLoadBackTheSame)
{
    testkit::TempDir dir;
    const auto file = Encode(ArgbImage(2, 2, 1, kQuad), D3DXIFF_DDS);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, Create(file, 0, 0, 0, D3DFMT_UNKNOWN, &texture));
    const std::string path = (dir.Path() / "saved.dds").string();
    ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_DDS, texture, nullptr));

    IDirect3DTexture9* reloaded = nullptr;
    ASSERT_EQ(D3D_OK,
              D3DXCreateTextureFromFileExA(m_pDevice, path.c_str(), D3DX_FROM_FILE, D3DX_FROM_FILE,
                                           D3DX_FROM_FILE, 0, D3DFMT_FROM_FILE, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, nullptr, nullptr, &reloaded));
    // D3DX_FROM_FILE takes the count the file holds, so 2 here shows that the save wrote the whole
    // chain. A default count would have built the second level anyway and hidden a loss.
    EXPECT_EQ(2u, reloaded->GetLevelCount());
    EXPECT_EQ(kQuad, Texels(reloaded, 0));
    EXPECT_EQ(Texels(texture, 1), Texels(reloaded, 1));
    reloaded->Release();
    texture->Release();

    EXPECT_EQ(D3DERR_NOTFOUND, D3DXCreateTextureFromFileExA(
                                   m_pDevice, (dir.Path() / "missing.dds").string().c_str(), 0, 0, 0, 0,
                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &reloaded));
}

} // namespace
