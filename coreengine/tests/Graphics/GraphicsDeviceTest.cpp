/*
 * Drives a graphics device through start-up, texture loading, texture reuse and device loss, and
 * checks the results through its public calls. Textures move between callers, handles and the
 * device's spare cache: a handle takes over a texture's reference, recycling moves the texture
 * into the cache, and a matching request takes it out again. A loss moves texture handles and
 * videos to lost lists, and a successful reset brings handles back. Clients that write to one
 * shared journal make the order of these calls visible. A reset has to follow the loss, and
 * default-pool textures must be let go before it can succeed.
 */
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "platform/d3dx9/TextureCodec/ImageFileCodec.h"
#include "platform/win32/MessageBoxScript.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

using graphics_test::DefaultWindowProcedure;
using graphics_test::GraphicsDeviceTest;

// Builds the bytes of an A8R8G8B8 DDS file in memory. The caller must pass width * height texels,
// row by row from the top: a 4 x 2 picture takes eight values, 32 bytes.
std::string DdsFile(UINT width, UINT height, const std::vector<std::uint32_t>& texels)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    d3dxtex::TextureImage image;
    EXPECT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    // One copy fills the whole top level, which relies on its rows lying next to each other
    // without padding.
    std::memcpy(image.levels[0].bytes.data(), texels.data(), texels.size() * 4);
    std::vector<std::uint8_t> file;
    EXPECT_TRUE(d3dxtex::EncodeImageFile(image, D3DXIFF_DDS, file).Ok());
    return std::string(file.begin(), file.end());
}

// Records what the device tells it; a video re-registers at its reset unless told not to.
class RecordingClient : public CDeviceLossClient
{
public:
    // Without videoOf the client only writes to the journal. The journal is kept by reference, so
    // it must outlive the client.
    RecordingClient(std::vector<std::string>& journal, std::string name, CGraphicsDevice* videoOf = nullptr)
        : m_Journal(journal), m_sName(std::move(name)), m_pVideoOf(videoOf)
    {
    }
    void OnLostDevice() override { m_Journal.push_back(m_sName + " lost"); }
    void OnResetDevice() override
    {
        m_Journal.push_back(m_sName + " reset");
        if (m_pVideoOf && reRegisters)
        {
            // This changes the device's video lists from inside the device's own reset call, so
            // the walk in OnResetDevice has to cope with an entry leaving the lost list while it
            // is being visited.
            m_pVideoOf->RemoveLostVideo(this);
            m_pVideoOf->AddActiveVideo(this);
        }
    }
    // When false, the client is still on the lost list after its reset call returns, which is how
    // a test checks that the reset ends anyway.
    bool reRegisters = true;

private:
    // Shared by several clients, so the order of calls across them can be compared as one list.
    std::vector<std::string>& m_Journal;
    std::string m_sName;
    CGraphicsDevice* m_pVideoOf;
};

TEST_F(GraphicsDeviceTest, InitializeTakesTheSurfacesAndSetsTheDefaultDeclaration)
{
    EXPECT_EQ(m_Device.get(), GetGraphicsDevice());
    EXPECT_EQ(1, m_Device->IsReady());
    EXPECT_EQ(800u, m_Device->GetBackBufferDesc().Width);
    EXPECT_EQ(600u, m_Device->GetBackBufferDesc().Height);
    ASSERT_NE(nullptr, m_Device->GetBackBufferSurface());
    ASSERT_NE(nullptr, m_Device->GetDepthStencilSurface());
    CWGraphicsVertexDeclaration* bound = nullptr;
    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->GetVertexDeclaration(&bound));
    EXPECT_EQ(m_Device->GetDefaultVertexDeclaration(), bound);
    // The getter handed out a reference, which is given back here.
    bound->Release();
    D3DXMATRIX view;
    m_Device->GetViewMatrix(&view);
    // Two elements stand for the whole matrix: before a view is set, it is expected to be the
    // identity.
    EXPECT_EQ(1.0f, view._11);
    EXPECT_EQ(0.0f, view._12);

    const D3DVIEWPORT9 viewport{10, 20, 300, 200, 0.0f, 1.0f};
    EXPECT_EQ(1, m_Device->SetViewport(&viewport));
    EXPECT_EQ(1, m_Device->IsViewportSet());
    EXPECT_EQ(300u, m_Device->GetViewport().Width);
}

// Stands outside the fixture because the start itself is under test, so it picks the backend on
// its own. After a failed start the context and wrapper must be null again, and the same object
// must be able to start once the description is complete.
TEST(GraphicsDeviceStart, AFailedStartShutsDownCleanly)
{
    SetD3D9Backend(D3D9Backend::Null);
    CGraphicsDevice device;
    TWindowDesc noWindow; // no window procedure: no window class, no window
    noWindow.nWidth = 640;
    noWindow.nHeight = 360;
    EXPECT_EQ(0, device.Initialize(&noWindow));
    EXPECT_EQ(nullptr, device.GetContext());
    EXPECT_EQ(nullptr, device.GetDeviceWrapper());
    EXPECT_EQ(0, device.IsReady());
    noWindow.pfnWndProc = DefaultWindowProcedure;
    EXPECT_EQ(1, device.Initialize(&noWindow));
}

// Shows that the cache matches on the creation parameters and, among equal ones, hands out the
// texture recycled first.
TEST_F(GraphicsDeviceTest, SpareTexturesAreTakenByTheirParametersFirstInFirstOut)
{
    const auto acquire = [&](UINT size)
    { return m_Device->AcquireTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT); };
    CWGraphicsTexture* a = acquire(256);
    CWGraphicsTexture* b = acquire(256);
    CWGraphicsTexture* other = acquire(128);
    CWGraphicsTexture* d = acquire(256);
    for (CWGraphicsTexture* texture : {a, b, other, d})
    {
        // The handle takes over the reference from AcquireTexture. Recycling moves it on to the
        // cache and empties the handle, so releasing the handle leaves the texture alive.
        auto* handle = new CTextureHandle("RT", texture, CTextureHandle::kLoadNever);
        m_Device->RecycleTexture(handle);
        EXPECT_EQ(nullptr, handle->GetTexture());
        handle->Release();
    }
    EXPECT_EQ(4, m_Device->GetTextureCacheSize());
    // The cache holds a, b, other, d in that order. Requests for 256 give a, b and then d, passing
    // over the 128 texture, which stays until its own size is asked for.
    EXPECT_EQ(a, acquire(256));
    EXPECT_EQ(b, acquire(256));
    EXPECT_EQ(d, acquire(256));
    EXPECT_EQ(other, acquire(128));
    EXPECT_EQ(0, m_Device->GetTextureCacheSize());

    CWGraphicsTexture* spare = acquire(256);
    auto* handle = new CTextureHandle("RT", spare, CTextureHandle::kLoadNever);
    m_Device->RecycleTexture(handle);
    handle->Release();
    // Size, levels, usage and pool equal those of the spare; the format alone rules it out, so a
    // new texture is made and the cache still holds one.
    CWGraphicsTexture* differs =
        m_Device->AcquireTexture(256, 256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT); // one parameter differs
    EXPECT_NE(spare, differs);
    EXPECT_EQ(1, m_Device->GetTextureCacheSize());
    m_Device->RecycleTexture(nullptr);
    // The spare is missing from this list because its reference now lies in the device's cache.
    // The others were handed back to the test and are its to release.
    for (CWGraphicsTexture* texture : {a, b, other, d, differs})
        texture->Release();
}

TEST_F(GraphicsDeviceTest, TexturesFoundNowhereAreReportedUnlessSilent)
{
    MessageBoxScript boxes;
    // A non-null start value, so that finding null afterwards proves the failed load wrote to the
    // handle.
    CTextureHandle* handle = reinterpret_cast<CTextureHandle*>(0x1);
    EXPECT_EQ(0, m_Device->LoadTexture("Nope.dds", &handle, 0, D3DFMT_UNKNOWN));
    EXPECT_EQ(nullptr, handle);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Texture Nope.dds not found", boxes.Shown()[0].text);

    handle = reinterpret_cast<CTextureHandle*>(0x1);
    // The third argument is now 1, which silences the message: the count of boxes stays at the one
    // shown before.
    EXPECT_EQ(0, m_Device->LoadTexture("Nope.dds", &handle, 1, D3DFMT_UNKNOWN));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(1u, boxes.Shown().size());

    // A file that is there but cannot be made into a texture fails without a message.
    WriteContent("Data/Textures/Damaged.dds", "DDS not really");
    // The file starts with the four DDS signature bytes but has no valid header after them, so it
    // is found and then fails to decode.
    EXPECT_EQ(0, m_Device->LoadTexture("Damaged.dds", &handle, 0, D3DFMT_UNKNOWN));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(1u, boxes.Shown().size());
}

// A name is good either as a path from the working folder or as a file in Data/Textures. The
// handle keeps the path where the file was found, so Red.dds reports the folder as well.
TEST_F(GraphicsDeviceTest, TexturesLoadByNameOrFromTheTexturesFolder)
{
    WriteContent("Data/Textures/Red.dds",
                 DdsFile(2, 2, {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}));
    WriteContent("Elsewhere/Blue.dds", DdsFile(4, 2, std::vector<std::uint32_t>(8, 0xFF0000FFu)));
    CTextureHandle* red = nullptr;
    CTextureHandle* blue = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Red.dds", &red, 0, D3DFMT_UNKNOWN));
    ASSERT_EQ(1, m_Device->LoadTexture("Elsewhere/Blue.dds", &blue, 0, D3DFMT_UNKNOWN));
    EXPECT_STREQ("Data/Textures/Red.dds", red->GetFileName().c_str());
    EXPECT_STREQ("Elsewhere/Blue.dds", blue->GetFileName().c_str());
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, blue->GetTexture()->GetLevelDesc(0, &desc));
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool); // kept through a device reset
    // The full mip chain of a 4 x 2 picture: 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(3u, blue->GetTexture()->GetLevelCount());
    EXPECT_EQ(2, m_Device->GetTextureHandleCount());
    red->Release();
    blue->Release();
    // The device counts handles without keeping them alive: the last release takes a handle off
    // its list.
    EXPECT_EQ(0, m_Device->GetTextureHandleCount());
}

TEST_F(GraphicsDeviceTest, ContentRectBoundsTheNonZeroPixels)
{
    CWGraphicsTexture* source = nullptr;
    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                             &source));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(1, source->LockRect(0, &locked, nullptr, 0));
    // Cleared row by row, since the pitch may be wider than the 256 bytes that 64 pixels take.
    for (UINT y = 0; y < 64; ++y)
        std::memset(static_cast<BYTE*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch), 0, 64 * 4);
    source->UnlockRect(0);

    // Both outputs start with values the function has to overwrite, so an untouched result would
    // fail the checks.
    RECT box{1, 1, 1, 1};
    CWGraphicsTexture* cropped = reinterpret_cast<CWGraphicsTexture*>(0x1);
    EXPECT_EQ(&box, ComputeTextureContentRect(&box, source, &cropped));
    EXPECT_EQ(0, box.left + box.top + box.right + box.bottom); // an empty image has an empty box
    EXPECT_EQ(nullptr, cropped);

    ASSERT_EQ(1, source->LockRect(0, &locked, nullptr, 0));
    // Sets one pixel at x 10, y 20. Right and bottom are exclusive, so the box becomes 10, 20, 11,
    // 21 and the cropped copy is 1 x 1.
    reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) +
                                     20 * static_cast<UINT>(locked.Pitch))[10] = 0x80123456u;
    source->UnlockRect(0);
    ComputeTextureContentRect(&box, source, &cropped);
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(20, box.top);
    EXPECT_EQ(11, box.right);
    EXPECT_EQ(21, box.bottom);
    ASSERT_NE(nullptr, cropped);
    D3DSURFACE_DESC desc{};
    cropped->GetLevelDesc(0, &desc);
    EXPECT_EQ(1u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    ASSERT_EQ(1, cropped->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0x80123456u, *static_cast<std::uint32_t*>(locked.pBits));
    cropped->UnlockRect(0);
    // The cropped texture is a separate one that belongs to the caller.
    cropped->Release();
    source->Release();
}

// Adding a client twice must notify it once, and removing one that was never added must neither
// fail nor disturb the list.
TEST_F(GraphicsDeviceTest, ListsIgnoreDuplicatesAndStrangers)
{
    std::vector<std::string> journal;
    RecordingClient object(journal, "object");
    RecordingClient stranger(journal, "stranger");
    m_Device->AddRenderObject(&object);
    m_Device->AddRenderObject(&object);
    m_Device->RemoveRenderObject(&stranger);
    m_Device->OnLostDevice();
    EXPECT_EQ((std::vector<std::string>{"object lost"}), journal);
    ASSERT_EQ(1, m_Device->OnResetDevice());
    // The client is a local variable and the device outlives the test body, so it must leave the
    // list before it goes out of scope.
    m_Device->RemoveRenderObject(&object);
}

// Sets up four handles that differ in pool and load kind, plus clients in three lists, then
// follows them through one loss and one reset.
TEST_F(GraphicsDeviceTest, LossAndResetWalkEveryListInOrder)
{
    WriteContent("Data/Textures/Red.dds", DdsFile(2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000u)));
    CTextureHandle* loaded = nullptr;
    ASSERT_EQ(1, m_Device->LoadTexture("Red.dds", &loaded, 0, D3DFMT_UNKNOWN));
    CWGraphicsTexture* loadedTexture = loaded->GetTexture();
    // A picture file's texture that someone made in the default pool: the reset takes it.
    auto* reloaded = new CTextureHandle(
        "Data/Textures/Red.dds", m_Device->AcquireTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
        CTextureHandle::kLoad2D);
    CWGraphicsTexture* managedTexture = nullptr;
    ASSERT_EQ(1, m_Device->GetDeviceWrapper()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                             &managedTexture));
    auto* managed = new CTextureHandle("Managed", managedTexture, CTextureHandle::kLoadNever);
    auto* spare =
        new CTextureHandle("RT", m_Device->AcquireTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT),
                           CTextureHandle::kLoadNever);
    // The texture goes to the spare cache while the empty handle stays registered. It is therefore
    // the fourth handle counted below, and the loss has to empty the cache too.
    m_Device->RecycleTexture(spare);

    std::vector<std::string> journal;
    RecordingClient target(journal, "target");
    RecordingClient object(journal, "object");
    RecordingClient video(journal, "video", m_Device.get());
    RecordingClient stubbornVideo(journal, "stubborn", m_Device.get());
    stubbornVideo.reRegisters = false;
    m_Device->AddRenderTarget(&target);
    m_Device->AddRenderObject(&object);
    m_Device->AddActiveVideo(&video);
    m_Device->AddActiveVideo(&stubbornVideo);

    // Videos change lists at a loss, from active to lost, and are told after the render targets
    // and render objects.
    m_Device->OnLostDevice();
    EXPECT_EQ(0, m_Device->IsReady());
    EXPECT_EQ(nullptr, m_Device->GetBackBufferSurface());
    EXPECT_EQ(0, m_Device->GetTextureCacheSize());
    EXPECT_EQ(0, m_Device->GetTextureHandleCount());
    EXPECT_EQ(4, m_Device->GetLostTextureHandleCount());
    EXPECT_EQ(nullptr, reloaded->GetTexture());       // default pool: let go
    EXPECT_EQ(loadedTexture, loaded->GetTexture());   // read from a file: managed pool, kept
    EXPECT_EQ(managedTexture, managed->GetTexture()); // managed pool: kept
    EXPECT_EQ(0, m_Device->GetActiveVideoCount());
    EXPECT_EQ(2, m_Device->GetLostVideoCount());
    EXPECT_EQ((std::vector<std::string>{"target lost", "object lost", "video lost", "stubborn lost"}),
              journal);

    journal.clear();
    // The order differs from the loss: videos are now told before render objects, so an object's
    // reset runs after the videos have had theirs.
    ASSERT_EQ(1, m_Device->OnResetDevice());
    EXPECT_EQ(1, m_Device->IsReady());
    EXPECT_NE(nullptr, m_Device->GetBackBufferSurface());
    EXPECT_EQ(4, m_Device->GetTextureHandleCount());
    EXPECT_EQ(0, m_Device->GetLostTextureHandleCount());
    ASSERT_NE(nullptr, reloaded->GetTexture()); // read from its file again
    EXPECT_EQ(loadedTexture, loaded->GetTexture());
    EXPECT_EQ(1, m_Device->GetActiveVideoCount());
    EXPECT_EQ(0, m_Device->GetLostVideoCount()); // the stubborn video cannot keep the reset going
    EXPECT_EQ((std::vector<std::string>{"target reset", "video reset", "stubborn reset", "object reset"}),
              journal);

    m_Device->RemoveRenderTarget(&target);
    m_Device->RemoveRenderObject(&object);
    // The stubborn video needs no removal: it is neither on the active list nor on the lost one by
    // now.
    m_Device->RemoveActiveVideo(&video);
    loaded->Release();
    reloaded->Release();
    managed->Release();
    spare->Release();
}

// Direct3D 9 refuses a reset while a default-pool resource is alive. The held texture belongs to
// no handle and is not in the cache, so the loss cannot free it.
TEST_F(GraphicsDeviceTest, AResetBlockedByAHeldDefaultPoolTextureLeavesTheDeviceLost)
{
    CWGraphicsTexture* held = m_Device->AcquireTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    auto* handle = new CTextureHandle("Held", nullptr, CTextureHandle::kLoadNever);
    m_Device->OnLostDevice();
    EXPECT_EQ(0, m_Device->OnResetDevice());
    EXPECT_EQ(0, m_Device->IsReady());
    EXPECT_EQ(1, m_Device->GetLostTextureHandleCount());
    held->Release();
    // The reset can be tried again without another loss, and it then moves the waiting handle back
    // to the live list.
    ASSERT_EQ(1, m_Device->OnResetDevice());
    EXPECT_EQ(1, m_Device->GetTextureHandleCount());
    handle->Release(); // leaves whichever list it is in
    EXPECT_EQ(0, m_Device->GetTextureHandleCount());
}

// The handle takes over the first reference and the test adds a second. The loss drops the count
// from 2 to 1, so the last release returns 0; a handle that kept or doubly released its reference
// would change that number.
TEST_F(GraphicsDeviceTest, HandlesLetGoOfDefaultPoolTexturesOthersStillHold)
{
    CWGraphicsTexture* texture = m_Device->AcquireTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    texture->AddRef(); // someone else holds it too
    auto* handle = new CTextureHandle("Shared", texture, CTextureHandle::kLoadNever);
    handle->OnLostDevice();
    EXPECT_EQ(nullptr, handle->GetTexture()); // forgotten although the texture lives on
    handle->Release();
    EXPECT_EQ(0u, texture->Release());
}

// The file RT exists under the handle's exact name, so the empty handle is due to its load kind.
// The second handle, of a kind that loads, proves that the same file is readable.
TEST_F(GraphicsDeviceTest, AHandleOfKindThreeNeverReadsAFile)
{
    WriteContent("RT", DdsFile(1, 1, {0xFFFFFFFFu}));
    auto* handle = new CTextureHandle("RT", nullptr, CTextureHandle::kLoadNever);
    handle->Load();
    EXPECT_EQ(nullptr, handle->GetTexture());
    auto* loadable = new CTextureHandle("RT", nullptr, CTextureHandle::kLoad2D);
    loadable->Load();
    EXPECT_NE(nullptr, loadable->GetTexture());
    handle->Release();
    loadable->Release();
}

} // namespace
