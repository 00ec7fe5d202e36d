// The sample event on OpenGL (under the display the tests run on, xvfb-run -a), in the build folder
// where Data/ is: a device loss injected between two frames, the game's resources taken down and
// brought back through the game's own pause and resume, and the frame after the reset shows the
// picture of the frame before the loss.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameManager.h"
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"
#include "tools/levelshot/LevelShot.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

struct TFreeImage
{
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using TImage = std::unique_ptr<unsigned char, TFreeImage>;

TImage Decode(const std::string& png, int& nValues)
{
    int w = 0, h = 0, channels = 0;
    TImage image(stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                       static_cast<int>(png.size()), &w, &h, &channels, 4));
    nValues = image ? w * h * 4 : 0;
    return image;
}

// The share of colour values (four a pixel) that differ between two written pictures; 1 when either
// cannot be read or their sizes differ.
double ShareOfValuesThatDiffer(const std::string& first, const std::string& second)
{
    int nFirst = 0, nSecond = 0;
    const TImage a = Decode(first, nFirst);
    const TImage b = Decode(second, nSecond);
    if (!a || !b || nFirst != nSecond || nFirst == 0)
        return 1.0;
    int nDiffer = 0;
    for (int i = 0; i < nFirst; ++i)
        nDiffer += a.get()[i] != b.get()[i] ? 1 : 0;
    return static_cast<double>(nDiffer) / nFirst;
}

TEST(LevelShotDeviceLoss, TheFrameAfterAResetShowsThePictureBeforeTheLoss)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (xvfb-run -a)";
    testkit::TempDir dir;
    // The shadow maps and the level record go to folders of the test's own.
    testkit::ScopedEnvironment data("XDG_DATA_HOME", (dir.Path() / "data").string());
    testkit::ScopedEnvironment cache("XDG_CACHE_HOME", (dir.Path() / "cache").string());
    testkit::ScopedWorkingDir inBuild(RE_BUILD_DIR);

    TLevelShotOptions options;
    options.nDrobbles = 3;
    CLevelShotSession session(options);
    ASSERT_TRUE(session.IsReady());
    session.RunUpdates(30);
    auto shoot = [&](const char* pszName)
    {
        session.DrawFrame();
        const std::filesystem::path file = dir.Path() / pszName;
        EXPECT_TRUE(WriteBackBufferPng(session.Device(), file.string()));
        return testkit::ReadWholeFile(file);
    };
    shoot("first.png");
    const std::string before = shoot("before.png");
    ASSERT_FALSE(before.empty());

    CGameManager& manager = *gGlobalGameManager;
    IDirect3DDevice9* pDevice = session.Device().GetDeviceWrapper()->GetD3DDevice();
    // The game manager pauses and resumes the scene it plays; the session's scene is that one here
    // (and stays the session's: the manager deletes the scene it holds).
    struct TLentScene
    {
        CGameManager& manager;
        ~TLentScene() { manager.m_pScene = nullptr; }
    } lent{manager};
    manager.m_pScene = session.Scene();
    manager.m_bDevicesActive = 1;
    D3D9TestLoseDevice(pDevice, FALSE);
    EXPECT_EQ(0, manager.ResumeDevices()) << "the device cannot be reset yet";
    D3D9TestLoseDevice(pDevice, TRUE);
    ASSERT_EQ(1, manager.ResumeDevices());

    // Everything the reset took down is back: the picture is the one before the loss except along the
    // bodies, whose paint starts again in the cleared targets and whose camera still settles (a few
    // hundred of the five million values of the picture).
    EXPECT_LT(ShareOfValuesThatDiffer(shoot("after.png"), before), 0.001);
}

} // namespace
