// Replays the parser fuzz target's corpus: any broken rule stops the test program.

#include "coreengine/fuzz/XmlParserFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(XMLFuzzCorpus, EverySeedParsesWithinTheRules)
{
    EXPECT_GE(
        fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/coreengine/fuzz/corpus/xml", XmlParserFuzzOne),
        15u);
}
