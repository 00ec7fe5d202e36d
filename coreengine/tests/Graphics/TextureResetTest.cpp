// A device reset (a display switch) and the textures read from files: every kind keeps its size, its
// levels and every byte of its pixels, and pictures that need not be read again are not.

#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "platform/d3dx9/Texture/D3DXTexture.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using graphics_test::GraphicsDeviceTest;

// A 32-bit picture of that shape (a volume when depth > 1) whose texels all differ, with its full mip
// chain, as DDS bytes. The border texels are zero, so a cropped load has something to cut away.
std::string PatternFile(UINT width, UINT height, UINT depth)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.resourceType = depth > 1 ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE;
    shape.width = width;
    shape.height = height;
    shape.depth = depth;
    shape.mipLevels = 0;
    d3dxtex::TextureImage image;
    EXPECT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    std::uint32_t next = 0x80102030u;
    for (d3dxtex::TextureLevel& level : image.levels)
    {
        for (UINT z = 0; z < level.depth; ++z)
            for (UINT y = 0; y < level.height; ++y)
                for (UINT x = 0; x < level.width; ++x)
                {
                    const bool border = x == 0 || y == 0 || x + 1 == level.width || y + 1 == level.height;
                    const std::uint32_t texel = border && level.width > 2 && level.height > 2 ? 0u : next;
                    next += 0x01030507u;
                    std::memcpy(level.bytes.data() + z * level.slicePitch + y * level.rowPitch + x * 4,
                                &texel, 4);
                }
    }
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(d3dxtex::EncodeImageFile(image, D3DXIFF_DDS, file).Ok());
    return std::string(file.begin(), file.end());
}

// Everything a texture shows: its type, level count and each level's size and bytes, rows packed.
struct TTextureContents
{
    D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
    std::vector<std::vector<std::uint8_t>> levels;
    std::vector<UINT> sizes; // width, height and depth of each level in turn
    bool operator==(const TTextureContents&) const = default;
};

TTextureContents ReadContents(CWGraphicsTexture* texture)
{
    TTextureContents contents;
    auto* base = static_cast<IDirect3DBaseTexture9*>(static_cast<IUnknown*>(texture->GetD3DPtr()));
    contents.type = base->GetType();
    for (DWORD level = 0; level < base->GetLevelCount(); ++level)
    {
        std::vector<std::uint8_t> bytes;
        if (contents.type == D3DRTYPE_VOLUMETEXTURE)
        {
            auto* volume = static_cast<IDirect3DVolumeTexture9*>(base);
            D3DVOLUME_DESC desc{};
            D3DLOCKED_BOX box{};
            EXPECT_EQ(D3D_OK, volume->GetLevelDesc(level, &desc));
            EXPECT_EQ(D3D_OK, volume->LockBox(level, &box, nullptr, D3DLOCK_READONLY));
            for (UINT z = 0; z < desc.Depth; ++z)
                for (UINT y = 0; y < desc.Height; ++y)
                {
                    const auto* row =
                        static_cast<const std::uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch;
                    bytes.insert(bytes.end(), row, row + desc.Width * 4);
                }
            volume->UnlockBox(level);
            contents.sizes.insert(contents.sizes.end(), {desc.Width, desc.Height, desc.Depth});
        }
        else
        {
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT locked{};
            EXPECT_EQ(S_OK, texture->GetLevelDesc(level, &desc));
            EXPECT_EQ(1, texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY));
            for (UINT y = 0; y < desc.Height; ++y)
            {
                const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
                bytes.insert(bytes.end(), row, row + desc.Width * 4);
            }
            texture->UnlockRect(level);
            contents.sizes.insert(contents.sizes.end(), {desc.Width, desc.Height, 1u});
        }
        contents.levels.push_back(std::move(bytes));
    }
    return contents;
}

class TextureResetTest : public GraphicsDeviceTest, public ::testing::WithParamInterface<D3D9Backend>
{
protected:
    void SetUp() override
    {
        m_Backend = GetParam();
        GraphicsDeviceTest::SetUp();
    }
};

// How a case's handle comes to be.
enum class EMade
{
    LoadTexture,   // the device's LoadTexture by name
    HandleLoad,    // a handle of the case's kind, filled by its own Load
    DefaultPool2D, // a handle of kind 0 around a default-pool texture made from the file elsewhere
};

struct TResetCase
{
    const char* name;
    EMade made;
    int loadKind;
    UINT depth;
    bool readsItsFileAgain; // the reset takes the texture, so the file is needed again
};

TEST_P(TextureResetTest, AResetKeepsEveryTexturesPixelsAndReadsOnlyWhatItHadToDrop)
{
    const TResetCase cases[] = {
        {"Loaded.dds", EMade::LoadTexture, CTextureHandle::kLoad2D, 1, false},
        {"Volume.dds", EMade::HandleLoad, CTextureHandle::kLoadVolume, 4, false},
        {"Cropped.dds", EMade::HandleLoad, CTextureHandle::kLoadCropped, 1, true},
        {"Default.dds", EMade::DefaultPool2D, CTextureHandle::kLoad2D, 1, true},
    };
    std::vector<CTextureHandle*> handles;
    std::vector<TTextureContents> before;
    for (const TResetCase& c : cases)
    {
        const std::string bytes = PatternFile(16, 8, c.depth);
        const std::string path = std::string("Data/Textures/") + c.name;
        const std::filesystem::path file = WriteContent(path, bytes);
        CTextureHandle* handle = nullptr;
        if (c.made == EMade::LoadTexture)
        {
            ASSERT_EQ(1, m_Device->LoadTexture(c.name, &handle, 0, D3DFMT_UNKNOWN)) << c.name;
        }
        else if (c.made == EMade::HandleLoad)
        {
            handle = new CTextureHandle(path.c_str(), nullptr, c.loadKind);
            handle->Load();
        }
        else
        {
            CWGraphicsTexture* texture = nullptr;
            m_Device->GetDeviceWrapper()->CreateTextureFromFileInMemoryEx(
                bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0,
                0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, &texture);
            handle = new CTextureHandle(path.c_str(), texture, c.loadKind);
        }
        handles.push_back(handle);
        ASSERT_NE(nullptr, handle->GetTexture()) << c.name;
        before.push_back(ReadContents(handle->GetTexture()));
        // A picture the reset keeps must not need its file any more.
        if (!c.readsItsFileAgain)
            std::filesystem::remove(file);
    }
    EXPECT_EQ(D3DRTYPE_VOLUMETEXTURE, before[1].type);
    EXPECT_LT(before[2].sizes[0], 16u) << "the cropped picture lost its empty border";

    for (int reset = 0; reset < 2; ++reset)
    {
        m_Device->OnLostDevice();
        ASSERT_EQ(1, m_Device->OnResetDevice());
        for (std::size_t i = 0; i < handles.size(); ++i)
        {
            ASSERT_NE(nullptr, handles[i]->GetTexture()) << cases[i].name;
            EXPECT_TRUE(before[i] == ReadContents(handles[i]->GetTexture()))
                << cases[i].name << " after reset " << reset + 1;
        }
    }
    for (CTextureHandle* handle : handles)
        handle->Release();
}

std::string BackendName(const ::testing::TestParamInfo<D3D9Backend>& backend)
{
    return backend.param == D3D9Backend::Null ? "Null" : "OpenGL";
}

INSTANTIATE_TEST_SUITE_P(Backends, TextureResetTest,
                         ::testing::Values(D3D9Backend::Null, D3D9Backend::OpenGL), BackendName);

} // namespace
