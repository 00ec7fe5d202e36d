// Replays the tutorial element fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/TutorialElementFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(TutorialFuzzCorpus, Replays)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/tutorial_elements",
                                                 TutorialElementFuzzOne),
              6u);
}
