// Device loss and reset through the test hook: what the calls report while lost, what blocks a
// reset, and what a reset makes anew.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

namespace
{
using d3d9test::Ref;

// Each test runs once per backend on a fresh 64x64 device with a depth surface, so a loss injected
// by one test cannot reach the next.
class DeviceLoss : public ::testing::TestWithParam<D3D9Backend>
{
protected:
    void SetUp() override
    {
        d3d9test::DeviceSetup setup;
        setup.backend = GetParam();
        device_ = std::make_unique<d3d9test::TestDevice>(setup);
        ASSERT_TRUE(device_->Created());
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }
    // Builds new parameters for every call, because Reset takes them by non-const pointer and may
    // write to them. The depth surface is always requested, which the default Z state checked
    // below depends on.
    HRESULT Reset(UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS parameters = d3d9test::WindowedParameters(width, height, true);
        return Device()->Reset(&parameters);
    }

    std::unique_ptr<d3d9test::TestDevice> device_;
};

// Walks the device through its three states: lost, lost but ready for reset, and working again.
// The reset is tried in each of the first two states to show what still stands in its way.
TEST_P(DeviceLoss, ResetWaitsUntilTheDeviceCanBeResetAndDefaultPoolObjectsAreGone)
{
    // One texture from each pool: the managed one may stay alive across the reset, the
    // default-pool one has to be released first.
    Ref<IDirect3DTexture9> managed;
    Ref<IDirect3DTexture9> video;
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, managed.Out(), nullptr));
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                              D3DPOOL_DEFAULT, video.Out(), nullptr));

    // FALSE keeps the device in the state where even a reset is refused; the later call with TRUE
    // moves it on to the state where a reset may be tried.
    D3D9TestLoseDevice(Device(), FALSE);
    EXPECT_EQ(D3DERR_DEVICELOST, Device()->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, Device()->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICELOST, Reset(64, 64));

    D3D9TestLoseDevice(Device(), TRUE);
    EXPECT_EQ(D3DERR_DEVICENOTRESET, Device()->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_INVALIDCALL, Reset(64, 64)) << "a default-pool texture is still held";
    // The refused reset must not have changed the state, so the device still asks for one.
    EXPECT_EQ(D3DERR_DEVICENOTRESET, Device()->TestCooperativeLevel());

    // Drops the last reference to the default-pool texture, which removes what blocked the reset.
    video.Reset();
    // Width and height both differ from the original 64x64 and from each other, so a stale or
    // swapped size would show in the checks below.
    ASSERT_EQ(D3D_OK, Reset(96, 48));
    EXPECT_EQ(D3D_OK, Device()->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0)) << "managed textures survive";
    managed->UnlockRect(0);

    // The new back buffer has the new size, and the viewport covers it.
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, Device()->GetRenderTarget(0, backBuffer.Out()));
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, backBuffer->GetDesc(&desc));
    EXPECT_EQ(96u, desc.Width);
    EXPECT_EQ(48u, desc.Height);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(D3D_OK, Device()->GetViewport(&viewport));
    EXPECT_EQ(96u, viewport.Width);
}

// The device is not lost here. A reference to the back buffer alone makes the reset fail, and
// releasing it makes the same call succeed.
TEST_P(DeviceLoss, HeldBackBufferBlocksTheReset)
{
    Ref<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.Out()));
    EXPECT_EQ(D3DERR_INVALIDCALL, Reset(64, 64));
    backBuffer.Reset();
    EXPECT_EQ(D3D_OK, Reset(64, 64));
}

// The injected error applies to one reset: the first call returns it and leaves the device not
// reset, the second, with the same size, succeeds.
TEST_P(DeviceLoss, InjectedResetFailureLeavesTheDeviceWaitingForReset)
{
    D3D9TestLoseDevice(Device(), TRUE);
    D3D9TestFailNextReset(Device(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(D3DERR_DRIVERINTERNALERROR, Reset(64, 64));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, Device()->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, Reset(64, 64));
    EXPECT_EQ(D3D_OK, Device()->TestCooperativeLevel());
}

TEST_P(DeviceLoss, ResetRestoresDefaultStatesAndUnbindsEverything)
{
    Ref<IDirect3DTexture9> texture;
    // The managed pool matters: a default-pool texture would make the reset fail before any state
    // could be checked.
    ASSERT_EQ(D3D_OK,
              Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr));
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture.Get()));
    // D3DCULL_NONE differs from the default D3DCULL_CCW, so reading the default back proves that
    // the reset restored it.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    ASSERT_EQ(D3D_OK, Reset(64, 64));
    DWORD cull = 0;
    ASSERT_EQ(D3D_OK, Device()->GetRenderState(D3DRS_CULLMODE, &cull));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), cull);
    Ref<IDirect3DBaseTexture9> bound;
    ASSERT_EQ(D3D_OK, Device()->GetTexture(0, bound.Out()));
    EXPECT_FALSE(bound);
    DWORD zEnable = 0;
    ASSERT_EQ(D3D_OK, Device()->GetRenderState(D3DRS_ZENABLE, &zEnable));
    // The default of this state depends on the present parameters: D3DZB_TRUE because Reset asks
    // for an automatic depth surface, D3DZB_FALSE without one.
    EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), zEnable) << "with an automatic depth surface";
}

// Uses its own device, since the fixture's is not an extended one. ResetEx succeeds while the
// render target texture is still held, where the plain device above refuses.
TEST_P(DeviceLoss, ExtendedDeviceResetsWithDefaultPoolObjectsAlive)
{
    d3d9test::DeviceSetup setup;
    setup.backend = GetParam();
    setup.extended = true;
    d3d9test::TestDevice extended(setup);
    ASSERT_TRUE(extended.Created());
    Ref<IDirect3DTexture9> video;
    ASSERT_EQ(D3D_OK, extended->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                              D3DPOOL_DEFAULT, video.Out(), nullptr));
    D3DPRESENT_PARAMETERS parameters = d3d9test::WindowedParameters(32, 32, false);
    // The downcast is valid because setup.extended made TestDevice create the device through
    // CreateDeviceEx.
    auto* device = static_cast<IDirect3DDevice9Ex*>(extended.Get());
    EXPECT_EQ(D3D_OK, device->ResetEx(&parameters, nullptr));
    Ref<IDirect3DSurface9> depth;
    // The new parameters ask for no depth surface, so the one the device was created with must be
    // gone after the reset.
    EXPECT_EQ(D3DERR_NOTFOUND, device->GetDepthStencilSurface(depth.Out()));
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceLoss, ::testing::Values(D3D9Backend::Null, D3D9Backend::OpenGL),
                         d3d9test::BackendName);

} // namespace
