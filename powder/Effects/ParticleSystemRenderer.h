#pragma once

#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/WinTypes.h"
#include "powder/Effects/ParticlePointSprites.h"
#include "powder/Effects/ParticleQuadVertices.h"
#include "powder/Effects/QuadBounds.h"
#include "powder/Effects/QuadScreenRects.h"

#include <memory>
#include <vector>

class CBaseEffect;
class CBaseRenderTarget;
class CDrawnArea;
class CParticleSystem;
class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;
class CWGraphicsVertexDeclaration;

// Draws every particle as an instanced quad with one shared effect, or, where the quads are squares
// the view shows as squares, as point sprites (see ParticlePointSprites.h). Once per scene step it copies the
// live records of each slice into a dynamic instance buffer at the slice's own position (the liquid
// rebuilt into its own instance record on the way), locking only those ranges; a render pass then sets
// the camera on the effect and issues one instanced draw per type that takes part in the pass. Two
// instance buffers alternate, so the one written is never the one the last frame drew.
//
// The final blend of the drops and bodies reads a jelly image the pass works out first, once per pixel
// of the squares of the screen their quads reach: the quads, which overlap heavily, then pay one read a
// pixel for the jelly, not its whole shading, and bodies far apart cost their own squares only, not
// the screen between them.
class CParticleSystemRenderer
{
public:
    CParticleSystemRenderer();
    ~CParticleSystemRenderer();
    CParticleSystemRenderer(const CParticleSystemRenderer&) = delete;
    CParticleSystemRenderer& operator=(const CParticleSystemRenderer&) = delete;

    // Buffers, declaration and the cached effect of that file: 1, or 0 (logged) on the first failure.
    int Init(CParticleSystem* pSystem, const char* pszEffectFile);
    int CreateBuffers();
    void ReleaseBuffers();
    void OnLostDevice() { ReleaseBuffers(); }
    void OnResetDevice() { CreateBuffers(); }
    // Copies the live records of every slice into the next instance buffer, range by range.
    void Fill();
    void RenderPass(int nPass);

    CBaseEffect* GetEffect() const { return m_pEffect; }
    // Whether square quads may go as point sprites (on unless told; the picture is the same).
    void SetPointSprites(bool bEnabled) { m_PointSprites.SetEnabled(bEnabled); }
    // Whether quads may go as plain vertices (on unless told; the picture is the same).
    void SetQuadVertices(bool bEnabled) { m_QuadVertices.SetEnabled(bEnabled); }
    const CParticleQuadVertices& GetQuadVertices() const { return m_QuadVertices; }
    unsigned GetCurrentBuffer() const { return m_nCurrent; }
    // The jelly image of the last final blend; null before the first.
    CBaseRenderTarget* GetJellyImage() const { return m_pJellyImage.get(); }
    // The pixels of the jelly image the last final blend worked out; empty (x1 == x2) when it drew no
    // jelly.
    const D3DRECT& GetJellyRect() const { return m_JellyRect; }
    // The rectangles inside it the image was worked out over (the squares some quad reaches); the
    // image's other pixels hold whatever earlier frames left there, which the blend does not read.
    const std::vector<D3DRECT>& GetJellyRects() const { return m_JellyRects; }
    // Until EndPriming every kind without records draws in each pass it takes part in from one record
    // that covers no pixel, as quads and, where it could go as point sprites, as those too: the driver
    // makes the shader variants a kind needs before its first particle shows.
    void BeginPriming();
    void EndPriming();
    // Marks the pixels of the view the quads of the last height pass can reach, with a margin.
    void MarkHeightPassReach(CDrawnArea& area, const D3DVIEWPORT9& view);

private:
    void FillLiquid(unsigned char* pInstances);
    void SetCameraParameters();
    // True when it drew the type as point sprites (never when bPoints is false).
    bool DrawType(int nType, bool bPoints);
    // The type's records as one instanced draw of the corner quad.
    void DrawTypeInstanced(int nType);
    // The type's records as one draw of point sprites with the point technique.
    void DrawTypeAsPoints(int nType, D3DXHANDLE pointTechnique);
    // The jelly image of the current final-blend parameters over the part of the current view the box
    // reaches, handed to the effect as "JellyImage"; the technique and the blending are the caller's
    // to set again. False when there is no image to draw into.
    bool DrawJellyImage(const TQuadBounds& bounds);
    // The box of the quads of every type taking part in the final blend (each type's pass set up).
    TQuadBounds FinalBlendBounds();
    // Lets go of the streams and declaration a pass bound.
    void UnbindStreams();
    // The squares of the box that the final blend's quads reach on screen, as rectangles.
    std::vector<D3DRECT> JellyTileRects(const D3DRECT& box, const D3DVIEWPORT9& view);
    // The jelly image's draw over m_JellyRects: false when the rectangles do not fit its buffer.
    bool DrawJellyTiles(const D3DVIEWPORT9& view);

    CParticleSystem* m_pSystem = nullptr;
    unsigned m_nCapacity = 0;
    CWGraphicsVertexBuffer* m_pCornerBuffer = nullptr;
    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    CWGraphicsVertexBuffer* m_pInstanceBuffers[2] = {nullptr, nullptr};
    // The corners of the jelly image's rectangles, two triangles each, in the view's clip space.
    CWGraphicsVertexBuffer* m_pTileBuffer = nullptr;
    unsigned m_nCurrent = 0;
    void* m_pLocked = nullptr;
    CBaseEffect* m_pEffect = nullptr;
    CWGraphicsVertexDeclaration* m_pDecl = nullptr;
    // The corners alone, for the full-view draw of the jelly image.
    CWGraphicsVertexDeclaration* m_pViewDecl = nullptr;
    // The records alone, one point each.
    CWGraphicsVertexDeclaration* m_pPointDecl = nullptr;
    CParticlePointSprites m_PointSprites;
    // The quads of the types drawn as quads, written out as plain vertices.
    CParticleQuadVertices m_QuadVertices;
    // Per type, the largest size of the records last filled.
    std::vector<float> m_LargestSizes;
    // Made at the first final blend, the screen's size; it follows the display across resets itself.
    std::unique_ptr<CBaseRenderTarget> m_pJellyImage;
    D3DRECT m_JellyRect{0, 0, 0, 0};
    std::vector<D3DRECT> m_JellyRects;
    // Per type, the records last filled as position and quad reach (x, y, z, reach); empty for the
    // types the final blend leaves out.
    std::vector<std::vector<D3DXVECTOR4>> m_Quads;
    // Their rectangles on screen, shared by the height pass's reach and the jelly image's tiles.
    CQuadScreenRects m_QuadRects;
    // Per type, the box of the quads of the records last filled.
    std::vector<TQuadBounds> m_QuadBounds;
    // Per type, the box of the quads of the records last filled, whichever passes draw them.
    std::vector<TQuadBounds> m_RecordBounds;
    // The types the last height pass drew.
    std::vector<int> m_HeightPassTypes;
    // Per type, whether the last final blend that met it drew it.
    enum class EFinalBlendPart : unsigned char
    {
        Unknown,
        Takes,
        Skips
    };
    std::vector<EFinalBlendPart> m_FinalBlendParts;
    // The types drawing from a priming record.
    std::vector<int> m_PrimedTypes;
    // Between BeginPriming and EndPriming.
    bool m_bPriming = false;
};
