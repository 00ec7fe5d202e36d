#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/fuzz/VideoWrapperFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

namespace
{

// The wrapper's fuzz target over the codec's seed corpus, replayed under the sanitizers.
TEST(VideoWrapperFuzzCorpus, EverySeedReplays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/videocodec/fuzz/corpus/zvd", VideoWrapperFuzzOne),
        10u);
}

} // namespace
