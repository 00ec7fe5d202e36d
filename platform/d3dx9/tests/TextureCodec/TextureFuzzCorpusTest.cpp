// Replays the texture codecs' fuzz corpus: any broken rule stops the test program.

#include "platform/d3dx9/fuzz/TextureCodecFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(TextureFuzzCorpus, Replays)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/platform/d3dx9/fuzz/corpus/texture",
                                                 TextureCodecFuzzOne),
              10u);
}
