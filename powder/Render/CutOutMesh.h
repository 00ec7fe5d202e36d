#pragma once

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"

// The level's foreground cut to the shape of its render mask: a triangle mesh inside the outer outline
// and outside the holes, textured with the main layer's picture and drawn with the main layer's effect
// in its place. The outlines are the numbered files beside the mask picture ("<front>_RenderMask0.XML"
// the outer one, 1, 2 ... holes). It lives in the layers' pool, so it adds no fields.
class CCutOutMesh : public CGraphicsLayer
{
public:
    // Reads the outlines of the mask picture and builds the mesh: 1 when the picture exists and the
    // mesh was built; 0 otherwise (the layer keeps no geometry).
    int LoadOutlines(const String& imagePath);
    // The mesh of outlines in pixels of the 1920 x 1080 level picture (y down, the top-left pixel is
    // (1, 1)) at the level's scale; 1 when built.
    int BuildFromOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines, float fScale);
    // Draws the mesh with the layer's effect (its current technique) and texture.
    void RenderInPlaceOf(const CGraphicsLayer& layer);
};

static_assert(sizeof(CCutOutMesh) <= kGraphicsLayerRecordBytes, "a cut-out mesh fits a layer record");

// The mesh vertex of a picture pixel at the level's scale.
TRenderVertex CutOutVertex(const D3DXVECTOR2& vPixel, float fScale);
