/*
 * Checks the built clips against the manifest, read with the encoder's own parser. Each entry's
 * file is opened through the video wrapper, compared in size, frame count and alpha, then updated
 * a few times.
 */
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "tools/zvdenc/ClipManifest.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<TClipEntry> ReadManifest()
{
    std::ifstream in(RE_CLIP_MANIFEST);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<TClipEntry> clips;
    std::string error;
    EXPECT_TRUE(ParseClipManifest(text.str(), clips, error)) << error;
    return clips;
}

class ClipContentTest : public graphics_test::GraphicsDeviceTest
{
};

// Every clip the build encoded from the manifest opens through the game's video wrapper with its size,
// length and alpha, and plays.
TEST_F(ClipContentTest, EveryManifestClipOpensThroughTheWrapper)
{
    const std::vector<TClipEntry> clips = ReadManifest();
    // A manifest that cannot be opened parses as empty text without an error. This minimum keeps
    // the test from passing with nothing to check.
    ASSERT_GE(clips.size(), 130u);
    for (const TClipEntry& clip : clips)
    {
        const std::string path = std::string(RE_BUILT_DATA_DIR) + "/" + clip.path;
        auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        // A clip that does not open ends the test, since the checks below need an open video;
        // those only record a mismatch and go on.
        ASSERT_EQ(1, video->Open(clip.path.c_str(), path.c_str(), 2, 0)) << path;
        EXPECT_EQ(static_cast<int>(clip.width), video->GetWidth()) << clip.path;
        EXPECT_EQ(static_cast<int>(clip.height), video->GetHeight()) << clip.path;
        EXPECT_EQ(clip.frames, video->GetFrameCount()) << clip.path;
        EXPECT_EQ(clip.alpha ? 1 : 0, video->HasAlpha()) << clip.path;
        for (int step = 0; step < 5; ++step)
            EXPECT_EQ(1, video->Update(1)) << clip.path;
    }
}

} // namespace
