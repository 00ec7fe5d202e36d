// The keeper of released render-target images: only an image of exactly the asked shape is handed
// on, what it keeps is bounded, and it gives everything back for deleting.

#include "platform/d3d9/gl/GLSpareImages.h"

#include <gtest/gtest.h>

namespace
{

using d3d9core::StorageDesc;
using d3d9core::StorageKind;
using d3d9gl::GLImageShape;
using d3d9gl::GLSpareImages;

// Builds the one-level colour target that the tests start from; a test that needs a near miss
// copies it and changes one field.
GLImageShape Colour(unsigned width, unsigned height)
{
    return GLImageShape{GL_TEXTURE_2D, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, width, height, 1};
}

TEST(GLSpareImagesTest, OnlyAnImageOfExactlyTheAskedShapeIsHandedOnAndOnlyOnce)
{
    GLSpareImages spares;
    // The name must not be 0, because Take answers 0 when it has no match.
    ASSERT_TRUE(spares.Keep(Colour(64, 32), 7));
    GLImageShape otherFormat = Colour(64, 32);
    otherFormat.format = D3DFMT_X8R8G8B8;
    GLImageShape otherUsage = Colour(64, 32);
    // The flag is added to the render-target bit, not put in its place, so this shape differs by
    // the extra usage alone.
    otherUsage.usage |= D3DUSAGE_AUTOGENMIPMAP;
    GLImageShape otherLevels = Colour(64, 32);
    otherLevels.levels = 2;
    GLImageShape depth = Colour(64, 32);
    depth.target = GL_RENDERBUFFER;
    // The swapped 32 by 64 shape has the same pixel count as the kept 64 by 32, so a match by size
    // alone would fail here. The misses must also leave the kept image in place, since 7 is still
    // taken afterwards.
    for (const GLImageShape& shape :
         {Colour(32, 64), Colour(64, 33), otherFormat, otherUsage, otherLevels, depth})
        EXPECT_EQ(0u, spares.Take(shape));
    EXPECT_EQ(7u, spares.Take(Colour(64, 32)));
    EXPECT_EQ(0u, spares.Take(Colour(64, 32))) << "handed on once";
    EXPECT_TRUE(spares.Empty());
}

TEST(GLSpareImagesTest, KeepingStopsAtTheLimitAndEverythingComesBackForDeleting)
{
    GLSpareImages spares;
    const GLImageShape big = Colour(4096, 4096); // 128 MB counted
    // The two big images must fill the limit so closely that not even a 1 by 1 image fits after
    // them. If the limit or the way sizes are counted changes, this size has to change too.
    EXPECT_TRUE(spares.Keep(big, 1));
    EXPECT_TRUE(spares.Keep(big, 2));
    EXPECT_FALSE(spares.Keep(Colour(1, 1), 3)) << "past the limit the caller deletes the image";
    EXPECT_FALSE(spares.Keep(Colour(1, 1), 0)) << "no name, nothing kept";
    const auto all = spares.TakeAll();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(1u, all[0].name);
    EXPECT_EQ(2u, all[1].name);
    EXPECT_TRUE(spares.Empty());
    // An image this large fits only if TakeAll also reset the running total, not just the list.
    EXPECT_TRUE(spares.Keep(big, 4)) << "the count starts again";
}

TEST(GLSpareImagesTest, ColourTargetsAndDepthSurfacesOfTheDefaultPoolAreHandedOn)
{
    // Texture2D stands on both sides of the table, so the kind alone cannot decide the answer.
    const struct
    {
        StorageKind kind;
        DWORD usage;
        D3DPOOL pool;
        bool handedOn;
    } cases[] = {
        {StorageKind::Texture2D, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true},
        {StorageKind::RenderTargetSurface, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true},
        {StorageKind::DepthStencilSurface, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, true},
        // Pictures keep what they were given: a new one must not show an old one's pixels.
        {StorageKind::Texture2D, 0, D3DPOOL_DEFAULT, false},
        {StorageKind::Texture2D, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, false},
        {StorageKind::Texture2D, 0, D3DPOOL_MANAGED, false},
        {StorageKind::Texture3D, 0, D3DPOOL_DEFAULT, false},
        {StorageKind::PlainSurface, 0, D3DPOOL_DEFAULT, false},
    };
    for (const auto& c : cases)
    {
        // A new description for each row keeps one case's values out of the next.
        StorageDesc desc;
        desc.kind = c.kind;
        desc.usage = c.usage;
        desc.pool = c.pool;
        EXPECT_EQ(c.handedOn, d3d9gl::IsTargetImage(desc))
            << static_cast<int>(c.kind) << " usage " << c.usage << " pool " << c.pool;
    }
}

} // namespace
