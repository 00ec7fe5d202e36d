#pragma once

// Shared by the graphics tests: a fresh working folder and log per test, and a Direct3D device of the
// null backend (or OpenGL) with the engine's device wrapper around it.

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "coreengine/Graphics/D3DDevice.h"
#include "platform/d3d9/D3D9.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace graphics_test
{

class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override { RestartDebugLogFile(); }
    void TearDown() override { RestartDebugLogFile(); }

    std::string LogText() const { return testkit::ReadWholeFile(m_Dir.Path() / "debug.txt"); }
    // How often the text occurs in the log.
    int LogCount(const std::string& text) const;

    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

D3DPRESENT_PARAMETERS WindowedParameters(UINT width, UINT height);

// A windowed 64 x 64 device with a depth-stencil surface and its wrapper.
class DeviceTest : public LoggedTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The object's reference count, measured without changing it.
    static ULONG CountOf(IUnknown* object);

    D3D9Backend m_Backend = D3D9Backend::Null;
    IDirect3D9* m_pDirect3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    std::unique_ptr<CD3DDevice> m_Wrapper;
    D3DPRESENT_PARAMETERS m_Parameters{};
};

} // namespace graphics_test
