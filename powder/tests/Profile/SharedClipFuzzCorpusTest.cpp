// The downloaded shared clip's fuzz seeds: whole compressed clips, a cut and a damaged stream, bytes
// that are not compressed at all, and a stream that inflates past the largest clip.

#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/UserInfo.h"
#include "powder/fuzz/SharedClipFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

const char kSharedClipCorpus[] = RE_SOURCE_DIR "/powder/fuzz/corpus/shared_clip";

TEST(SharedClipFuzzCorpus, ReplaysEverySeedAndOnlyTheWholeStreamsInflate)
{
    EXPECT_GT(fuzzcorpus::RunFuzzEntryOverCorpus(kSharedClipCorpus, SharedClipFuzzOne), 5u);
    for (const std::filesystem::path& file : fuzzcorpus::CorpusFiles(kSharedClipCorpus))
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CMemoryStream compressed;
        ASSERT_TRUE(compressed.SetSize(bytes.size()));
        std::memcpy(compressed.GetData(), bytes.data(), bytes.size());
        CMemoryStream target;
        ASSERT_TRUE(target.SetSize(CUserInformation::kMaxSharedClipSize));
        const bool bWhole = file.filename().string().rfind("zlib_", 0) == 0;
        EXPECT_EQ(bWhole, ZipUncompress(target, compressed) != 0) << file.filename();
    }
}

} // namespace
