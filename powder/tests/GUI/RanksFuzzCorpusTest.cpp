// Replays the rank file fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/RanksFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(RanksFuzzCorpus, Replays)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/ranks", RanksFuzzOne),
              5u);
}
