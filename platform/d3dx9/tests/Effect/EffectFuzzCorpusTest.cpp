// Replays the effect reader's fuzz corpus: any broken rule stops the test program.

#include "platform/d3dx9/fuzz/EffectFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(EffectFuzzCorpus, Replays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/platform/d3dx9/fuzz/corpus/effect", EffectFuzzOne),
        8u);
}
