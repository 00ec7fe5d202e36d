#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/fuzz/CorpusRunner.h"
#include "coreengine/fuzz/VideoWrapperFuzz.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The wrapper's fuzz target over the codec's seed corpus, replayed under the sanitizers.
TEST(VideoWrapperFuzzCorpus, EverySeedReplays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/videocodec/fuzz/corpus/zvd", VideoWrapperFuzzOne),
        10u);
}

struct TManifestClip
{
    std::string path;
    int width = 0;
    int height = 0;
    std::uint32_t frames = 0;
    int alpha = 0;
};

// Manifest lines: <path, may hold spaces> <width> <height> <frames> <alpha> [inter] [audio] [bare].
std::vector<TManifestClip> ReadManifest()
{
    std::ifstream in(RE_SOURCE_DIR "/tools/zvdenc/ClipManifest.txt");
    std::vector<TManifestClip> clips;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;)
            tokens.push_back(token);
        while (!tokens.empty() && (tokens.back() == "inter" || tokens.back() == "audio" ||
                                   tokens.back() == "bare" || tokens.back() == "face"))
            tokens.pop_back();
        if (tokens.size() < 5)
            continue;
        TManifestClip clip;
        const std::size_t n = tokens.size();
        clip.width = std::stoi(tokens[n - 4]);
        clip.height = std::stoi(tokens[n - 3]);
        clip.frames = static_cast<std::uint32_t>(std::stoul(tokens[n - 2]));
        clip.alpha = std::stoi(tokens[n - 1]);
        clip.path = tokens[0];
        for (std::size_t i = 1; i + 4 < n; ++i)
            clip.path += " " + tokens[i];
        clips.push_back(clip);
    }
    return clips;
}

class VideoContentTest : public graphics_test::GraphicsDeviceTest
{
};

// Every clip the build made from the manifest opens through the wrapper with its size, length and
// alpha, and plays.
TEST_F(VideoContentTest, EveryManifestClipOpensThroughTheWrapper)
{
    const std::vector<TManifestClip> clips = ReadManifest();
    ASSERT_GE(clips.size(), 130u);
    for (const TManifestClip& clip : clips)
    {
        const std::string path = std::string(RE_BUILT_DATA_DIR) + "/" + clip.path;
        auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        ASSERT_EQ(1, video->Open(clip.path.c_str(), path.c_str(), 2, 0)) << path;
        EXPECT_EQ(clip.width, video->GetWidth()) << clip.path;
        EXPECT_EQ(clip.height, video->GetHeight()) << clip.path;
        EXPECT_EQ(clip.frames, video->GetFrameCount()) << clip.path;
        EXPECT_EQ(clip.alpha, video->HasAlpha()) << clip.path;
        for (int step = 0; step < 5; ++step)
            EXPECT_EQ(1, video->Update(1)) << clip.path;
    }
}

} // namespace
