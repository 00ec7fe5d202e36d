/*
 * Fills a collision world with walled platforms stacked with bodies, and gives a scene's bodies
 * colours that depend on which others lie near them. BuildPiles places bodies by arithmetic on
 * their index alone. ColourPilesApart is a separate, greedy pass over the positions the balls have
 * when it is called, so it belongs after the bodies are placed.
 */
#include "powder/scenes/CollisionPiles.h"

#include "powder/scenes/CollisionScene.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Physics/BasicBall.h"

#include <vector>

namespace
{
constexpr int kBallsPerBar = 12;
constexpr int kBallsPerDrobble = 8;
constexpr int kBodiesPerRow = 49;
constexpr float kPlatformY[] = {100.0f, 420.0f, 740.0f};
// Bodies closer than this (ball centres) count as neighbours when colouring.
constexpr float kNeighbourReach = 15.0f;
constexpr int kColours = 8;

bool AreNeighbours(const CPowderGroup& a, const CPowderGroup& b)
{
    for (const CBasicBall* pA : a.m_Balls)
    {
        for (const CBasicBall* pB : b.m_Balls)
        {
            const D3DXVECTOR2 d = pA->m_vPos - pB->m_vPos;
            // Compares squares, which spares a root for each pair of balls.
            if (d.x * d.x + d.y * d.y < kNeighbourReach * kNeighbourReach)
                return true;
        }
    }
    return false;
}
} // namespace

void BuildPiles(CCollisionScene& world, int nBalls, bool bDrobbles)
{
    for (float y : kPlatformY)
    {
        world.AddFloor(100.0f, 1820.0f, y);
        world.AddBox(80.0f, y - 20.0f, 100.0f, y + 150.0f);
        world.AddBox(1820.0f, y - 20.0f, 1840.0f, y + 150.0f);
    }
    // Whole bodies only: 100 balls give 8 bars or 12 Drobbles, 96 balls either way.
    const int nBodies = nBalls / (bDrobbles ? kBallsPerDrobble : kBallsPerBar);
    const float fRowHeight = bDrobbles ? 18.0f : 12.0f;
    int anOnPlatform[3] = {};
    for (int i = 0; i < nBodies; ++i)
    {
        const int p = i % 3;
        // Position of this body on its own platform. Body 147 goes to platform 0 with k = 49, so
        // it starts the second row at x = 140; a bar there lies at y = 100 + 9 + 12 = 121.
        const int k = anOnPlatform[p]++;
        const float x = 140.0f + 34.0f * static_cast<float>(k % kBodiesPerRow);
        const float y = kPlatformY[p] + 9.0f + fRowHeight * static_cast<float>(k / kBodiesPerRow);
        if (bDrobbles)
            world.AddDrobble(D3DXVECTOR2(x, y));
        else
            world.AddBomb(D3DXVECTOR2(x, y));
    }
}

void ColourPilesApart(CGameScene& scene)
{
    const int n = scene.m_Groups.GetSize();
    std::vector<int> colours(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
    {
        bool abTaken[kColours] = {};
        // Looks at earlier groups only: later ones still hold -1, which must not index abTaken.
        for (int j = 0; j < i; ++j)
        {
            if (AreNeighbours(*scene.m_Groups[i], *scene.m_Groups[j]) && colours[j] < kColours)
                abTaken[colours[j]] = true;
        }
        int c = 0;
        // With 0, 1 and 3 taken, c stops at 2. The bound keeps c within the eight entries.
        while (c < kColours - 1 && abTaken[c])
            ++c;
        colours[i] = c;
        for (CPowderBall* pPowder : scene.m_Groups[i]->m_Powders)
            pPowder->m_nColorID = c;
    }
}
