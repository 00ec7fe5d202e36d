#pragma once

#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>
#include <vector>

class CBaseEffect;
class CJellyClipOn;
class CTextureHandle;
class CWGraphicsDevice;
typedef const char* D3DXHANDLE;

// The eyes and mouths of many faces, drawn in the order they were added with as few draws as what
// they show allows: a run of them whose eyes show one frame of one clip with one pupil picture, and
// whose mouths show one frame of one clip or one mouth shape, is one draw of the eyes effect's
// "FaceBatch" ("FaceClipBatch" when none of its mouths talks), each quad's rectangle in its vertices
// (ClipOnQuads.h). Faces at the same frame of their
// clips (resting faces, and the blinks and smiles that started together) so share a draw. A feature the
// batch cannot draw (no quad of its own, a video that cannot say which frame it shows) is drawn by
// itself with its clip-on's own technique, in its place.
class CFaceFeatureBatch
{
public:
    // The eyes, with the look direction in their own axes and the pupil picture.
    void AddEyes(CJellyClipOn& eyes, const D3DXVECTOR2& vLook, CTextureHandle* pPupils);
    void AddMouth(CJellyClipOn& mouth);
    // Draws and forgets every feature added; returns the draws made. The faces' blend states are the
    // caller's.
    int Draw(CWGraphicsDevice& device);
    // Draws and forgets every feature added, each by itself with its clip-on's own technique; returns
    // the draws made.
    int DrawOneByOne();

private:
    enum class EKind : std::uint8_t
    {
        Eyes,
        MouthClip,
        MouthShape
    };
    struct TFeature
    {
        CJellyClipOn* pClipOn = nullptr;
        EKind kind = EKind::Eyes;
        D3DXVECTOR2 vLook = D3DXVECTOR2(0.0f, 0.0f);
        // The pupils of eyes, the shape of a mouth that talks.
        CTextureHandle* pPicture = nullptr;
        TShownVideoFrame frame;
        D3DXMATRIX worldViewProjection;
        bool bBatchable = false;
    };
    // What one draw binds; each is set by the first feature of the run that needs it.
    struct TRun
    {
        const TFeature* pFirst = nullptr;
        const TFeature* pEyes = nullptr;
        const TFeature* pMouthClip = nullptr;
        const TFeature* pShape = nullptr;
        std::size_t nQuads = 0;

        bool Accepts(const TFeature& feature) const;
        void Take(const TFeature& feature);
    };

    void Add(CJellyClipOn& clipOn, EKind kind, const D3DXVECTOR2& vLook, CTextureHandle* pPicture);
    // Draws the run, if any, and starts a new one; returns the draws made.
    int Flush(CWGraphicsDevice& device, TRun& run);
    // Returns the draws made.
    static int DrawAlone(const TFeature& feature);

    std::vector<TFeature> m_Features;
    CBaseEffect* m_pBatchEffect = nullptr;
    D3DXHANDLE m_hBatch = nullptr;
    // Null when the effect has no technique for runs without mouth shapes.
    D3DXHANDLE m_hClipBatch = nullptr;
    std::vector<TRenderVertex> m_Vertices;
    std::vector<std::uint16_t> m_Indices;
};
