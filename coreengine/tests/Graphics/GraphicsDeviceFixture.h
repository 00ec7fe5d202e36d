#pragma once

// A graphics device brought up on the null Direct3D backend (or OpenGL) in a fresh working folder,
// with its content folders and effect cache inside it.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/tests/Graphics/GraphicsTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace graphics_test
{

LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A plain effect: one parameter "Color", one "Amount" float, techniques named as given, the first
// turning alpha blending on in its pass.
std::string PlainEffectText(const std::string& firstTechnique = "Plain",
                            const std::string& secondTechnique = "Other");

class GraphicsDeviceTest : public LoggedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a content file under the working folder and sets its write time that many seconds
    // from now.
    std::filesystem::path WriteContent(const std::string& relative, const std::string& bytes,
                                       int secondsFromNow = 0);

    D3D9Backend m_Backend = D3D9Backend::Null;
    UINT m_nWidth = 800;
    UINT m_nHeight = 600;
    std::unique_ptr<CGraphicsDevice> m_Device;
    TWindowDesc m_Desc;
};

} // namespace graphics_test
