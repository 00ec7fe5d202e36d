// One frame of the sample event with six faceless Drobbles on OpenGL (llvmpipe under xvfb-run at
// 1280 x 800), on the Sample map and on the Cavern map (which draws its jelly over the depth grid), with
// the game's final image pass. Every pass's image is read back and held against the picture the same
// pass gave for the same frame when the pictures were taken (tests/passes/, written by this test with
// RE_TEST_SCREENSHOTS): a pass made cheaper must keep its picture. At most 1 % of the pixels may
// differ by more than 4/255 in any channel, over the whole image and over the pixels where the bodies
// are (they are small: a broken jelly must not hide in the rest of the frame). A device lost and reset
// between the level's load and the frame (every resource of the level taken down and made again) gives
// the same pictures.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/math/FreeRandomRestart.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameManager.h"
#include "testkit/Screenshot.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "SourceDir.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr unsigned kReferenceWidth = 1280;
constexpr unsigned kReferenceHeight = 800;
constexpr int kTolerance = 4;
constexpr double kLargestShare = 0.01;
// The glow image is drawn at half the screen's size (it used to be drawn at full size and halved):
// sprites of one or two pixels, as the bodies' glow is in these frames, lose up to a third of their
// light at that size, so the blurred glow around the bodies is up to 7/255 dimmer (the final image,
// which adds a third of it, stays within the tolerance).
constexpr int kGlowTolerance = 8;

struct TFreeImage
{
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

bool LoadReference(const std::string& path, TSurfacePicture& picture)
{
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, TFreeImage> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4));
    if (!pixels)
        return false;
    picture.nWidth = static_cast<unsigned>(w);
    picture.nHeight = static_cast<unsigned>(h);
    picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
    return true;
}

bool Differs(const std::uint8_t* a, const std::uint8_t* b, int nTolerance)
{
    for (int c = 0; c < 4; ++c)
    {
        if (std::abs(a[c] - b[c]) > nTolerance)
            return true;
    }
    return false;
}

// Where the bodies are: the pixels within kBodyReach of a pixel with height in the frame's height
// picture, looked up for an image of the given size (a half-size image takes every other pixel).
constexpr int kBodyReach = 4;

std::vector<bool> BodyRegion(const TSurfacePicture& height, unsigned w, unsigned h)
{
    const long hw = height.nWidth;
    const long hh = height.nHeight;
    std::vector<bool> region(static_cast<std::size_t>(w) * h);
    if (hw == 0 || hh == 0)
        return region;
    // A square reach, as two passes of one row and one column each.
    std::vector<bool> rows(static_cast<std::size_t>(hw * hh));
    std::vector<bool> near(rows.size());
    auto at = [hw](long x, long y) { return static_cast<std::size_t>(y * hw + x); };
    for (long y = 0; y < hh; ++y)
        for (long x = 0; x < hw; ++x)
            for (long d = -kBodyReach; d <= kBodyReach && !rows[at(x, y)]; ++d)
                rows[at(x, y)] = x + d >= 0 && x + d < hw && height.rgba[at(x + d, y) * 4 + 3] != 0;
    for (long y = 0; y < hh; ++y)
        for (long x = 0; x < hw; ++x)
            for (long d = -kBodyReach; d <= kBodyReach && !near[at(x, y)]; ++d)
                near[at(x, y)] = y + d >= 0 && y + d < hh && rows[at(x, y + d)];
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            region[static_cast<std::size_t>(y) * w + x] = near[at(x * hw / w, y * hh / h)];
    return region;
}

struct TComparison
{
    double shareOfImage = 1.0;
    double shareOfBodies = 1.0;
};

// Shares of the pixels off by more than the tolerance: of the whole image, and of the pixels where the
// bodies are.
TComparison Compare(const TSurfacePicture& actual, const TSurfacePicture& reference,
                    const TSurfacePicture& height, int nTolerance)
{
    TComparison result;
    if (actual.nWidth != reference.nWidth || actual.nHeight != reference.nHeight || actual.rgba.empty())
        return result;
    const std::vector<bool> bodies = BodyRegion(height, actual.nWidth, actual.nHeight);
    std::size_t nOff = 0, nBodies = 0, nBodiesOff = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i)
    {
        const bool bOff = Differs(&actual.rgba[i * 4], &reference.rgba[i * 4], nTolerance);
        nOff += bOff ? 1 : 0;
        nBodies += bodies[i] ? 1 : 0;
        nBodiesOff += bodies[i] && bOff ? 1 : 0;
    }
    result.shareOfImage = static_cast<double>(nOff) / static_cast<double>(bodies.size());
    result.shareOfBodies = nBodies ? static_cast<double>(nBodiesOff) / static_cast<double>(nBodies) : 1.0;
    return result;
}

class PassPictureTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x800x24\")";
        // The effects' generator is never reseeded by the game and its draws reach the pictures (a
        // bomb's shade, a smile on landing): each case starts from the words a fresh process has, so
        // the cases also pass run together in one process.
        DCR_RestartFreeGenerator();
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.mapName = std::string(GetParam()) + ".XML";
        options.nDrobbles = 6;
        options.bPostProcess = true;
        // The passes' pictures, not the faces' (their own tests hold those).
        options.bFaces = false;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        const D3DSURFACE_DESC& back = m_Session->Device().GetBackBufferDesc();
        if (back.Width != kReferenceWidth || back.Height != kReferenceHeight)
            GTEST_SKIP() << "the pictures were taken at 1280 x 800; the display gives " << back.Width << " x "
                         << back.Height;
        m_Session->RunUpdates(60);
    }

    void TearDown() override { m_Session.reset(); }

    // Draws the frame and holds every pass against its picture.
    void ExpectThePicturesOfToday(const char* pszWhen)
    {
        m_Session->DrawFrame();
        std::vector<TPassPicture> passes;
        ASSERT_TRUE(ReadPassPictures(*m_Session, passes));
        KeepThePicturesOfToday(passes, pszWhen);
        TSurfacePicture height;
        ASSERT_TRUE(LoadReference(ReferencePath("height"), height));
        for (const TPassPicture& pass : passes)
        {
            SCOPED_TRACE(std::string(GetParam()) + " " + pass.name + " " + pszWhen);
            TSurfacePicture reference;
            ASSERT_TRUE(LoadReference(ReferencePath(pass.name), reference)) << ReferencePath(pass.name);
            const TComparison c =
                Compare(pass.picture, reference, height, pass.name == "glow" ? kGlowTolerance : kTolerance);
            EXPECT_LE(c.shareOfImage, kLargestShare);
            EXPECT_LE(c.shareOfBodies, kLargestShare);
        }
    }

    // With RE_TEST_SCREENSHOTS, today's pictures are kept there under the names of the stored ones
    // ("Sample-height.png"; "Sample-height-after-reset.png" after a device loss): to look at a failure, or
    // to take the pictures again from this very frame.
    static void KeepThePicturesOfToday(const std::vector<TPassPicture>& passes, const std::string& when)
    {
        const std::filesystem::path folder = testkit::ScreenshotFolder();
        if (folder.empty())
            return;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string suffix = when == "first frame" ? "" : "-after-reset";
        for (const TPassPicture& pass : passes)
        {
            const std::filesystem::path path =
                folder / (std::string(GetParam()) + "-" + pass.name + suffix + ".png");
            EXPECT_TRUE(WritePicturePng(pass.picture, path.string())) << path;
        }
    }

    static std::string ReferencePath(const std::string& pass)
    {
        return std::string(RE_SOURCE_DIR "/tools/levelshot/tests/passes/") + GetParam() + "-" + pass + ".png";
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};

TEST_P(PassPictureTest, EveryPassKeepsItsPicture)
{
    ExpectThePicturesOfToday("first frame");
}

TEST_P(PassPictureTest, EveryPassKeepsItsPictureAfterADeviceLoss)
{
    CGameManager& manager = *gGlobalGameManager;
    IDirect3DDevice9* pDevice = m_Session->Device().GetDeviceWrapper()->GetD3DDevice();
    {
        // The manager pauses and resumes the scene it plays; the session's scene stays the session's,
        // and the frame is drawn as the first one was, with the manager playing none (a scene the
        // manager plays also draws its players' cursor glow).
        struct TLentScene
        {
            CGameManager& manager;
            ~TLentScene() { manager.m_pScene = nullptr; }
        } lent{manager};
        manager.m_pScene = m_Session->Scene();
        manager.m_bDevicesActive = 1;
        D3D9TestLoseDevice(pDevice, FALSE);
        EXPECT_EQ(0, manager.ResumeDevices()) << "the device cannot be reset yet";
        D3D9TestLoseDevice(pDevice, TRUE);
        ASSERT_EQ(1, manager.ResumeDevices());
    }
    ExpectThePicturesOfToday("after a reset");
}

INSTANTIATE_TEST_SUITE_P(Maps, PassPictureTest, ::testing::Values("Sample", "Cavern"));

} // namespace
