// Replays the geometry reader's fuzz corpus without a device, and damages a good file at every byte:
// each input is taken whole or refused without changing the object (the fuzz entry stops the
// program otherwise).

#include "coreengine/fuzz/RenderGeometryFuzz.h"
#include "testkit/TempDir.h"
#include "testkit/fuzz/CorpusRunner.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <string>

namespace
{

const char kCorpus[] = RE_SOURCE_DIR "/coreengine/fuzz/corpus/geometry";

TEST(RenderObjectsGeometryFuzzCorpus, Replays)
{
    testkit::TempDir dir;
    testkit::ScopedWorkingDir inDir(dir.Path());
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(kCorpus, RenderGeometryFuzzOne), 10u);
}

TEST(RenderObjectsGeometryFuzzCorpus, EveryByteOfAGoodFileDamagedOrCutIsHandled)
{
    testkit::TempDir dir;
    testkit::ScopedWorkingDir inDir(dir.Path());
    const std::string good = testkit::ReadWholeFile(std::string(kCorpus) + "/grid-2x3");
    ASSERT_FALSE(good.empty());
    for (std::size_t at = 0; at < good.size(); ++at)
    {
        for (unsigned char flip : {0x01, 0x80, 0xFF})
        {
            std::string damaged = good;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            RenderGeometryFuzzOne(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size());
        }
        RenderGeometryFuzzOne(reinterpret_cast<const std::uint8_t*>(good.data()), at);
    }
}

} // namespace
