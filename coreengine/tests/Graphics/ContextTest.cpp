/*
 * Tests how the graphics context filters display modes, picks one for a request, and then opens
 * the window, creates the device, presents and resets. The ContextModes tests work on a mode list
 * set by hand and create no device. The ContextTest fixture selects the null Direct3D backend and
 * gives it four modes before Create is called, because device creation fills the context's list
 * from there. TestContext records each creation attempt and can make the next ones fail.
 */
#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/tests/Graphics/GraphicsTestSupport.h"
#include "platform/d3d9/D3D9TestHooks.h"

#include <memory>
#include <vector>

namespace
{

using graphics_test::LoggedTest;

// Hands every message to the default procedure, which destroys the window on WM_CLOSE; the pump
// test depends on that.
LRESULT GameWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Mode
{
    UINT width;
    UINT height;
    UINT rate;
};

// A context whose mode list and device creation the test controls.
class TestContext : public CGraphicsContextDX9
{
public:
    void SetModes(const std::vector<Mode>& modes)
    {
        m_Resolutions.RemoveAll();
        UINT index = 0;
        for (const Mode& mode : modes)
            m_Resolutions.Add(TGraphicsResolution{mode.width, mode.height, mode.rate, index++});
    }
    std::vector<Mode> Modes() const
    {
        std::vector<Mode> modes;
        for (int i = 0; i < GetResolutionCount(); ++i)
            modes.push_back(
                {GetResolution(i)->nWidth, GetResolution(i)->nHeight, GetResolution(i)->nRefreshRate});
        return modes;
    }

    // How many of the next creation calls fail; each failure counts it down.
    int failingCreations = 0;
    std::vector<D3DPRESENT_PARAMETERS> attempts;

protected:
    HRESULT CallCreateDevice(IDirect3DDevice9** ppDevice) override
    {
        // Recorded before the outcome is decided, so failed attempts are listed too. A copy is
        // needed because the context changes the same parameters for its retry.
        attempts.push_back(m_PresentParameters);
        if (failingCreations > 0)
        {
            --failingCreations;
            return D3DERR_NOTAVAILABLE;
        }
        return CGraphicsContextDX9::CallCreateDevice(ppDevice);
    }
};

// Has to live in the namespace of Mode, where argument-dependent lookup finds it when vectors of
// modes are compared.
bool operator==(const Mode& a, const Mode& b)
{
    return a.width == b.width && a.height == b.height && a.rate == b.rate;
}

void PrintTo(const Mode& mode, std::ostream* out)
{
    *out << mode.width << "x" << mode.height << "@" << mode.rate;
}

// A rate of 0 asks for a window, another rate for full screen.
TWindowDesc Desc(UINT width, UINT height, UINT rate = 0, UINT sync = 0)
{
    TWindowDesc desc;
    desc.pfnWndProc = GameWindowProcedure;
    desc.nX = 40;
    desc.nY = 30;
    desc.nWidth = width;
    desc.nHeight = height;
    desc.nRefreshRate = rate;
    desc.nVerticalSync = sync;
    return desc;
}

// One mode stays per size: 59 Hz wins wherever it stands in the list, otherwise one 60 Hz mode,
// and a size with neither vanishes. So 60, 75, 59 leaves 59, while 800x600 at 70 and 75 leaves
// nothing. The remaining modes keep the adapter's order.
TEST(ContextModes, DuplicatesReduceToTheFiftyNineOrSixtyHertzMode)
{
    const struct
    {
        std::vector<Mode> adapter;
        std::vector<Mode> kept;
    } cases[] = {
        {{{1920, 1080, 59}, {1920, 1080, 60}, {1920, 1080, 75}}, {{1920, 1080, 59}}},
        {{{1920, 1080, 59}, {1920, 1080, 60}, {1920, 1080, 60}}, {{1920, 1080, 59}}},
        {{{1920, 1080, 60}, {1920, 1080, 75}, {1920, 1080, 59}}, {{1920, 1080, 59}}},
        {{{1920, 1080, 60}, {1920, 1080, 60}}, {{1920, 1080, 60}}},
        {{{800, 600, 70}, {800, 600, 75}}, {}},
        {{{1280, 720, 60}, {800, 600, 72}, {1920, 1080, 60}, {1280, 720, 75}, {1366, 768, 59}},
         {{1280, 720, 60}, {1920, 1080, 60}, {1366, 768, 59}}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        TestContext context;
        context.SetModes(c.adapter);
        context.RemoveDuplicateModes();
        EXPECT_EQ(c.kept, context.Modes());
    }
}

// The score is the width difference plus the height difference, and the lowest wins. For 1366x768,
// the mode 1360x768 gives 6 + 0 = 6 and 1280x720 gives 86 + 48 = 134. A request below every mode
// gets the first in the list.
TEST(ContextModes, TheRequestedSizeOrTheClosestSmallerOneIsChosen)
{
    const std::vector<Mode> adapter = {{1280, 720, 60}, {1360, 768, 60}, {1920, 1080, 59}};
    const struct
    {
        TWindowDesc asked;
        Mode given;
        int index;
    } cases[] = {
        {Desc(1366, 768), {1360, 768, 0}, 1},        // scores 6 against 134
        {Desc(1920, 1080, 60), {1920, 1080, 59}, 2}, // full screen takes the mode's rate
        {Desc(1920, 1080, 0), {1920, 1080, 0}, 2},   // a window keeps rate 0
        {Desc(320, 200), {1280, 720, 0}, 0},         // smaller than every mode: the first
        {Desc(4000, 3000, 75), {1920, 1080, 59}, 2},
    };
    for (const auto& c : cases)
    {
        TestContext context;
        context.SetModes(adapter);
        // FindDisplayMode writes the chosen size and rate back into the description, so it gets a
        // copy.
        TWindowDesc desc = c.asked;
        context.FindDisplayMode(&desc);
        EXPECT_EQ(c.given, (Mode{desc.nWidth, desc.nHeight, desc.nRefreshRate}));
        EXPECT_EQ(c.index, context.GetCurrentMode().nIndex);
        EXPECT_EQ(desc.nWidth, context.GetCurrentMode().nWidth);
    }
}

// With an empty list the request becomes 640x360 in a window, even if it asked for full screen,
// and index -1 marks that no mode was chosen.
TEST(ContextModes, WithoutModesTheWindowIsSixForty)
{
    TestContext context;
    TWindowDesc desc = Desc(1920, 1080, 60);
    context.FindDisplayMode(&desc);
    EXPECT_EQ((Mode{640, 360, 0}), (Mode{desc.nWidth, desc.nHeight, desc.nRefreshRate}));
    EXPECT_EQ(-1, context.GetCurrentMode().nIndex);
    EXPECT_EQ(nullptr, context.GetResolution(0));
    EXPECT_EQ(CGraphicsContext::kKindDirect3D9, context.GetKind());
}

class ContextTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        SetD3D9Backend(D3D9Backend::Null);
        const D3DDISPLAYMODE modes[] = {{1280, 720, 60, D3DFMT_X8R8G8B8},
                                        {1280, 720, 75, D3DFMT_X8R8G8B8},
                                        {800, 600, 59, D3DFMT_X8R8G8B8},
                                        {1920, 1080, 60, D3DFMT_X8R8G8B8}};
        D3D9TestSetNullDisplayModes(modes, 4, &modes[3]);
    }
    void TearDown() override
    {
        // The context goes first, while the mode list it was created with is still in place. That
        // list belongs to the backend, not to the fixture, so it is cleared for later tests.
        m_Context.reset();
        D3D9TestSetNullDisplayModes(nullptr, 0, nullptr);
        LoggedTest::TearDown();
    }

    CWGraphicsDevice* Create(TWindowDesc desc)
    {
        // Kept in a member because creation writes the granted mode back, and tests read it from
        // m_Desc.
        m_Desc = desc;
        return m_Context->CreateDevice(&m_Desc);
    }

    std::unique_ptr<TestContext> m_Context = std::make_unique<TestContext>();
    TWindowDesc m_Desc;
};

TEST_F(ContextTest, DeviceCreationListsModesOpensTheWindowAndWrapsTheDevice)
{
    CWGraphicsDevice* device = Create(Desc(1280, 720));
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(device, m_Context->GetDeviceWrapper());
    EXPECT_EQ(gGlobalD3DDevice, device);
    // The list is logged before duplicates are dropped, so the 75 Hz mode still shows up as number
    // 1 although three of the four modes remain.
    EXPECT_EQ(1, LogCount("CGraphicsContextDX9::PopulateResolutions: 1): 1280x720 (75 ref)\n"));
    EXPECT_EQ(3, m_Context->GetResolutionCount());
    EXPECT_NE(nullptr, m_Context->GetWindow());
    EXPECT_EQ(m_Context->GetWindow(), gMainWindow);
    EXPECT_EQ(TRUE, IsWindowVisible(gMainWindow));
    EXPECT_NE(nullptr, m_Context->GetEventQuery());

    const D3DPRESENT_PARAMETERS& p = m_Context->GetPresentParameters();
    EXPECT_EQ(1280u, p.BackBufferWidth);
    EXPECT_EQ(720u, p.BackBufferHeight);
    EXPECT_EQ(D3DFMT_A8R8G8B8, p.BackBufferFormat);
    EXPECT_EQ(2u, p.BackBufferCount);
    EXPECT_EQ(D3DSWAPEFFECT_FLIP, p.SwapEffect);
    EXPECT_EQ(m_Context->GetWindow(), p.hDeviceWindow);
    EXPECT_EQ(TRUE, p.Windowed);
    EXPECT_EQ(TRUE, p.EnableAutoDepthStencil);
    EXPECT_EQ(D3DFMT_D24S8, p.AutoDepthStencilFormat);
    EXPECT_EQ(0u, p.FullScreen_RefreshRateInHz);
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, p.PresentationInterval);

    m_Context->Destroy();
    EXPECT_EQ(nullptr, gMainWindow);
    EXPECT_EQ(nullptr, gGlobalD3DDevice);
}

TEST_F(ContextTest, FullScreenWithVerticalSync)
{
    ASSERT_NE(nullptr, Create(Desc(1280, 720, 75, 1)));
    const D3DPRESENT_PARAMETERS& p = m_Context->GetPresentParameters();
    EXPECT_EQ(FALSE, p.Windowed);
    EXPECT_EQ(60u, p.FullScreen_RefreshRateInHz); // the 75 Hz mode was dropped
    EXPECT_EQ(60u, m_Desc.nRefreshRate);
    EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, p.PresentationInterval);
    EXPECT_EQ(static_cast<LONG>(WS_POPUP), GetWindowLongW(m_Context->GetWindow(), GWL_STYLE));
}

TEST_F(ContextTest, AFailedCreationFallsBackToAPlainWindowOnce)
{
    // After one failure the context retries with a window at rate 0, without vertical sync and no
    // larger than 1280x720, whatever was asked.
    m_Context->failingCreations = 1;
    ASSERT_NE(nullptr, Create(Desc(1920, 1080, 60, 1)));
    ASSERT_EQ(2u, m_Context->attempts.size());
    EXPECT_EQ(FALSE, m_Context->attempts[0].Windowed);
    // This refers into attempts, so it must not be used after the next Create, which appends there
    // and may move the elements.
    const D3DPRESENT_PARAMETERS& retry = m_Context->attempts[1];
    EXPECT_EQ(TRUE, retry.Windowed);
    EXPECT_EQ(0u, retry.FullScreen_RefreshRateInHz);
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, retry.PresentationInterval);
    EXPECT_LE(retry.BackBufferWidth, 1280u);
    EXPECT_LE(retry.BackBufferHeight, 720u);
    EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU), GetWindowLongW(m_Context->GetWindow(), GWL_STYLE));

    // Two failures use up both the first attempt and the fallback; there is no third.
    m_Context->failingCreations = 2;
    EXPECT_EQ(nullptr, Create(Desc(1280, 720)));
}

TEST_F(ContextTest, NoWindowMeansNoDeviceAndTheNextAttemptStillWorks)
{
    TWindowDesc noProcedure = Desc(1280, 720);
    noProcedure.pfnWndProc = nullptr;
    EXPECT_EQ(nullptr, Create(noProcedure));
    EXPECT_EQ(nullptr, m_Context->GetWindow());
    EXPECT_EQ(nullptr, m_Context->CreateDevice(nullptr));
    EXPECT_NE(nullptr, Create(Desc(800, 600)));
}

TEST_F(ContextTest, ThePumpReturnsZeroOnQuitAndWhenTheWindowIsGone)
{
    ASSERT_NE(nullptr, Create(Desc(800, 600)));
    EXPECT_EQ(1, m_Context->PumpMessages());
    PostQuitMessage(0);
    EXPECT_EQ(0, m_Context->PumpMessages());
    // The call before consumed the quit message, so the pump reports 1 again while the window
    // still exists.
    EXPECT_EQ(1, m_Context->PumpMessages());

    ASSERT_EQ(TRUE, PostMessageW(gMainWindow, WM_CLOSE, 0, 0));
    EXPECT_EQ(0, m_Context->PumpMessages()); // the default procedure destroyed the window
    EXPECT_EQ(FALSE, IsWindow(m_Context->GetWindow()));
}

// Present drops one unreferenced resource per call, so the count goes 2, 1, 0. The last step
// happens even though that call reports a lost device.
TEST_F(ContextTest, PresentReportsDeviceLossAndFreesOneOrphanPerFrame)
{
    CWGraphicsDevice* device = Create(Desc(800, 600));
    ASSERT_NE(nullptr, device);
    auto* registry = static_cast<CD3DDevice*>(device);
    ASSERT_EQ(2, registry->GetResourceCount()); // nobody holds the default surfaces yet
    EXPECT_EQ(S_OK, m_Context->Present());
    EXPECT_EQ(1, registry->GetResourceCount());
    EXPECT_EQ(1, m_Context->WaitForGPU());

    D3D9TestLoseDevice(m_Context->GetD3DDevice(), FALSE);
    EXPECT_EQ(D3DERR_DEVICELOST, m_Context->Present());
    EXPECT_EQ(0, registry->GetResourceCount());
}

// SetDisplayMode changes the present parameters and the window at once, but the back buffer keeps
// its old size until ResetDevice.
TEST_F(ContextTest, DisplayModeChangesTakeEffectAtTheReset)
{
    CWGraphicsDevice* device = Create(Desc(1280, 720));
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, m_Context->SetDisplayMode(800, 600, 0, 1));
    const D3DPRESENT_PARAMETERS& p = m_Context->GetPresentParameters();
    EXPECT_EQ(800u, p.BackBufferWidth);
    EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, p.PresentationInterval);
    RECT client{};
    ASSERT_EQ(TRUE, GetClientRect(m_Context->GetWindow(), &client));
    EXPECT_EQ(800, client.right);

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D_OK, m_Context->GetD3DDevice()->GetRenderTarget(0, &backBuffer));
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    // Direct3D 9 refuses a reset while the application still holds a back buffer reference, so it
    // is released before ResetDevice.
    backBuffer->Release();
    EXPECT_EQ(1280u, desc.Width); // not reset yet

    ASSERT_EQ(1, m_Context->ResetDevice());
    CWGraphicsSurface* newBackBuffer = nullptr;
    ASSERT_EQ(1, device->GetRenderTarget(0, &newBackBuffer));
    ASSERT_NE(nullptr, newBackBuffer);
    ASSERT_EQ(1, newBackBuffer->GetDesc(&desc));
    EXPECT_EQ(800u, desc.Width);
    EXPECT_EQ(600u, desc.Height);
    newBackBuffer->Release();
    EXPECT_NE(nullptr, m_Context->GetEventQuery());
}

// The caller owns the returned context, which answers these questions before a device exists.
TEST_F(ContextTest, CreateContextMakesTheDirect3D9Context)
{
    std::unique_ptr<CGraphicsContext> context(CreateContextDX9());
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(CGraphicsContext::kKindDirect3D9, context->GetKind());
    EXPECT_EQ(0, context->ResourcesSurviveReset());
    EXPECT_EQ(1, context->GraphicsLoaderThreadAllowed());
}

} // namespace
