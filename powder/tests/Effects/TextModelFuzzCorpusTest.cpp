// Replays the text model fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/TextModelFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(TextModelFuzzCorpus, Replays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/text_model", TextModelFuzzOne),
        6u);
}
