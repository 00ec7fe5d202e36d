/*
 * Draws test clips through the video player on the OpenGL backend and compares pixels read back
 * from a render target. Each player is written, opened, moved to a frame and updated before it is
 * drawn between the target's Begin and End. One path decodes the same clip a second time with the
 * codec's RGBA output and uses that as the reference. The other draws every case twice, once per
 * plane layout, and demands identical pixels.
 */
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "testkit/VideoTestClips.h"

#include "SourceDir.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

using video_test::TClipSpec;

// Clips drawn through "SimpleVideo.fx" on OpenGL match the codec's own RGBA output.
class VideoPixelTest : public graphics_test::GraphicsDeviceTest
{
protected:
    // The backend choice and the shader file must be in place before the base SetUp runs, so that
    // call comes last. copy_file throws if the source is missing, which fails the test before
    // anything is drawn.
    void SetUp() override
    {
        m_Backend = D3D9Backend::OpenGL;
        const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
        std::filesystem::create_directories(shaders);
        std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) /
                                       "content/Data/Shaders/SimpleVideo.fx",
                                   shaders / "SimpleVideo.fx");
        GraphicsDeviceTest::SetUp();
    }

    // A player of the clip (written as `name`) showing frame `frame`.
    static std::unique_ptr<CVideoWrapper_ZVI> OpenAt(const TClipSpec& layout, std::uint32_t frame,
                                                     int bSampledOften, const char* name = "Bars.zvd")
    {
        const std::string path = video_test::WriteClip("Data/Video", name, layout);
        auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        // Chosen before Open, so the player already knows how often it will be sampled when it
        // opens the clip.
        video->SetSampledOften(bSampledOften);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void and this one returns the player.
        EXPECT_EQ(1, video->Open(name, path.c_str(), 2, 0));
        video->SetPlayMode(CVideoWrapper::kPlayOnce);
        video->SetFrame(static_cast<int>(frame));
        // SetFrame only names the wanted frame here; the update with no elapsed time follows it
        // before the player is handed back for drawing.
        video->Update(0);
        return video;
    }

    // Draws frame `frame` of the clip over a black target of the clip's size and compares the pixels
    // away from the bar edges (where the planes' filtering mixes neighbours) with the decoder's RGBA.
    void CheckFrame(const TClipSpec& layout, std::uint32_t frame)
    {
        // The decoder below reads from this buffer in memory, so it has to outlive the VidClose
        // call at the end.
        const std::vector<std::uint8_t> stream = video_test::EncodeClip(layout);
        auto video = OpenAt(layout, frame, 0);

        graphics_test::TextureTarget target(*m_Device, layout.width, layout.height);
        target.Begin(0);
        // Black makes the blend easy to predict: the background adds nothing, so a drawn pixel is
        // just the source colour times its alpha.
        m_Device->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        const RECT rect{0, 0, static_cast<LONG>(layout.width), static_cast<LONG>(layout.height)};
        video->Render(&rect, 1.0f);
        target.End();
        const std::vector<D3DCOLOR> pixels = target.ReadPixels();

        TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers | kVidRgbaOutput,
                                 static_cast<std::uint32_t>(stream.size()));
        VidSeek(d, frame, 0);
        VidDecodeFrame(d);
        TVidFrame f{};
        VidGetFrame(d, &f);
        int compared = 0;
        for (std::uint32_t y = 2; y + 2 < layout.height; ++y)
            for (std::uint32_t x = 0; x < layout.width; ++x)
            {
                // The bars move by one pixel per frame. At width 128 a bar is 16 pixels wide, so x
                // = 14 in frame 2 gives 0, the first column of a bar. Columns 3 to 13 are
                // compared, 11 of every 16.
                const std::uint32_t inBar = (x + frame) % (layout.width / 8);
                if (inBar < 3 || inBar > layout.width / 8 - 3)
                    continue;
                // With RGBA output the first plane holds four interleaved bytes per pixel and rows
                // are exactly width pixels long.
                const std::uint8_t* rgba = f.pLuma + (y * layout.width + x) * 4;
                const float a = layout.alpha ? rgba[3] / 255.0f : 1.0f;
                // Blended over black with source alpha.
                const auto channel = [a](std::uint8_t v)
                { return static_cast<D3DCOLOR>(std::lround(v * a)); };
                // D3DCOLOR keeps red in bits 16 to 23, while the decoder puts red first in memory.
                // A value of 200 with alpha 128 becomes 200 * 128 / 255, rounded to 100.
                const D3DCOLOR expected =
                    (channel(rgba[0]) << 16) | (channel(rgba[1]) << 8) | channel(rgba[2]);
                EXPECT_TRUE(graphics_test::ColourNear(pixels[y * layout.width + x], expected, 2))
                    << x << "," << y;
                ++compared;
            }
        // Guards against a loop that skips everything and passes. A 128 by 32 clip compares 28
        // rows of 88 columns, 2464 pixels.
        EXPECT_GT(compared, 100);
        VidClose(d);
    }
};

TEST_F(VideoPixelTest, ColourBarsMatchTheCodecsRgba)
{
    TClipSpec layout;
    layout.width = 128;
    layout.height = 32;
    layout.frames = 4;
    CheckFrame(layout, 2);
}

TEST_F(VideoPixelTest, AnAlphaClipBlendsByItsAlphaPlane)
{
    TClipSpec layout;
    layout.width = 128;
    layout.height = 32;
    layout.frames = 3;
    layout.alpha = true;
    CheckFrame(layout, 1);
}

// Planes kept in four channels for a clip sampled often draw exactly the pixels two-channel planes
// draw: at the clip's size, magnified and minified (where the filtering mixes texels). Each case is
// drawn in a row of one target, two channels on the left and four on the right.
TEST_F(VideoPixelTest, FourChannelPlanesDrawTheSamePixelsAsTwoChannelOnes)
{
    struct TCase
    {
        bool alpha;
        RECT rect;
    };
    // The clip is 128 by 32. The third rectangle magnifies it to 155 by 146 and the fourth shrinks
    // it to 67 by 23; their odd offsets also move the edges off the cell corner.
    constexpr TCase kCases[] = {{false, {0, 0, 128, 32}},
                                {true, {0, 0, 128, 32}},
                                {true, {3, 5, 158, 151}},
                                {false, {10, 7, 77, 30}}};
    // Has to exceed every right and bottom edge in the table (at most 158), or one drawing would
    // spill into the next cell.
    constexpr LONG kCell = 160;
    constexpr std::size_t kRows = std::size(kCases);
    std::vector<std::unique_ptr<CVideoWrapper_ZVI>> players;
    for (const TCase& c : kCases)
    {
        TClipSpec layout;
        layout.width = 128;
        layout.height = 32;
        layout.frames = 3;
        layout.alpha = c.alpha;
        // Clips with and without alpha get separate names, so a file that an earlier player has
        // opened is only ever rewritten with the same layout.
        const char* name = c.alpha ? "BarsAlpha.zvd" : "Bars.zvd";
        for (int often = 0; often < 2; ++often)
            players.push_back(OpenAt(layout, 1, often, name));
    }

    graphics_test::TextureTarget target(*m_Device, 2 * kCell, kRows * kCell);
    target.Begin(0);
    m_Device->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    for (std::size_t i = 0; i < players.size(); ++i)
    {
        // Players were added in pairs, so the index gives both column and case: player 5 is case 2
        // with four channels, and its cell starts at (160, 320).
        const LONG left = static_cast<LONG>(i % 2) * kCell;
        const LONG top = static_cast<LONG>(i / 2) * kCell;
        const RECT& r = kCases[i / 2].rect;
        const RECT rect{left + r.left, top + r.top, left + r.right, top + r.bottom};
        players[i]->Render(&rect, 1.0f);
    }
    target.End();
    const std::vector<D3DCOLOR> pixels = target.ReadPixels();
    // Fatal, since the loops below index the pixels without further checks.
    ASSERT_EQ(std::size_t{2} * kCell * kRows * kCell, pixels.size());

    for (std::size_t row = 0; row < kRows; ++row)
    {
        int differing = 0;
        int drawn = 0;
        for (LONG y = 0; y < kCell; ++y)
            for (LONG x = 0; x < kCell; ++x)
            {
                // The target is two cells wide, so a row holds 320 pixels and the four-channel
                // twin of a pixel lies 160 further on.
                const std::size_t at = (row * kCell + static_cast<std::size_t>(y)) * 2 * kCell + x;
                differing += pixels[at] != pixels[at + kCell] ? 1 : 0;
                // Two blank halves would also be equal, so non-black pixels are counted with the
                // alpha byte masked off. The smallest rectangle covers 1541 pixels, enough to pass
                // the limit of 1000.
                drawn += (pixels[at] & 0xFFFFFFu) != 0 ? 1 : 0;
            }
        EXPECT_EQ(0, differing) << "case " << row;
        EXPECT_GT(drawn, 1000) << "case " << row << ": the clip was drawn";
    }
}

} // namespace
