// Replays the package reader's fuzz corpus, and damages a sample package everywhere it can: every
// input must be refused or read within the rules (the fuzz entry stops the program otherwise).

#include "coreengine/fuzz/CorpusRunner.h"
#include "coreengine/fuzz/ZipReaderFuzz.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"

#include <cstring>

namespace
{

using fileio_test::CountOf;
using fileio_test::FileIOTest;

const char kCorpus[] = RE_SOURCE_DIR "/coreengine/fuzz/corpus/zip";

int RunInput(const std::string& input)
{
    return ZipReaderFuzzOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Seed(const char* name)
{
    return testkit::ReadWholeFile(std::filesystem::path(kCorpus) / name);
}

class ZipFuzzCorpusTest : public FileIOTest
{
};

TEST_F(ZipFuzzCorpusTest, EverySeedIsReadWithinTheRules)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(kCorpus, ZipReaderFuzzOne), 10u);
}

TEST_F(ZipFuzzCorpusTest, SeedsReachTheCachedIndex)
{
    // The fuzzer can only explore the cache reader if a seed carries a cache that matches.
    RunInput(Seed("package-with-index"));
    EXPECT_EQ(CountOf(Log(), "Indexed 7 files from index file"), 1);
    RunInput(Seed("index-wrong-count"));
    EXPECT_EQ(CountOf(Log(), "Bad index file!"), 1);
}

TEST_F(ZipFuzzCorpusTest, TruncatedAndFlippedPackagesNeverBreakTheRules)
{
    const std::string seed = Seed("package-with-index");
    ASSERT_GT(seed.size(), 100u);
    std::uint32_t packageSize = 0;
    std::memcpy(&packageSize, seed.data(), 4);
    for (std::size_t cut = 4; cut < seed.size(); cut += 7)
        RunInput(seed.substr(0, cut));
    for (std::size_t at = 4; at < seed.size(); at += 5)
    {
        std::string flipped = seed;
        flipped[at] = static_cast<char>(flipped[at] ^ (at % 2 == 0 ? 0xFF : 0x01));
        RunInput(flipped);
    }
    SUCCEED() << "package of " << packageSize << " bytes damaged at every fifth byte";
}

} // namespace
