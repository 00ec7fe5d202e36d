// The adapter's display modes: the null device's list can be set by tests; the OpenGL device reads
// SDL's, where a refresh rate of 0 (unknown) is reported as 60 Hz.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/core/DisplayModeList.h"
#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cstdlib>
#include <string>

namespace
{
using d3d9test::Ref;

// Covers the injected list from both ends: how it is counted and enumerated, and how it limits
// full-screen creation.
TEST(DisplayModes, NullAdapterListsTheModesItWasGiven)
{
    const D3DDISPLAYMODE modes[] = {{1280, 720, 60, D3DFMT_X8R8G8B8}, {1360, 768, 59, D3DFMT_X8R8G8B8}};
    const D3DDISPLAYMODE desktop{1360, 768, 59, D3DFMT_X8R8G8B8};
    D3D9TestSetNullDisplayModes(modes, 2, &desktop);
    SetD3D9Backend(D3D9Backend::Null);
    Ref<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    // Clears the injected list as soon as the interface exists, before an assertion can leave the
    // test. The checks below still expect both modes, so the interface must have taken its list at
    // creation.
    D3D9TestSetNullDisplayModes(nullptr, 0, nullptr);
    ASSERT_TRUE(direct3D);

    ASSERT_EQ(2u, direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8));
    // Modes are counted per format, and the injected ones are both X8R8G8B8.
    EXPECT_EQ(0u, direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_R5G6B5));
    D3DDISPLAYMODE mode{};
    // Mode indices start at 0, so 1 is the second and last mode, and 2, tried below, is one past
    // the end.
    ASSERT_EQ(D3D_OK, direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 1, &mode));
    EXPECT_EQ(1360u, mode.Width);
    EXPECT_EQ(59u, mode.RefreshRate);
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 2, &mode));
    ASSERT_EQ(D3D_OK, direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode));
    EXPECT_EQ(768u, mode.Height);

    // A full-screen device needs one of those modes.
    D3DPRESENT_PARAMETERS parameters = d3d9test::WindowedParameters(1360, 768, true);
    // Size and refresh rate match the second injected mode exactly, 1360x768 at 59 Hz.
    parameters.Windowed = FALSE;
    parameters.FullScreen_RefreshRateInHz = 59;
    Ref<IDirect3DDevice9> device;
    EXPECT_EQ(D3D_OK, direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, device.Out()));
}

// The modes depend on the machine, so the test checks properties and not values. The count may be
// 0, in which case the loop checks nothing and the desktop mode still has to be valid.
TEST(DisplayModes, OpenGLAdapterReportsKnownRefreshRates)
{
    SetD3D9Backend(D3D9Backend::OpenGL);
    Ref<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(direct3D);
    const UINT count = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(D3D_OK, direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode));
        EXPECT_GT(mode.RefreshRate, 0u);
        EXPECT_GT(mode.Width, 0u);
    }
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(D3D_OK, direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop));
    EXPECT_GT(desktop.RefreshRate, 0u);
    // A half-float texture can be a render target, while the block-compressed DXT1 below cannot.
    EXPECT_EQ(D3D_OK,
              direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                          D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F));
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                          D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
}

TEST(DisplayModes, AListOfSizesKeepsTheWellFormedOnesAndNamesTheOthers)
{
    using Sizes = std::vector<std::pair<unsigned, unsigned>>;
    // Blanks around an item, a capital X and empty items are accepted without an error, so the
    // second text gives two sizes and no errors. Every item of the sixth-error text, such as a
    // missing side, a zero, a sign or a third number, counts once. In the last text 16384 is the
    // largest side accepted; 16385 and a number too big for 32 bits are refused.
    const struct
    {
        const char* text;
        Sizes sizes;
        std::size_t errors;
    } cases[] = {
        {"1280x720,1600x900,1024x768", Sizes{{1280, 720}, {1600, 900}, {1024, 768}}, 0},
        {" 1280X720 , ,2560x1080,", Sizes{{1280, 720}, {2560, 1080}}, 0},
        {"", Sizes{}, 0},
        {"1280", Sizes{}, 1},
        {"x720,1280x,0x720,1280x-1,12a0x720,1280x720x2", Sizes{}, 6},
        {"16384x16384,16385x100,99999999999x1", Sizes{{16384, 16384}}, 2},
    };
    for (const auto& c : cases)
    {
        const d3d9core::TDisplayModeList list = d3d9core::ParseDisplayModeList(c.text);
        // The order of the text is kept here; sorting shows up in the adapter's list, in the test
        // below.
        EXPECT_EQ(c.sizes, list.sizes) << c.text;
        EXPECT_EQ(c.errors, list.errors.size()) << c.text;
    }
}

TEST(DisplayModes, OpenGLAdapterListsTheSizesOfTheEnvironmentInsteadOfTheDisplays)
{
    ::setenv("RE_DISPLAY_MODES", "1600x900,1024x768,bad,1280x720", 1);
    SetD3D9Backend(D3D9Backend::OpenGL);
    // The variable is set just around this call and removed before the first assertion, so it
    // cannot leak into other tests. The sizes must therefore be read while the interface is
    // created.
    Ref<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    ::unsetenv("RE_DISPLAY_MODES");
    ASSERT_TRUE(direct3D);
    std::string sizes;
    const UINT count = direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(D3D_OK, direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode));
        EXPECT_GT(mode.RefreshRate, 0u);
        sizes += std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + " ";
    }
    // The adapter lists the sizes in ascending order, not in the order of the variable, and the
    // malformed item "bad" is dropped without spoiling the others.
    EXPECT_EQ("1024x768 1280x720 1600x900 ", sizes);
}

} // namespace
