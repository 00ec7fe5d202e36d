/*
 * Lays out the starting pile: the platforms first, then bars stacked in rows above them. Balls,
 * springs and bodies refer to one another by index into the workload's vectors, so a bar's balls
 * must stay consecutive and nothing may be reordered afterwards. The layout depends on the ball
 * count alone, so equal counts give equal piles.
 */
#include "powder/bench/PhysicsComparison/PileWorkload.h"

#include <cmath>

namespace
{

constexpr float kPlatformY[] = {100.0f, 420.0f, 740.0f};
constexpr float kPlatformLeft = 100.0f;
constexpr float kPlatformRight = 1820.0f;
constexpr int kBarsPerRow = 49;
// A bar covers 30 x 10 with its radii, so these pitches leave gaps of 4 and 2 between neighbours.
constexpr float kBarPitchX = 34.0f;
constexpr float kBarPitchY = 12.0f;
// The lowest balls start 1.5 units above the platform's surface.
constexpr float kFirstRowLift = 9.0f;

float Distance(const TPileVec& a, const TPileVec& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

void AddBar(TPileWorkload& work, const TPileVec& centre, float fFloorY)
{
    constexpr float kSpacing = 2.0f * TPileWorkload::kBallRadius;
    // The index the body gets when it is appended at the end of this function.
    const int nBody = static_cast<int>(work.bodies.size());
    const int nFirst = static_cast<int>(work.balls.size());
    const TPileVec corner{centre.x - static_cast<float>(TPileWorkload::kBarColumns - 1) * kSpacing * 0.5f,
                          centre.y - static_cast<float>(TPileWorkload::kBarRows - 1) * kSpacing * 0.5f};
    for (int i = 0; i < TPileWorkload::kBarRows; ++i)
    {
        for (int j = 0; j < TPileWorkload::kBarColumns; ++j)
        {
            const TPileVec pos{corner.x + static_cast<float>(j) * kSpacing,
                               corner.y + static_cast<float>(i) * kSpacing};
            work.balls.push_back({pos, TPileWorkload::kBallRadius, TPileWorkload::kBallMass, nBody});
        }
    }
    const int nEnd = static_cast<int>(work.balls.size());
    // Every pair of the body's balls is joined, as the game joins the balls of its bars.
    for (int a = nFirst; a < nEnd; ++a)
    {
        for (int b = a + 1; b < nEnd; ++b)
        {
            // The placed distance is the rest length, so a bar starts unstrained; its 12 balls get
            // 66 springs.
            const float fRest = Distance(work.balls[a].pos, work.balls[b].pos);
            work.springs.push_back({a, b, fRest, TPileWorkload::kSpringK, TPileWorkload::kSpringD});
        }
    }
    work.bodies.push_back({centre, nFirst, nEnd - nFirst, fFloorY});
}

} // namespace

TPileWorkload BuildPileWorkload(int nBalls)
{
    TPileWorkload work;
    for (float y : kPlatformY)
    {
        // Drawn right to left, so the upper side is the line's front.
        work.segments.push_back({{kPlatformRight, y}, {kPlatformLeft, y}, TPileWorkload::kSegmentRadius});
    }
    // Rounds down: 4,000 balls give 333 bars, or 3,996 balls.
    const int nBars = nBalls / (TPileWorkload::kBarRows * TPileWorkload::kBarColumns);
    int anOnPlatform[3] = {};
    for (int i = 0; i < nBars; ++i)
    {
        const int p = i % 3;
        const int k = anOnPlatform[p]++;
        // Bar 150 is number 50 on platform 0: column 1, row 1, centre (174, 121).
        const TPileVec centre{140.0f + kBarPitchX * static_cast<float>(k % kBarsPerRow),
                              kPlatformY[p] + kFirstRowLift +
                                  kBarPitchY * static_cast<float>(k / kBarsPerRow)};
        AddBar(work, centre, kPlatformY[p]);
    }
    return work;
}
