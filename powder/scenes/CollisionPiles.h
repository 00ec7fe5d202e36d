#pragma once

class CCollisionScene;
class CGameScene;

// Piles of bodies resting on three platforms across the level, as the collision benchmark steps them:
// as many bomb bars (12 balls each) or Drobbles (8 balls each) as fit in nBalls, dealt round-robin
// onto the platforms in rows of 49. Solid blocks at the platform ends keep spreading piles on them: a
// body that fell off would gain speed without end and hide whether the piles themselves stay calm.
void BuildPiles(CCollisionScene& world, int nBalls, bool bDrobbles);
// Colours the scene's bodies (colour indices 0 to 7) so that no two bodies near one another share one:
// the merge pass then meets touching pairs of different colours only and joins nothing.
void ColourPilesApart(CGameScene& scene);
