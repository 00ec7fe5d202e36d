// Use from a second thread, as the loader thread does: calls that need the OpenGL context fail
// there instead of touching it, buffer contents and releases are carried over to the drawing thread,
// and reference counts hold up under concurrent AddRef and Release.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

TEST(ThreadUse, ContextCallsFailOffThreadAndBufferWritesReachTheDraw)
{
    d3d9test::DeviceSetup setup;
    setup.backend = D3D9Backend::OpenGL;
    d3d9test::TestDevice device(setup);
    ASSERT_TRUE(device.Created());
    Ref<IDirect3DTexture9> madeHere;
    ASSERT_EQ(D3D_OK,
              device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, madeHere.Out(), nullptr));

    Ref<IDirect3DVertexBuffer9> buffer;
    HRESULT textureResult = D3D_OK;
    HRESULT memoryTextureResult = E_FAIL;
    HRESULT queryResult = D3D_OK;
    std::thread loader(
        [&]
        {
            Ref<IDirect3DTexture9> texture;
            textureResult =
                device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr);
            Ref<IDirect3DTexture9> staging;
            memoryTextureResult =
                device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, staging.Out(), nullptr);
            Ref<IDirect3DQuery9> query;
            queryResult = device->CreateQuery(D3DQUERYTYPE_EVENT, query.Out());
            // A full-screen red quad, written here and drawn by the main thread.
            const d3d9test::ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                                    {63.5f, -0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                                    {-0.5f, 63.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                                                    {63.5f, 63.5f, 0.5f, 1, 0xFFFF0000u, 0, 0}};
            if (SUCCEEDED(
                    device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, buffer.Out(), nullptr)))
            {
                void* bits = nullptr;
                buffer->Lock(0, 0, &bits, 0);
                std::memcpy(bits, quad, sizeof quad);
                buffer->Unlock();
            }
            // The last reference to a texture of the context goes here; the deletion waits for the main
            // thread.
            madeHere.Reset();
        });
    loader.join();
    EXPECT_EQ(D3DERR_INVALIDCALL, textureResult);
    EXPECT_EQ(D3D_OK, memoryTextureResult);
    EXPECT_EQ(D3DERR_INVALIDCALL, queryResult);
    ASSERT_TRUE(buffer);

    auto declaration = d3d9test::ScreenDeclaration(device.Get());
    ASSERT_EQ(D3D_OK, device->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, device->SetStreamSource(0, buffer.Get(), 0, sizeof(d3d9test::ScreenVertex)));
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0));
    ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    const auto pixels = d3d9test::ReadBackBuffer(device.Get());
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 32], 0xFFFF0000u));
}

TEST(ThreadUse, ConcurrentAddRefAndReleaseFreeTheObjectOnce)
{
    d3d9test::TestDevice device;
    ASSERT_TRUE(device.Created());
    const UINT before = D3D9TestLiveObjectCount();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [texture]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    texture->AddRef();
                    texture->Release();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(before + 1, D3D9TestLiveObjectCount());
    EXPECT_EQ(0u, texture->Release());
    EXPECT_EQ(before, D3D9TestLiveObjectCount());
}

} // namespace
