#pragma once

// What a stepped pile looks like, measured the same way for every engine from the ball positions
// alone, so that a fast step that lets the piles sink, explode or pass through each other shows.

#include "powder/bench/PhysicsComparison/PileWorkload.h"

#include <vector>

struct TPileOutcome
{
    // Touching ball pairs of different bodies (counted for both balls) and ball-segment touches,
    // per ball. A pair touches when the gap between the surfaces is at most kContactGap.
    double fContactsPerBall = 0.0;
    double fMeanHeight = 0.0;
    // Positions that are NaN or infinite.
    int nNonFinite = 0;
    // Balls whose centre ended below the platform their body started on.
    int nFallen = 0;
    // Pairs of different bodies whose centres are closer than half the sum of the radii: bodies that
    // pass through each other instead of colliding. Per ball.
    double fDeepOverlapsPerBall = 0.0;
};

inline constexpr float kContactGap = 0.25f;

TPileOutcome MeasurePile(const TPileWorkload& work, const std::vector<TPileVec>& positions);

// Mean height of the balls where the workload places them.
double StartMeanHeight(const TPileWorkload& work);
