/*
 * Runs the round file fuzz entry over the stored seeds and expects a count above five.
 */
#include "powder/fuzz/RoundFileFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(RoundFileFuzzCorpus, ReplaysEverySeed)
{
    EXPECT_GT(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/round", RoundFileFuzzOne),
              5u);
}
