// COM reference counts: what AddRef and Release report, when objects are freed, and that binding to
// the device keeps an object alive without changing its count.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

namespace
{
using d3d9test::Ref;

// The tests compare two numbers: the count returned by AddRef and Release, and the number of live
// objects, which also includes those kept only by a binding. An object is freed when its count is
// zero and no binding holds it. Most tests use raw pointers, so that each Release is explicit and
// its result can be checked. After the release or unbind that frees an object, its pointer must
// not be used again.
class ReferenceCount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the device is created, so that after its destruction the count can show
        // whether the device and all it owned are gone.
        baseline_ = D3D9TestLiveObjectCount();
        device_ = std::make_unique<d3d9test::TestDevice>();
        ASSERT_TRUE(device_->Created());
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }

    UINT baseline_ = 0;
    // Held by pointer so that a test can destroy the device itself and look at the live count
    // afterwards.
    std::unique_ptr<d3d9test::TestDevice> device_;
};

TEST_F(ReferenceCount, ReleasingToZeroFreesTheObject)
{
    // Already includes the device and whatever it created for itself, so the tests compare
    // differences, not absolute numbers.
    const UINT before = D3D9TestLiveObjectCount();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(before + 1, D3D9TestLiveObjectCount());
    EXPECT_EQ(2u, texture->AddRef());
    EXPECT_EQ(1u, texture->Release());
    EXPECT_EQ(before + 1, D3D9TestLiveObjectCount());
    EXPECT_EQ(0u, texture->Release());
    EXPECT_EQ(before, D3D9TestLiveObjectCount());
}

TEST_F(ReferenceCount, EveryObjectKindGoesWithItsLastReference)
{
    const UINT before = D3D9TestLiveObjectCount();
    {
        // The Refs live in an inner scope, and its closing brace releases them all before the
        // final count.
        Ref<IDirect3DVolumeTexture9> volume;
        Ref<IDirect3DSurface9> target;
        Ref<IDirect3DSurface9> depth;
        Ref<IDirect3DVertexBuffer9> vertices;
        Ref<IDirect3DIndexBuffer9> indices;
        Ref<IDirect3DQuery9> query;
        Ref<ID3D9ShaderProgram> program;
        ASSERT_EQ(D3D_OK, Device()->CreateVolumeTexture(4, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                        volume.Out(), nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                       target.Out(), nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                              TRUE, depth.Out(), nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, vertices.Out(), nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, indices.Out(),
                                                      nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateQuery(D3DQUERYTYPE_EVENT, query.Out()));
        ASSERT_EQ(D3D_OK, D3D9CreateShaderProgram(Device(), "void main(){}", "void main(){}", program.Out()));
        auto declaration = d3d9test::ScreenDeclaration(Device());
        // Seven Refs declared at the top of the scope and the vertex declaration make eight
        // objects.
        EXPECT_EQ(before + 8, D3D9TestLiveObjectCount());
    }
    EXPECT_EQ(before, D3D9TestLiveObjectCount());
}

TEST_F(ReferenceCount, BoundTextureOutlivesItsLastReleaseUntilUnbound)
{
    const UINT before = D3D9TestLiveObjectCount();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(3, texture));
    // The count falls from 1 to 0, yet the pointer stays usable, because stage 3 still holds the
    // texture.
    EXPECT_EQ(0u, texture->Release()) << "binding is not counted";
    EXPECT_EQ(before + 1, D3D9TestLiveObjectCount()) << "but it keeps the texture";

    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(D3D_OK, Device()->GetTexture(3, &bound));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(texture), bound);
    // GetTexture raised the count from 0 to 1, so an object without outside references can be
    // picked up again. This gives that reference back.
    EXPECT_EQ(0u, bound->Release());
    // The binding was the last hold, so clearing the stage frees the texture.
    ASSERT_EQ(D3D_OK, Device()->SetTexture(3, nullptr));
    EXPECT_EQ(before, D3D9TestLiveObjectCount());
}

TEST_F(ReferenceCount, TextureLevelsCountOnTheirTexture)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    // Zero levels were requested, which means the full chain: 8, 4, 2 and 1 make four.
    EXPECT_EQ(4u, texture->GetLevelCount());
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(2, &level));
    // The level's reference was counted on the texture, taking it from 1 to 2, so this AddRef
    // reports 3.
    EXPECT_EQ(3u, texture->AddRef());
    EXPECT_EQ(2u, texture->Release());
    // Releasing the level reports the texture's count, which is back to the one reference from
    // creation.
    EXPECT_EQ(1u, level->Release());
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(2, &desc));
    // 8 halved twice is 2.
    EXPECT_EQ(2u, desc.Width);
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->GetSurfaceLevel(4, &level));
    // The variable still held the old level's address, so null here proves that the failed call
    // overwrote it.
    EXPECT_EQ(nullptr, level);
    EXPECT_EQ(0u, texture->Release());
}

TEST_F(ReferenceCount, ResourcesHoldTheirDeviceAndReleasePastZeroIsHarmless)
{
    IDirect3DDevice9* device = Device();
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr));
    ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer, 0, 16));
    // The raw device pointer adds no count of its own: one reference from creation, one from the
    // buffer and this one make 3. The stream binding adds none.
    EXPECT_EQ(3u, device->AddRef()) << "the test's own reference and the buffer's";
    EXPECT_EQ(2u, device->Release());
    EXPECT_EQ(0u, buffer->Release());
    // The second Release is allowed only because stream 0 keeps the object in memory. Without the
    // binding, the first would have freed it.
    EXPECT_EQ(0u, buffer->Release()) << "the binding still holds it, the count stays at zero";
    EXPECT_EQ(2u, device->AddRef()) << "a buffer nobody holds no longer holds the device";
    EXPECT_EQ(1u, device->Release());
    // Frees the buffer, so it has to come after its last use.
    ASSERT_EQ(D3D_OK, device->SetStreamSource(0, nullptr, 0, 0));
}

TEST_F(ReferenceCount, DeviceFreesWhatItStillHasBoundWhenItGoes)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture));
    // Leaves the texture held by stage 0 alone, so only the device's own cleanup can free it.
    texture->Release();
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out()));
    // Has to go before the device: a back buffer reference still held outside could keep the
    // device from being freed.
    backBuffer.Reset();
    device_.reset();
    EXPECT_EQ(baseline_, D3D9TestLiveObjectCount());
}

} // namespace
