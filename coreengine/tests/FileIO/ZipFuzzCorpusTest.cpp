// Replays the package reader's fuzz corpus, and damages a sample package everywhere it can: every
// input must be refused or read within the rules (the fuzz entry stops the program otherwise).

#include "coreengine/fuzz/ZipReaderFuzz.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "platform/win32/WinErrors.h"

#include "SourceDir.h"
#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

ZipFuzzResult ReadInput(const std::string& input)
{
    return ZipReaderFuzzRead(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

struct DamageTally
{
    int refusedPackages = 0;
    int readPackages = 0;
    int corruptEntries = 0;
};

void ExpectRefusedWhole(const ZipFuzzResult& result, const std::string& log, DamageTally& tally)
{
    ++tally.refusedPackages;
    EXPECT_TRUE(result.entries.empty());
    const bool named = log.find("Unable to open " + result.packagePath) != std::string::npos ||
                       log.find("Unable to index " + result.packagePath) != std::string::npos;
    EXPECT_TRUE(named) << log;
}

bool IsSomeIntactEntry(const std::map<std::string, std::string>& intact, const std::string& bytes)
{
    return std::any_of(intact.begin(), intact.end(),
                       [&](const auto& entry) { return entry.second == bytes; });
}

void ExpectConsistentEntries(const ZipFuzzResult& result, const std::map<std::string, std::string>& intact,
                             DamageTally& tally)
{
    ++tally.readPackages;
    for (const ZipFuzzEntry& entry : result.entries)
    {
        SCOPED_TRACE(entry.name);
        EXPECT_NE(entry.outcome, ZipFuzzEntry::Outcome::kSizeOnly) << "no intact entry is that large";
        if (entry.outcome == ZipFuzzEntry::Outcome::kRefused)
        {
            ++tally.corruptEntries;
            EXPECT_EQ(entry.lastError, ERROR_FILE_CORRUPT);
            continue;
        }
        EXPECT_EQ(entry.bytes.size(), entry.size);
        const auto same = intact.find(entry.name);
        if (same != intact.end())
        {
            EXPECT_EQ(entry.bytes, same->second);
        }
        else
        {
            EXPECT_TRUE(IsSomeIntactEntry(intact, entry.bytes));
        }
    }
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

// Every damaged input is either refused whole, with the package named as unopened or unindexed in
// the log and nothing indexed, or read consistently: each indexed entry delivers exactly the bytes the
// intact package holds for it (an entry whose name was damaged in the directory, the bytes of some
// intact entry), or fails with ERROR_FILE_CORRUPT and nothing else.
TEST_F(ZipFuzzCorpusTest, TruncatedAndFlippedPackagesNeverBreakTheRules)
{
    const std::string seed = Seed("package-with-index");
    ASSERT_GT(seed.size(), 100u);
    std::map<std::string, std::string> intact;
    for (const ZipFuzzEntry& entry : ReadInput(seed).entries)
    {
        ASSERT_EQ(entry.outcome, ZipFuzzEntry::Outcome::kRead) << entry.name;
        intact[entry.name] = entry.bytes;
    }
    ASSERT_EQ(intact.size(), 7u);

    std::vector<std::string> damaged;
    for (std::size_t cut = 4; cut < seed.size(); cut += 7)
        damaged.push_back(seed.substr(0, cut));
    for (std::size_t at = 4; at < seed.size(); at += 5)
    {
        std::string flipped = seed;
        flipped[at] = static_cast<char>(flipped[at] ^ (at % 2 == 0 ? 0xFF : 0x01));
        damaged.push_back(flipped);
    }

    DamageTally tally;
    for (std::size_t k = 0; k < damaged.size(); ++k)
    {
        SCOPED_TRACE("damaged input " + std::to_string(k) + " of " + std::to_string(damaged[k].size()) +
                     " bytes");
        RestartDebugLogFile();
        const ZipFuzzResult result = ReadInput(damaged[k]);
        if (!result.opened)
            ExpectRefusedWhole(result, Log(), tally);
        else
            ExpectConsistentEntries(result, intact, tally);
    }
    // The damage reaches every outcome, so none of the checks above is idle.
    EXPECT_GT(tally.refusedPackages, 0);
    EXPECT_GT(tally.readPackages, 0);
    EXPECT_GT(tally.corruptEntries, 0);
}

} // namespace
