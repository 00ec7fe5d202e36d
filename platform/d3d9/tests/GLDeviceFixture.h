#pragma once

// An OpenGL device of 64 x 64 pixels for the rendering tests, with a helper that reads one pixel.

#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <memory>

namespace d3d9test
{

class GLDeviceTest : public ::testing::Test
{
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override
    {
        DeviceSetup setup;
        setup.backend = D3D9Backend::OpenGL;
        device_ = std::make_unique<TestDevice>(setup);
        ASSERT_TRUE(device_->Created()) << std::hex << device_->CreationResult();
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }

    void ReadBack() { pixels_ = ReadBackBuffer(Device()); }
    D3DCOLOR At(UINT x, UINT y) const
    {
        return pixels_.size() == kSize * kSize ? pixels_[y * kSize + x] : 0xDEADBEEFu;
    }

    std::unique_ptr<TestDevice> device_;
    std::vector<D3DCOLOR> pixels_;
};

} // namespace d3d9test
