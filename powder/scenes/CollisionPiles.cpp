#include "powder/scenes/CollisionPiles.h"

#include "powder/scenes/CollisionScene.h"

namespace
{
constexpr int kBallsPerBar = 12;
constexpr int kBallsPerDrobble = 8;
constexpr int kBodiesPerRow = 49;
constexpr float kPlatformY[] = {100.0f, 420.0f, 740.0f};
} // namespace

void BuildPiles(CCollisionScene& world, int nBalls, bool bDrobbles)
{
    for (float y : kPlatformY)
    {
        world.AddFloor(100.0f, 1820.0f, y);
        world.AddBox(80.0f, y - 20.0f, 100.0f, y + 150.0f);
        world.AddBox(1820.0f, y - 20.0f, 1840.0f, y + 150.0f);
    }
    const int nBodies = nBalls / (bDrobbles ? kBallsPerDrobble : kBallsPerBar);
    const float fRowHeight = bDrobbles ? 18.0f : 12.0f;
    int anOnPlatform[3] = {};
    for (int i = 0; i < nBodies; ++i)
    {
        const int p = i % 3;
        const int k = anOnPlatform[p]++;
        const float x = 140.0f + 34.0f * static_cast<float>(k % kBodiesPerRow);
        const float y = kPlatformY[p] + 9.0f + fRowHeight * static_cast<float>(k / kBodiesPerRow);
        if (bDrobbles)
            world.AddDrobble(D3DXVECTOR2(x, y));
        else
            world.AddBomb(D3DXVECTOR2(x, y));
    }
}
