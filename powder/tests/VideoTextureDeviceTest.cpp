// The texture wrapper on a graphics device: sizes described against the device's formats, the video
// texture created in its pool, saved as DDS and described again from the file, and kept across a
// device reset only as far as its pool demands.

#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "powder/VideoTexture.h"

#include <gtest/gtest.h>

namespace
{

using graphics_test::GraphicsDeviceTest;

class VideoTextureDeviceTest : public GraphicsDeviceTest
{
protected:
    // Reads level 0, the full-size one. The texture must have been created, as the handle is used
    // unchecked. The zeroed struct makes a failed GetLevelDesc show up as size 0.
    static D3DSURFACE_DESC LevelOf(const CTexture& texture)
    {
        D3DSURFACE_DESC desc{};
        texture.GetTextureHandle()->GetTexture()->GetLevelDesc(0, &desc);
        return desc;
    }
};

TEST_F(VideoTextureDeviceTest, SizesAreDescribedOnlyInFormatsTheDeviceTakes)
{
    CVideoTexture clip;
    // A path left over from earlier, so the test can see that describing from sizes clears it.
    clip.m_strPath = String("old.dds");
    ASSERT_EQ(1, clip.Describe2D(String("Clip"), 64, 32, D3DFMT_A8R8G8B8, 0, 0, 1));
    EXPECT_EQ(64u, clip.m_ImageInfo.Width);
    EXPECT_EQ(32u, clip.m_ImageInfo.Height);
    EXPECT_EQ(1u, clip.m_ImageInfo.Depth);
    // The expected level count follows the clip's own flag: 0 when the mips are generated,
    // otherwise 1.
    EXPECT_EQ(clip.m_bAutoGenMips ? 0u : 1u, clip.m_ImageInfo.MipLevels);
    EXPECT_EQ(D3DRTYPE_TEXTURE, clip.m_ImageInfo.ResourceType);
    EXPECT_EQ(D3DXIFF_DDS, clip.m_ImageInfo.ImageFileFormat);
    EXPECT_TRUE(clip.m_strPath.IsEmpty()) << "described from sizes, not from a file";

    // The format has to be checked before anything is stored, or the width would now be 16 instead
    // of 64.
    EXPECT_EQ(0, clip.Describe2D(String("Odd"), 16, 16, static_cast<D3DFORMAT>(0x7777), 0, 0, 0));
    EXPECT_EQ(64u, clip.m_ImageInfo.Width) << "a refused description changes nothing";
    // The same object may be described again, here from a flat texture to a volume, as no texture
    // has been created yet.
    ASSERT_EQ(1, clip.DescribeVolume(String("Cube"), 8, 8, 4, D3DFMT_A8R8G8B8, 0, 0, 0));
    EXPECT_EQ(4u, clip.m_ImageInfo.Depth);
    EXPECT_EQ(D3DRTYPE_VOLUMETEXTURE, clip.m_ImageInfo.ResourceType);
}

TEST_F(VideoTextureDeviceTest, TheTextureIsCreatedOnceSavedAndDescribedAgainFromItsFile)
{
    CVideoTexture clip;
    ASSERT_EQ(1, clip.Describe2D(String("Clip"), 64, 32, D3DFMT_A8R8G8B8, 0, 0, 0));
    ASSERT_EQ(1, clip.Create());
    // The handle's file name is "VT" although the description was named "Clip".
    EXPECT_STREQ("VT", clip.GetTextureHandle()->GetFileName().c_str());
    EXPECT_EQ(64u, LevelOf(clip).Width);
    // m_bDynamic was left alone, and without it the texture goes into the managed pool; the next
    // test shows the other pool.
    EXPECT_EQ(D3DPOOL_MANAGED, clip.GetTextureHandle()->GetTexture()->GetPool());
    EXPECT_EQ(0, clip.Create()) << "a second texture is refused";

    ASSERT_EQ(1, clip.SaveToFile(String("clip.dds")));
    // A plain CTexture that has seen none of the sizes above, so 64 by 32 and the DDS format can
    // only come from the saved file.
    CTexture again;
    ASSERT_EQ(1, again.DescribeFromFile(String("clip.dds"), 0, 1));
    EXPECT_EQ(64u, again.m_ImageInfo.Width);
    EXPECT_EQ(32u, again.m_ImageInfo.Height);
    EXPECT_EQ(D3DXIFF_DDS, again.m_ImageInfo.ImageFileFormat);
    EXPECT_STREQ("clip.dds", again.m_strPath.c_str());
    // The base class answers 1 here, whereas the video texture answers 1 only when it makes its
    // texture and 0 for a second one.
    EXPECT_EQ(1, again.Create()) << "nothing to create without a texture";
}

// Direct3D 9 demands that default-pool resources are released before a device reset, while it
// restores managed ones itself. The test calls the two notifications directly and does not reset
// the device.
TEST_F(VideoTextureDeviceTest, OnlyADynamicTextureGoesWithTheDeviceAndComesBackShowingNoFrame)
{
    CVideoTexture dynamic;
    dynamic.m_bDynamic = 1;
    CVideoTexture managed;
    for (CVideoTexture* clip : {&dynamic, &managed})
    {
        ASSERT_EQ(1, clip->Describe2D(String("Clip"), 16, 16, D3DFMT_A8R8G8B8, 0, 0, 0));
        ASSERT_EQ(1, clip->Create());
        // Frame 3 marks both clips. The dynamic one gets a new texture with no picture in it, so
        // its frame must fall back to -1, while the managed one keeps its picture and its 3.
        clip->m_nFrame = 3;
        clip->OnLostDevice();
    }
    EXPECT_EQ(nullptr, dynamic.GetTextureHandle());
    EXPECT_NE(nullptr, managed.GetTextureHandle());
    EXPECT_EQ(1, dynamic.OnResetDevice());
    EXPECT_EQ(1, managed.OnResetDevice());
    ASSERT_NE(nullptr, dynamic.GetTextureHandle());
    EXPECT_EQ(D3DPOOL_DEFAULT, dynamic.GetTextureHandle()->GetTexture()->GetPool());
    EXPECT_EQ(-1, dynamic.GetFrame());
    EXPECT_EQ(3, managed.GetFrame());
}

} // namespace
