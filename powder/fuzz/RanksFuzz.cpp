// The rank file reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/RanksFuzz.h"

#include "powder/GUI/RankBar.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "rank file reader broke a rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

int RanksFuzzOne(const std::uint8_t* data, std::size_t size)
{
    const CRankBar bar(data, size);
    const int n = bar.GetRankCount();
    Require(n >= 1, "at least one rank");
    for (int i = 1; i < n; ++i)
        Require(bar.GetRankValue(i - 1) <= bar.GetRankValue(i), "ranks ascending");
    for (std::uint32_t points :
         {0u, bar.GetRankValue(0), bar.GetRankValue(n - 1), bar.GetRankValue(n - 1) + 1u, 0xFFFFFFFFu})
    {
        const CRankBar::TRank rank = bar.FindRank(points);
        bool bListed = false;
        for (int i = 0; i < n; ++i)
            bListed = bListed || bar.GetRankValue(i) == rank.nThreshold;
        Require(bListed, "the threshold is a listed value");
        Require(rank.nProgress <= points, "progress within the points");
        Require(!rank.bTopRank || (rank.nProgress == 0 && rank.nRemaining == 0), "the top rank has no bar");
    }
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RanksFuzzOne(data, size);
}
#endif
