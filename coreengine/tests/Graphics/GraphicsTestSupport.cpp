/*
 * Brings up a bare Direct3D device with its wrapper for a test and takes both down again, beside
 * helpers that count log text and references.
 */
#include "coreengine/tests/Graphics/GraphicsTestSupport.h"

namespace graphics_test
{

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The text must not be empty,
// because the search moves on by its length.
int LoggedTest::LogCount(const std::string& text) const
{
    const std::string log = LogText();
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
}

void DeviceTest::SetUp()
{
    LoggedTest::SetUp();
    // The backend must be chosen before Direct3D is created.
    SetD3D9Backend(m_Backend);
    m_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, m_pDirect3D);
    m_Parameters = WindowedParameters(64, 64);
    ASSERT_EQ(D3D_OK, m_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                                &m_Parameters, &m_pDevice));
    m_Wrapper.reset(CreateD3DDeviceWrapper(m_pDevice));
    ASSERT_NE(nullptr, m_Wrapper);
}

void DeviceTest::TearDown()
{
    // The wrapper goes before the device it wraps. The null checks matter because TearDown also
    // runs after a failed SetUp.
    m_Wrapper.reset();
    if (m_pDevice)
        m_pDevice->Release();
    if (m_pDirect3D)
        m_pDirect3D->Release();
    LoggedTest::TearDown();
}

ULONG DeviceTest::CountOf(IUnknown* object)
{
    // Release returns the count that remains, which is the one from before AddRef.
    object->AddRef();
    return object->Release();
}

} // namespace graphics_test
