#pragma once

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Render/PictureCover.h"

#include <vector>

// The level's foreground cut to the shape of its render mask: a triangle mesh inside the outer outline
// and outside the holes, textured with the main layer's picture and drawn with the main layer's effect
// in its place. The outlines are the numbered files beside the mask picture ("<front>_RenderMask0.XML"
// the outer one, 1, 2 ... holes). A level without a mask is cut to the rectangles of its picture that
// the alpha test can keep (see PictureCover.h). It lives in the layers' pool, so its fields fit a layer
// record.
class CCutOutMesh : public CGraphicsLayer
{
public:
    // Reads the outlines of the mask picture and builds the mesh: 1 when the picture exists and the
    // mesh was built; 0 otherwise (the layer keeps no geometry).
    int LoadOutlines(const String& imagePath);
    // The mesh of outlines in pixels of the 1920 x 1080 level picture (y down, the top-left pixel is
    // (1, 1)) at the level's scale; 1 when built.
    int BuildFromOutlines(const DynArray<DynArray<D3DXVECTOR2>>& outlines, float fScale);
    // The layer's full-screen quad cut to rectangles of texels of its nWidth x nHeight picture: the corners,
    // colours and texture coordinates the whole quad has at those places, drawn in the layer's place while a
    // pixel shows at most fLargestTexelsPerPixel of the picture. 1 when built (0 for no rectangles, a
    // layer that is not one quad laid out so, or more rectangles than 16-bit indices reach).
    int BuildFromRects(const CGraphicsLayer& layer, const std::vector<TTexelRect>& rects, unsigned nWidth,
                       unsigned nHeight, float fLargestTexelsPerPixel);
    // Whether the mesh may be drawn in the layer's place where a pixel shows this many of its texels
    // (0: not known, which only a render mask's mesh takes).
    bool CoversAt(float fTexelsPerPixel) const
    {
        return m_fLargestTexelsPerPixel <= 0.0f ||
               (fTexelsPerPixel > 0.0f && fTexelsPerPixel <= m_fLargestTexelsPerPixel);
    }
    // Draws the mesh with the layer's effect (its current technique) and texture.
    void RenderInPlaceOf(const CGraphicsLayer& layer);

private:
    // 0: the mesh stands for the layer in every view (a render mask's).
    float m_fLargestTexelsPerPixel = 0.0f;
};

static_assert(sizeof(CCutOutMesh) <= kGraphicsLayerRecordBytes, "a cut-out mesh fits a layer record");

// The mesh vertex of a picture pixel at the level's scale.
TRenderVertex CutOutVertex(const D3DXVECTOR2& vPixel, float fScale);
