/*
 * Reduces one set of ball positions to the figures that show whether a pile has held together.
 * MeasurePile makes one pass for finite values, heights and falls, then has the pair and segment
 * counters go over the same positions and divides their counts by the number of balls. Entry i of
 * the positions must belong to ball i of the workload, which supplies its radius and body. A ball
 * with a NaN or infinite coordinate is left out of heights and contacts but stays in the divisor.
 */
#include "powder/bench/PhysicsComparison/PileOutcome.h"

#include <cmath>
#include <cstddef>

namespace
{

bool IsFinite(const TPileVec& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

float SegmentDistance(const TPileSegment& s, const TPileVec& p)
{
    const float ex = s.to.x - s.from.x;
    const float ey = s.to.y - s.from.y;
    const float fLengthSq = ex * ex + ey * ey;
    // The projection is clamped to the segment, so beyond an end the distance is to that end
    // point; a segment of no length gets t = 0 and acts as a point.
    float t = fLengthSq > 0.0f ? ((p.x - s.from.x) * ex + (p.y - s.from.y) * ey) / fLengthSq : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    const float dx = p.x - (s.from.x + t * ex);
    const float dy = p.y - (s.from.y + t * ey);
    return std::sqrt(dx * dx + dy * dy);
}

struct TPairCounts
{
    int nContacts = 0;
    int nDeep = 0;
};

// Every pair once: the piles are measured a few times per run, so a plain double loop is cheap enough.
TPairCounts CountBallPairs(const TPileWorkload& work, const std::vector<TPileVec>& positions)
{
    TPairCounts counts;
    const std::size_t n = positions.size();
    for (std::size_t a = 0; a < n; ++a)
    {
        if (!IsFinite(positions[a]))
            continue;
        for (std::size_t b = a + 1; b < n; ++b)
        {
            if (work.balls[a].nBody == work.balls[b].nBody || !IsFinite(positions[b]))
                continue;
            const float fReach = work.balls[a].fRadius + work.balls[b].fRadius;
            const float dx = positions[a].x - positions[b].x;
            const float dy = positions[a].y - positions[b].y;
            const float fDistSq = dx * dx + dy * dy;
            // Comparing squares avoids a root per pair: two balls of radius 2.5 touch up to 5.25
            // apart and overlap deeply below 2.5.
            if (fDistSq > (fReach + kContactGap) * (fReach + kContactGap))
                continue;
            ++counts.nContacts;
            if (fDistSq < 0.25f * fReach * fReach)
                ++counts.nDeep;
        }
    }
    return counts;
}

int CountSegmentContacts(const TPileWorkload& work, const std::vector<TPileVec>& positions)
{
    int nContacts = 0;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        if (!IsFinite(positions[i]))
            continue;
        for (const TPileSegment& s : work.segments)
        {
            if (SegmentDistance(s, positions[i]) <= work.balls[i].fRadius + s.fRadius + kContactGap)
                ++nContacts;
        }
    }
    return nContacts;
}

} // namespace

TPileOutcome MeasurePile(const TPileWorkload& work, const std::vector<TPileVec>& positions)
{
    TPileOutcome outcome;
    double fHeightSum = 0.0;
    int nFinite = 0;
    for (std::size_t i = 0; i < positions.size(); ++i)
    {
        if (!IsFinite(positions[i]))
        {
            ++outcome.nNonFinite;
            continue;
        }
        ++nFinite;
        fHeightSum += static_cast<double>(positions[i].y);
        if (positions[i].y < work.bodies[work.balls[i].nBody].fFloorY)
            ++outcome.nFallen;
    }
    const double fBalls = static_cast<double>(positions.size());
    // With no finite ball the mean is NaN, which cannot be mistaken for a height.
    outcome.fMeanHeight = nFinite > 0 ? fHeightSum / nFinite : std::nan("");
    const TPairCounts pairs = CountBallPairs(work, positions);
    const int nSegmentContacts = CountSegmentContacts(work, positions);
    // 3 pairs and 2 segment touches among 4 balls give (6 + 2) / 4 = 2.
    outcome.fContactsPerBall = (2.0 * pairs.nContacts + nSegmentContacts) / fBalls;
    outcome.fDeepOverlapsPerBall = 2.0 * pairs.nDeep / fBalls;
    return outcome;
}

double StartMeanHeight(const TPileWorkload& work)
{
    double fSum = 0.0;
    for (const TPileBall& ball : work.balls)
        fSum += static_cast<double>(ball.pos.y);
    return work.balls.empty() ? 0.0 : fSum / static_cast<double>(work.balls.size());
}
