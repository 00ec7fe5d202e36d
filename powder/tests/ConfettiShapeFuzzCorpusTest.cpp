// Replays the confetti shape fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/ConfettiShapeFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(ConfettiShapeFuzzCorpus, Replays)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/confetti_shape",
                                                 ConfettiShapeFuzzOne),
              8u);
}
