#pragma once

// The fills of one frame of the level as the game draws it (the scene into the main scene target, the
// final image pass from there into the back buffer, which lives in the window), as the plain OpenGL
// yardstick draws them: the same
// targets (sizes and formats), the same passes in the same order with the same blends, each draw as
// the screen rectangles it covers (particles as their quads, layers as their quads, full-target
// passes as the target, the drops' and bodies' jelly image as the rectangles it is worked out over). Read
// from the live scene after its frame was drawn.

#include "platform/d3d9/bench/PlainGLFills.h"

class CGameScene;

// False when the scene lacks one of the targets its passes draw into.
bool BuildFrameFillPlan(CGameScene& scene, fillbench::FillPlan& plan);
