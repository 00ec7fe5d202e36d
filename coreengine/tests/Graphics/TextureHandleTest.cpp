// Texture handles without a graphics device: the reference count and the release helper.

#include "coreengine/Graphics/TextureHandle.h"

#include <gtest/gtest.h>

namespace
{

TEST(TextureHandle, ReleasingThroughThePointerDropsOneReferenceAndClearsIt)
{
    CTextureHandle* handle = new CTextureHandle(String("a.dds"), nullptr, CTextureHandle::kLoadNever);
    handle->AddRef();
    CTextureHandle* held = handle;
    ReleaseTextureHandle(&held);
    EXPECT_EQ(nullptr, held);
    EXPECT_EQ(1, handle->GetRefCount());

    CTextureHandle* none = nullptr;
    ReleaseTextureHandle(&none);
    EXPECT_EQ(nullptr, none);

    // The last reference deletes the handle (the leak checker would see it otherwise).
    ReleaseTextureHandle(&handle);
    EXPECT_EQ(nullptr, handle);
}

} // namespace
