#pragma once

#include "coreengine/Graphics/Render/GraphicsLayer.h"

// The level's cut-out foreground mesh, drawn with the main layer's effect; built with the visual
// effects. It lives in the layers' pool, so it must fit a layer record.
class CCutOutMesh : public CGraphicsLayer
{
};

static_assert(sizeof(CCutOutMesh) <= kGraphicsLayerRecordBytes, "a cut-out mesh fits a layer record");
