// Replays the level description fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/LevelInfoFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(LevelInfoFuzzCorpus, Replays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/level_info", LevelInfoFuzzOne),
        7u);
}
