/*
 * Gives each graphics test a CGraphicsDevice of its own, working in a temporary folder. SetUp
 * passes on the backend, folders and window size before Initialize, so a derived fixture must
 * choose its backend and size before calling it. The helpers supply a small effect source and
 * content files with a chosen age.
 */
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <chrono>

namespace graphics_test
{

LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The two techniques share their shaders and differ only in that the first turns alpha blending
// on. With the default values the pixel shader gives white: 1 * (1 + 0).
std::string PlainEffectText(const std::string& firstTechnique, const std::string& secondTechnique)
{
    return "float4 Color = {1, 1, 1, 1};\n"
           "float Amount = 0;\n"
           "vertexshader V\n%{\n"
           "layout(location = D3D9_POSITION0) in vec4 position;\n"
           "void main() { gl_Position = position; }\n%}\n"
           "pixelshader P\n%{\n"
           "uniform vec4 Color;\nuniform float Amount;\n"
           "void main() { d3d9_FragColor = Color * (1.0 + Amount); }\n%}\n"
           "technique " +
           firstTechnique +
           "\n{\n    pass P0\n    {\n        VertexShader = V;\n        PixelShader = P;\n"
           "        AlphaBlendEnable = true;\n    }\n}\n"
           "technique " +
           secondTechnique +
           "\n{\n    pass P0\n    {\n        VertexShader = V;\n        PixelShader = P;\n    }\n}\n";
}

void GraphicsDeviceTest::SetUp()
{
    LoggedTest::SetUp();
    SetD3D9Backend(m_Backend);
    std::filesystem::create_directories(m_Dir.Path() / "cache");
    m_Device = std::make_unique<CGraphicsDevice>();
    m_Device->SetContentFolders("Data/Shaders/", "Data/Textures/");
    m_Device->SetEffectCacheFolder((m_Dir.Path() / "cache/").string().c_str());
    m_Desc.pfnWndProc = DefaultWindowProcedure;
    m_Desc.nWidth = m_nWidth;
    m_Desc.nHeight = m_nHeight;
    ASSERT_EQ(1, m_Device->Initialize(&m_Desc));
}

void GraphicsDeviceTest::TearDown()
{
    // The device goes before the base class is torn down, so it is destroyed while the base's
    // set-up still stands.
    m_Device.reset();
    LoggedTest::TearDown();
}

std::filesystem::path GraphicsDeviceTest::WriteContent(const std::string& relative, const std::string& bytes,
                                                       int secondsFromNow)
{
    const std::filesystem::path path = m_Dir.WriteFile(relative, bytes);
    // Setting the time directly lets a test make a file newer, or with a negative value older,
    // without waiting.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(secondsFromNow));
    return path;
}

} // namespace graphics_test
