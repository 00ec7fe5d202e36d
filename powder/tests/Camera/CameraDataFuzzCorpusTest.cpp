// Replays the camera data fuzz target's corpus: any broken rule stops the test program.

#include "powder/fuzz/CameraDataFuzz.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

TEST(CameraDataFuzzCorpus, Replays)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(RE_SOURCE_DIR "/powder/fuzz/corpus/camera_data",
                                                 CameraDataFuzzOne),
              9u);
}
