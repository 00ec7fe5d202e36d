#include "powder/Effects/CameraFocusSprite.h"

// The temporary sprite implements the camera's view of it; until it is built the sprite seams of the
// level world make no sprites in the game, so no sprite reaches the camera and a null view sends the
// camera straight back from its orbit.
const ICameraFocusSprite* CameraFocusOf(const CTempSprite*)
{
    return nullptr;
}
