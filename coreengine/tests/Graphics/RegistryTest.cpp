/*
 * Exercises the device wrapper's registry of wrapped Direct3D objects on a test device. A created
 * object carries two references, the user's and the registry's; when the user's last Release
 * leaves only the registry's, the wrapper leaves the registry, the object is freed and the answer
 * is 0. Level surfaces count on their texture instead and leave with it. Wrappers that nobody
 * holds are orphans, which ReleaseOrphan frees one at a time. The tests follow reference counts,
 * registry length, live objects and the log, starting from the two default surfaces.
 */
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/tests/Graphics/GraphicsTestSupport.h"
#include "platform/d3d9/D3D9TestHooks.h"

namespace
{

using graphics_test::DeviceTest;

// Brings a wrapper's object to IUnknown, so that surfaces, textures and buffers can be counted and
// compared through one pointer type.
IUnknown* ObjectOf(CWGraphicsResource* wrapper)
{
    return static_cast<IUnknown*>(wrapper->GetD3DPtr());
}

class RegistryTest : public DeviceTest
{
protected:
    // The caller owns one reference to the 16 x 16 texture and has to release it. A failed
    // creation is reported and returns null.
    CWGraphicsTexture* MakeTexture(UINT levels = 1, D3DPOOL pool = D3DPOOL_MANAGED)
    {
        CWGraphicsTexture* texture = nullptr;
        EXPECT_EQ(1, m_Wrapper->CreateTexture(16, 16, levels, 0, D3DFMT_A8R8G8B8, pool, &texture));
        return texture;
    }
    // Compares addresses only, without reading through the wrapper it is asked about.
    bool IsRegistered(CWGraphicsResource* wrapper)
    {
        for (int i = 0; i < m_Wrapper->GetResourceCount(); ++i)
        {
            if (m_Wrapper->GetResource(i) == wrapper)
                return true;
        }
        return false;
    }
};

TEST_F(RegistryTest, StartsWithTheBackBufferAndDepthSurface)
{
    ASSERT_EQ(2, m_Wrapper->GetResourceCount());
    // Asking the device itself adds a reference outside the registry, which is given back below.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D_OK, m_pDevice->GetRenderTarget(0, &backBuffer));
    EXPECT_EQ(static_cast<IUnknown*>(backBuffer), ObjectOf(m_Wrapper->GetResource(0)));
    backBuffer->Release();
    EXPECT_EQ(&*m_Wrapper, gGlobalD3DDevice);
}

TEST_F(RegistryTest, TheOnlyUsersReleaseFreesWrapperAndObject)
{
    const UINT liveBefore = D3D9TestLiveObjectCount();
    CWGraphicsTexture* texture = MakeTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(2u, CountOf(ObjectOf(texture))); // the user's and the registry's
    EXPECT_TRUE(IsRegistered(texture));
    EXPECT_EQ(liveBefore + 1, D3D9TestLiveObjectCount());

    // The release takes the object from 2 to 1. The one left is the registry's, so the wrapper
    // goes too and the answer is 0, not 1.
    EXPECT_EQ(0u, texture->Release());
    EXPECT_EQ(2, m_Wrapper->GetResourceCount());
    EXPECT_EQ(liveBefore, D3D9TestLiveObjectCount());
}

TEST_F(RegistryTest, ASharedWrapperLivesUntilTheLastRelease)
{
    CWGraphicsVertexBuffer* buffer = nullptr;
    ASSERT_EQ(1, m_Wrapper->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &buffer));
    // The user's two references and the registry's make 3. The first release leaves 2, so the
    // buffer stays registered and can still be locked.
    EXPECT_EQ(3u, buffer->AddRef());
    EXPECT_EQ(2u, buffer->Release());
    EXPECT_TRUE(IsRegistered(buffer));
    void* data = nullptr;
    EXPECT_EQ(1, buffer->Lock(0, 0, &data, 0));
    EXPECT_EQ(1, buffer->Unlock());
    EXPECT_EQ(0u, buffer->Release());
    EXPECT_EQ(2, m_Wrapper->GetResourceCount());
}

TEST_F(RegistryTest, EveryCreationHoldsExactlyOneRegistryReference)
{
    CWGraphicsIndexBuffer* indices = nullptr;
    CWGraphicsSurface* target = nullptr;
    CWGraphicsVertexDeclaration* declaration = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ASSERT_EQ(1, m_Wrapper->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices));
    ASSERT_EQ(1,
              m_Wrapper->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target));
    ASSERT_EQ(1, m_Wrapper->CreateVertexDeclaration(elements, &declaration));
    for (CWGraphicsResource* wrapper :
         {static_cast<CWGraphicsResource*>(indices), static_cast<CWGraphicsResource*>(target),
          static_cast<CWGraphicsResource*>(declaration)})
    {
        EXPECT_EQ(2u, CountOf(ObjectOf(wrapper)));
        EXPECT_EQ(0u, wrapper->Release());
    }
    EXPECT_EQ(2, m_Wrapper->GetResourceCount());
}

TEST_F(RegistryTest, AFailedCreationLeavesTheOutArgumentAndRegistersNothing)
{
    // The marker address is never read through; it only shows whether the failed call wrote to the
    // argument. A width of 0 makes the creation fail.
    CWGraphicsTexture* untouched = reinterpret_cast<CWGraphicsTexture*>(0x1234);
    EXPECT_EQ(0, m_Wrapper->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &untouched));
    EXPECT_EQ(reinterpret_cast<CWGraphicsTexture*>(0x1234), untouched);
    EXPECT_EQ(2, m_Wrapper->GetResourceCount());
}

TEST_F(RegistryTest, LookupsOfNullAndUnknownPointers)
{
    // Null is a quiet miss, while a pointer the registry doesn't know is logged.
    EXPECT_EQ(nullptr, m_Wrapper->FindResourceByD3DPtr(nullptr));
    EXPECT_EQ(0, LogCount("RESOURCE NOT FOUND!"));
    int unknown = 0;
    EXPECT_EQ(nullptr, m_Wrapper->FindResourceByD3DPtr(&unknown));
    EXPECT_EQ(1, LogCount("CD3DDevice::FindResourceByD3DPtr: RESOURCE NOT FOUND!\n"));

    CWGraphicsTexture* texture = MakeTexture();
    EXPECT_EQ(texture, m_Wrapper->FindResourceByD3DPtr(texture->GetD3DPtr()));
    texture->Release();
}

TEST_F(RegistryTest, ADuplicateRegistrationIsLoggedAndTheEarlierWrapperWins)
{
    CWGraphicsTexture* texture = MakeTexture();
    auto* object = static_cast<IDirect3DBaseTexture9*>(ObjectOf(texture));
    // A second wrapper round the same object is still added: 2 default surfaces, the texture and
    // the duplicate make 4 entries, and the object's references go from 2 to 3. Lookups keep
    // finding the first wrapper.
    auto* duplicate = new CD3DTexture(object);
    m_Wrapper->AddResource(duplicate, 1);
    EXPECT_EQ(1, LogCount("CD3DDevice::AddResource: RESOURCE NOT UNIQUE!!!!"));
    EXPECT_EQ(4, m_Wrapper->GetResourceCount());
    EXPECT_EQ(3u, CountOf(object));
    EXPECT_EQ(texture, m_Wrapper->FindResourceByD3DPtr(object));

    // The duplicate is taken out and deleted by hand, and its reference on the object is given
    // back, so that the texture's own release finds the usual two and answers 0.
    m_Wrapper->RemoveResource(duplicate);
    delete duplicate;
    object->Release();
    EXPECT_EQ(0u, texture->Release());

    CD3DVertexBuffer stranger(nullptr);
    m_Wrapper->RemoveResource(&stranger);
    EXPECT_EQ(1, LogCount("CD3DDevice::RemoveResource: RESOURCE NOT FOUND!!!!"));
}

TEST_F(RegistryTest, OrphanReleaseFreesOneWrapperPerCall)
{
    // At the start nobody holds the default surfaces: both are orphans.
    EXPECT_EQ(1, m_Wrapper->ReleaseOrphan());
    EXPECT_EQ(1, m_Wrapper->GetResourceCount());
    // The free function reaches the same registry as the method and takes the second default
    // surface. With nothing left, the next call answers 0.
    EXPECT_EQ(1, ReleaseGraphicsOrphan());
    EXPECT_EQ(0, m_Wrapper->GetResourceCount());
    EXPECT_EQ(0, m_Wrapper->ReleaseOrphan());
}

TEST_F(RegistryTest, OrphanReleaseOnACleanRegistryChangesNothing)
{
    CWGraphicsSurface* backBuffer = nullptr;
    CWGraphicsSurface* depth = nullptr;
    // Asking through the wrapper gives the user a reference to each default surface, so neither is
    // an orphan any more.
    ASSERT_EQ(1, m_Wrapper->GetRenderTarget(0, &backBuffer));
    ASSERT_EQ(1, m_Wrapper->GetDepthStencilSurface(&depth));
    CWGraphicsTexture* texture = MakeTexture();
    const ULONG counts[] = {CountOf(ObjectOf(backBuffer)), CountOf(ObjectOf(depth)),
                            CountOf(ObjectOf(texture))};

    // With every entry held, the search for orphans must leave each count as it found it.
    EXPECT_EQ(0, m_Wrapper->ReleaseOrphan());
    EXPECT_EQ(3, m_Wrapper->GetResourceCount());
    EXPECT_EQ(counts[0], CountOf(ObjectOf(backBuffer)));
    EXPECT_EQ(counts[1], CountOf(ObjectOf(depth)));
    EXPECT_EQ(counts[2], CountOf(ObjectOf(texture)));

    texture->Release();
    depth->Release();
    backBuffer->Release();
    // Zero, not 2: the default surfaces were held by the user here, so their wrappers left with
    // the user's releases.
    EXPECT_EQ(0, m_Wrapper->GetResourceCount());
}

TEST_F(RegistryTest, QueriesAnswerWithTheRegisteredWrapper)
{
    CWGraphicsTexture* texture = MakeTexture();
    ASSERT_EQ(1, m_Wrapper->SetTexture(0, texture));
    CWGraphicsTexture* bound = nullptr;
    ASSERT_EQ(1, m_Wrapper->GetTexture(0, &bound));
    EXPECT_EQ(texture, bound);
    // Binding the texture doesn't show in this count: the three are the user's, the registry's and
    // the query's.
    EXPECT_EQ(3u, CountOf(ObjectOf(texture))); // the query's reference is the caller's
    bound->Release();
    ASSERT_EQ(1, m_Wrapper->SetTexture(0, nullptr));
    // An empty stage is a successful answer: the call returns 1 and overwrites the earlier pointer
    // with null.
    ASSERT_EQ(1, m_Wrapper->GetTexture(0, &bound));
    EXPECT_EQ(nullptr, bound);
    EXPECT_EQ(0u, texture->Release());
}

TEST_F(RegistryTest, AQueriedObjectNobodyRegisteredIsGivenBack)
{
    // Created and bound on the device directly, so the registry has no wrapper for it.
    IDirect3DTexture9* raw = nullptr;
    ASSERT_EQ(D3D_OK, m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &raw, nullptr));
    ASSERT_EQ(D3D_OK, m_pDevice->SetTexture(1, raw));
    CWGraphicsTexture* bound = reinterpret_cast<CWGraphicsTexture*>(0x1);
    // The query succeeds but has no wrapper to hand out, so it writes null. It must also drop the
    // reference the device gave it, or the count below would be 2.
    EXPECT_EQ(1, m_Wrapper->GetTexture(1, &bound));
    EXPECT_EQ(nullptr, bound);
    EXPECT_EQ(1u, CountOf(raw));
    m_pDevice->SetTexture(1, nullptr);
    EXPECT_EQ(0u, raw->Release());
}

TEST_F(RegistryTest, CopiesRefuseNullWrappers)
{
    CWGraphicsSurface* target = nullptr;
    ASSERT_EQ(1,
              m_Wrapper->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target));
    // Either side being null is enough for a refusal, and the answer is 0 rather than a crash.
    EXPECT_EQ(0, m_Wrapper->StretchRect(nullptr, nullptr, target, nullptr, D3DTEXF_LINEAR));
    EXPECT_EQ(0, m_Wrapper->StretchRect(target, nullptr, nullptr, nullptr, D3DTEXF_LINEAR));
    EXPECT_EQ(0, m_Wrapper->UpdateSurface(target, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, m_Wrapper->UpdateTexture(nullptr, nullptr));
    target->Release();
}

TEST_F(RegistryTest, LevelSurfacesLeaveWithTheirTexture)
{
    CWGraphicsTexture* texture = MakeTexture(3);
    CWGraphicsSurface* level0 = nullptr;
    CWGraphicsSurface* level1 = nullptr;
    ASSERT_EQ(1, texture->GetSurfaceLevel(0, &level0));
    ASSERT_EQ(1, texture->GetSurfaceLevel(1, &level1));
    // The 2 default surfaces, the texture and a wrapper for each of the two levels asked for.
    EXPECT_EQ(5, m_Wrapper->GetResourceCount());
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(1, level1->GetDesc(&desc));
    EXPECT_EQ(8u, desc.Width);
    // The texture stood at 4: the user's, the registry's and one for each level. Releasing the
    // levels brings it to 3 and then 2, but their wrappers stay registered for the next request.
    EXPECT_EQ(3u, level1->Release()); // level references count on the texture
    EXPECT_EQ(2u, level0->Release());
    EXPECT_TRUE(IsRegistered(level0));

    CWGraphicsSurface* again = nullptr;
    ASSERT_EQ(1, texture->GetSurfaceLevel(0, &again));
    EXPECT_EQ(level0, again);
    again->Release();

    const UINT liveBefore = D3D9TestLiveObjectCount();
    // Both level wrappers leave with the texture, 5 entries down to 2, yet the live count falls by
    // only 1 because the levels aren't counted as objects of their own.
    EXPECT_EQ(0u, texture->Release());
    EXPECT_EQ(2, m_Wrapper->GetResourceCount());
    EXPECT_EQ(liveBefore - 1, D3D9TestLiveObjectCount());
}

TEST_F(RegistryTest, ALevelSurfaceReleasedAfterItsTextureLeavesNothingDangling)
{
    CWGraphicsTexture* texture = MakeTexture(2);
    CWGraphicsSurface* level = nullptr;
    ASSERT_EQ(1, texture->GetSurfaceLevel(1, &level));
    // User, registry and level made 3. The level's release then brings the texture down to the
    // registry's reference without freeing it, unlike a release of the texture itself.
    EXPECT_EQ(2u, texture->Release()); // the level still holds the texture
    EXPECT_EQ(1u, level->Release());   // now only the registry does
    EXPECT_TRUE(IsRegistered(texture));
    EXPECT_TRUE(IsRegistered(level));
    EXPECT_EQ(1u, CountOf(ObjectOf(texture)));

    // The texture is an orphan now and goes, level and all, with the next orphan release.
    while (m_Wrapper->ReleaseOrphan())
    {
    }
    // Zero, not 2: the loop also takes the default surfaces, which nobody holds.
    EXPECT_EQ(0, m_Wrapper->GetResourceCount());
}

TEST_F(RegistryTest, LevelsBeyondTheSixteenSlotsAreRefused)
{
    CWGraphicsTexture* texture = MakeTexture();
    CWGraphicsSurface* level = reinterpret_cast<CWGraphicsSurface*>(0x1);
    const ULONG before = CountOf(ObjectOf(texture));
    EXPECT_EQ(0, texture->GetSurfaceLevel(16, &level));
    // A refused level clears the argument, where a failed creation leaves it alone. No reference
    // is taken and no wrapper is added.
    EXPECT_EQ(nullptr, level);
    EXPECT_EQ(0, texture->GetSurfaceLevel(200, &level));
    EXPECT_EQ(before, CountOf(ObjectOf(texture)));
    EXPECT_EQ(3, m_Wrapper->GetResourceCount());
    texture->Release();
}

TEST_F(RegistryTest, ResetRewrapsTheDefaultSurfacesAndKeepsManagedTextures)
{
    CWGraphicsTexture* managed = MakeTexture(1, D3DPOOL_MANAGED);
    CWGraphicsSurface* oldBackBuffer = nullptr;
    ASSERT_EQ(1, m_Wrapper->GetRenderTarget(0, &oldBackBuffer));
    oldBackBuffer->Release(); // users let go of default-pool objects before a reset

    ASSERT_EQ(1, m_Wrapper->Reset(&m_Parameters));
    EXPECT_EQ(1, LogCount("CD3DDevice::Reset: D3DDevice->Reset() Successful!\n"));
    // The managed texture and fresh wrappers for the new back buffer and depth surface.
    EXPECT_EQ(3, m_Wrapper->GetResourceCount());
    EXPECT_TRUE(IsRegistered(managed));

    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(D3D_OK, m_pDevice->GetRenderTarget(0, &backBuffer));
    ASSERT_EQ(D3D_OK, m_pDevice->GetDepthStencilSurface(&depth));
    // The surfaces are asked of the device after the reset, so finding them proves that the
    // registry wraps the current ones.
    EXPECT_NE(nullptr, m_Wrapper->FindResourceByD3DPtr(static_cast<IUnknown*>(backBuffer)));
    EXPECT_NE(nullptr, m_Wrapper->FindResourceByD3DPtr(static_cast<IUnknown*>(depth)));
    EXPECT_EQ(0, LogCount("RESOURCE NOT FOUND!"));
    backBuffer->Release();
    depth->Release();
    managed->Release();
}

TEST_F(RegistryTest, AResetBlockedByAHeldDefaultPoolTextureFails)
{
    CWGraphicsTexture* held = MakeTexture(1, D3DPOOL_DEFAULT);
    // Direct3D 9 refuses a reset while a default-pool texture is alive. Releasing it frees wrapper
    // and object, and the same call then succeeds.
    EXPECT_EQ(0, m_Wrapper->Reset(&m_Parameters));
    EXPECT_EQ(0, LogCount("Successful"));
    held->Release();
    EXPECT_EQ(1, m_Wrapper->Reset(&m_Parameters));
}

TEST_F(RegistryTest, FailedResetsNameTheKnownReasons)
{
    const struct
    {
        HRESULT result;
        const char* logged;
    } cases[] = {{D3DERR_DEVICELOST, "CD3DDevice::Reset: D3DERR_DEVICELOST"},
                 {D3DERR_DEVICEREMOVED, "CD3DDevice::Reset: D3DERR_DEVICEREMOVED"},
                 {D3DERR_DRIVERINTERNALERROR, "CD3DDevice::Reset: D3DERR_DRIVERINTERNALERROR"},
                 {D3DERR_OUTOFVIDEOMEMORY, "CD3DDevice::Reset: D3DERR_OUTOFVIDEOMEMORY \n"}};
    for (const auto& c : cases)
    {
        // The hook fails one reset with the given code. Each message is looked for by its own
        // text, so those of earlier rounds don't disturb the count.
        D3D9TestFailNextReset(m_pDevice, c.result);
        EXPECT_EQ(0, m_Wrapper->Reset(&m_Parameters));
        EXPECT_EQ(1, LogCount(c.logged)) << c.logged;
    }
    D3D9TestFailNextReset(m_pDevice, D3DERR_INVALIDCALL);
    EXPECT_EQ(0, m_Wrapper->Reset(&m_Parameters));
    // The forced failure is used up, and the wrapper can still reset after five failed attempts.
    EXPECT_EQ(1, m_Wrapper->Reset(&m_Parameters));
}

TEST_F(RegistryTest, WrappersStillHeldOutliveTheDeviceWrapper)
{
    CWGraphicsTexture* held = MakeTexture();
    const UINT liveBefore = D3D9TestLiveObjectCount();
    // Destroying the device wrapper clears the global pointer but must leave the texture to its
    // user, who can still query it and free it with the last release.
    m_Wrapper.reset();
    EXPECT_EQ(nullptr, gGlobalD3DDevice);
    EXPECT_EQ(liveBefore, D3D9TestLiveObjectCount()); // only orphans went
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(D3D_OK, held->GetLevelDesc(0, &desc));
    EXPECT_EQ(0u, held->Release());
    EXPECT_EQ(liveBefore - 1, D3D9TestLiveObjectCount());
}

} // namespace
