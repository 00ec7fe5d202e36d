#include "powder/Physics/GroupPressure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
// The plain matrix the kept one must equal: every entry zeroed or halved at every refresh.
struct WholeMatrix
{
    int nGroups = 0;
    std::vector<float> Entries;

    void Refresh(int nNewGroups, bool bReset)
    {
        if (nNewGroups != nGroups)
            Entries.resize(static_cast<std::size_t>(nNewGroups * nNewGroups), 0.0f);
        nGroups = nNewGroups;
        for (float& f : Entries)
            f = bReset ? 0.0f : f * 0.5f;
    }
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

void ExpectSame(const WholeMatrix& whole, const CGroupPressure& kept, int nStep)
{
    ASSERT_EQ(static_cast<int>(whole.Entries.size()), kept.GetSize()) << "step " << nStep;
    int nNonZero = 0;
    for (int i = 0; i < kept.GetSize(); ++i)
    {
        ASSERT_TRUE(SameBits(whole.Entries[static_cast<std::size_t>(i)], kept[i]))
            << "step " << nStep << " entry " << i << ": " << whole.Entries[static_cast<std::size_t>(i)]
            << " against " << kept[i];
        nNonZero += whole.Entries[static_cast<std::size_t>(i)] == 0.0f ? 0 : 1;
    }
    EXPECT_LE(nNonZero, kept.GetLiveCount()) << "step " << nStep;
}

// Ages the matrix as a pooled step does: BeginAging, then the rows in runs of random length, handed
// out in a random order.
void AgeInRuns(CGroupPressure& kept, int nGroups, std::mt19937& random)
{
    kept.BeginAging(nGroups);
    std::vector<std::pair<int, int>> runs;
    for (int nFirst = 0; nFirst < nGroups;)
    {
        const int nEnd = nFirst + 1 + static_cast<int>(random() % 3u);
        runs.emplace_back(nFirst, nEnd);
        nFirst = nEnd;
    }
    std::shuffle(runs.begin(), runs.end(), random);
    for (const auto& [nFirst, nEnd] : runs)
        kept.AgeRows(nFirst, nEnd);
}
} // namespace

// Long runs of adds, ageing, resets and group-count changes (a NaN now and then, which must survive
// ageing and vanish at a reset) give, entry for entry, the matrix that is zeroed or halved whole, also
// when the ageing comes row by row (and the last run of rows reaches past the last row), and when rows
// hold more live entries than fit their own line (many adds to twelve groups).
TEST(GroupPressure, EveryResetAndAgeingMatchesTheWholeMatrix)
{
    struct Case
    {
        unsigned nSeed;
        float fResetChance;
        float fResizeChance;
        bool bByRows;
        unsigned nMostGroups = 8;
        unsigned nMostAdds = 5;
    };
    const Case cases[] = {{1u, 0.0f, 0.0f, false},
                          {2u, 0.5f, 0.0f, false},
                          {3u, 0.1f, 0.05f, false},
                          {4u, 0.9f, 0.3f, false},
                          {5u, 0.0f, 0.0f, true},
                          {6u, 0.1f, 0.05f, true},
                          {7u, 0.3f, 0.3f, true},
                          {8u, 0.02f, 0.0f, true, 12u, 40u},
                          {9u, 0.02f, 0.0f, false, 12u, 40u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nSeed);
        std::mt19937 random(c.nSeed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        WholeMatrix whole;
        CGroupPressure kept;
        int nGroups = c.nMostGroups > 8u ? static_cast<int>(c.nMostGroups) : 5;
        whole.Refresh(nGroups, true);
        kept.Refresh(nGroups, true);
        for (int nStep = 0; nStep < 400; ++nStep)
        {
            if (unit(random) < c.fResizeChance)
                nGroups = 1 + static_cast<int>(random() % c.nMostGroups);
            const bool bReset = unit(random) < c.fResetChance;
            whole.Refresh(nGroups, bReset);
            // Every third step of those ages whole, as a scene's own refresh does between steps.
            if (c.bByRows && !bReset && nStep % 3 != 0)
                AgeInRuns(kept, nGroups, random);
            else
                kept.Refresh(nGroups, bReset);
            const int nAdds = static_cast<int>(random() % (c.nMostAdds + 1u));
            for (int k = 0; k < nAdds; ++k)
            {
                const int nIndex = static_cast<int>(random() % static_cast<unsigned>(nGroups * nGroups));
                // Now and then an add that cancels the entry (it stays listed until it is aged), or
                // one of zero.
                const float fOld = whole.Entries[static_cast<std::size_t>(nIndex)];
                const unsigned nKind = random() % 97u;
                const float fValue = nKind == 0u   ? std::numeric_limits<float>::quiet_NaN()
                                     : nKind == 1u ? -fOld
                                     : nKind == 2u ? 0.0f
                                                   : unit(random) * 100.0f;
                whole.Entries[static_cast<std::size_t>(nIndex)] += fValue;
                kept.Add(nIndex, fValue);
            }
            ExpectSame(whole, kept, nStep);
            if (HasFatalFailure())
                return;
        }
    }
}
