#pragma once

#include "powder/Render/GraphicsLayer.h"

// The level's cut-out foreground mesh, drawn with the main layer's effect; built with the visual
// effects.
class CCutOutMesh : public CGraphicsLayer
{
};
