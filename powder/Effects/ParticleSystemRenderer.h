#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>

class CBaseEffect;
class CBaseRenderTarget;
class CParticleSystem;
class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;
class CWGraphicsVertexDeclaration;

// Draws every particle as an instanced quad with one shared effect. Once per scene step it copies the
// live records of each slice into a dynamic instance buffer at the slice's own position (the liquid
// rebuilt into its own instance record on the way), locking only those ranges; a render pass then sets
// the camera on the effect and issues one instanced draw per type that takes part in the pass. Two
// instance buffers alternate, so the one written is never the one the last frame drew.
//
// The final blend of the drops and bodies reads a jelly image the pass works out first, once per pixel
// of the view: the quads, which overlap heavily, then pay one read a pixel for the jelly, not its
// whole shading.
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
    unsigned GetCurrentBuffer() const { return m_nCurrent; }

private:
    void FillLiquid(unsigned char* pInstances);
    void SetCameraParameters();
    void DrawType(int nType);
    // The jelly image of the current final-blend parameters over the current view, handed to the
    // effect as "JellyImage"; the technique and the blending are the caller's to set again. False when
    // there is no image to draw into.
    bool DrawJellyImage();

    CParticleSystem* m_pSystem = nullptr;
    unsigned m_nCapacity = 0;
    CWGraphicsVertexBuffer* m_pCornerBuffer = nullptr;
    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    CWGraphicsVertexBuffer* m_pInstanceBuffers[2] = {nullptr, nullptr};
    unsigned m_nCurrent = 0;
    void* m_pLocked = nullptr;
    CBaseEffect* m_pEffect = nullptr;
    CWGraphicsVertexDeclaration* m_pDecl = nullptr;
    // The corners alone, for the full-view draw of the jelly image.
    CWGraphicsVertexDeclaration* m_pViewDecl = nullptr;
    // Made at the first final blend, the screen's size; it follows the display across resets itself.
    std::unique_ptr<CBaseRenderTarget> m_pJellyImage;
};
