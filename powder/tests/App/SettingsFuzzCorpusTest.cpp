// Replays the options file fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/SettingsFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(SettingsFuzzCorpus, Replays)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/settings", SettingsFuzzOne),
        5u);
}
