/*
 * Fills a physics world to its pool limits for the solver benchmarks. The balls go in first, row
 * by row with a little jitter, because springs and area elements then pick their balls by index in
 * that block and measure distances between positions already set. One generator with a fixed seed
 * feeds every draw in turn, so changing the number or order of draws changes the whole world after
 * that point.
 */
#include "powder/Physics/bench/BenchWorld.h"

#include "powder/Physics/PhysicsConstants.h"

#include <cmath>
#include <random>

namespace
{

constexpr int kColumns = 80;
constexpr float kSpacing = 20.0f;

CBasicBall* LatticeBall(CBasicBall* pBalls, int column, int row)
{
    // The second remainder brings negative values into range: column -2 gives -2 + 80 = 78, and
    // column 81 wraps to 1.
    const int c = ((column % kColumns) + kColumns) % kColumns;
    const int nRows = kBallPoolSize / kColumns;
    const int r = ((row % nRows) + nRows) % nRows;
    return pBalls + (r * kColumns + c);
}

} // namespace

std::unique_ptr<CPowderPhysics> BuildFullBenchWorld()
{
    auto pWorld = std::make_unique<CPowderPhysics>();
    CBasicBall* pBalls = pWorld->AllocateBalls(kBallPoolSize);
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    for (int i = 0; i < kBallPoolSize; ++i)
    {
        const float x = 100.0f + kSpacing * static_cast<float>(i % kColumns) + jitter(rng);
        const float y = 100.0f + kSpacing * static_cast<float>(i / kColumns) + jitter(rng);
        pBalls[i].Init(x, y, 2.5f, 1.0f);
        pBalls[i].m_vVel = D3DXVECTOR2(jitter(rng), jitter(rng));
        pWorld->AddBall(pBalls + i);
    }
    std::uniform_int_distribution<int> any(0, kBallPoolSize - 1);
    std::uniform_int_distribution<int> step(-2, 2);
    for (int s = 0; s < kSpringPoolSize; ++s)
    {
        const int i = any(rng);
        CBasicBall* a = pBalls + i;
        // Even springs reach one row down and odd ones two, so no spring joins a ball to itself;
        // those from the bottom rows wrap to the top and are long.
        CBasicBall* b = LatticeBall(pBalls, i % kColumns + step(rng), i / kColumns + 1 + (s & 1));
        const D3DXVECTOR2 d = a->m_vPos - b->m_vPos;
        // Nine tenths of the present distance: the springs start stretched and have a pull to
        // compute.
        const float fRest = 0.9f * std::sqrt(d.x * d.x + d.y * d.y);
        pWorld->AddSpring(pWorld->CreateSpring(a, b, fRest, 400000.0f, 2500.0f));
    }
    for (int e = 0; e < kElementPoolSize; ++e)
    {
        const int i = any(rng);
        CBasicBall* a = pBalls + i;
        CBasicBall* b = LatticeBall(pBalls, i % kColumns + 1, i / kColumns);
        CBasicBall* c = LatticeBall(pBalls, i % kColumns, i / kColumns + 1);
        CBallAreaElement* pElement = pWorld->CreateAreaElement(a, b, c, 400000.0f, 0.0f);
        pElement->m_fRestArea *= 1.1f;
        pWorld->AddAreaElement(pElement);
    }
    return pWorld;
}
