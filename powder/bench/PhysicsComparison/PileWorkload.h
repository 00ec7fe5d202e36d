#pragma once

// The soft-body pile every engine of the comparison steps: bars of balls held together by damped
// springs, resting in piles on three platforms. Plain data, so that each engine builds exactly the
// same balls, springs and segments.

#include <vector>

struct TPileVec
{
    float x;
    float y;
};

struct TPileBall
{
    TPileVec pos;
    float fRadius;
    float fMass;
    // Balls of one body never collide with each other.
    int nBody;
};

// Spring force K x (rest - length) along the pair, plus D x the closing speed.
struct TPileSpring
{
    int nBall0;
    int nBall1;
    float fRestLength;
    float fK;
    float fD;
};

// A static line of thickness 2 x fRadius; the surface at its upper side carries the piles.
struct TPileSegment
{
    TPileVec from;
    TPileVec to;
    float fRadius;
};

struct TPileBody
{
    TPileVec centre;
    int nFirstBall;
    int nBallCount;
    // Height of the platform the body starts on: a ball whose centre ends below it fell off or through.
    float fFloorY;
};

struct TPileWorkload
{
    static constexpr float kStepTime = 1.0f / 600.0f;
    static constexpr float kGravity = 980.0f;
    // Every body is a bar of 2 x 6 balls.
    static constexpr int kBarRows = 2;
    static constexpr int kBarColumns = 6;
    static constexpr float kBallRadius = 2.5f;
    static constexpr float kBallMass = 35.0f;
    static constexpr float kSpringK = 400000.0f;
    static constexpr float kSpringD = 2500.0f;
    static constexpr float kSegmentRadius = 1.0f;
    static constexpr float kFriction = 1.0f;

    std::vector<TPileBall> balls;
    std::vector<TPileSpring> springs;
    std::vector<TPileSegment> segments;
    std::vector<TPileBody> bodies;
};

// As many whole bars as fit in nBalls, dealt round-robin onto the three platforms in rows of 49.
TPileWorkload BuildPileWorkload(int nBalls);
