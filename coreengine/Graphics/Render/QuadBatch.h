#pragma once

// Plain layers drawn one after another with the same effect, technique and texture cost the driver
// one draw each, with a new placement matrix every time. Inside a batch scope such runs become one
// draw: each quad's corners are carried through its world-view-projection on the processor (affine
// placements only, the only kind a quad's three-component position can take exactly), and the run is
// drawn with that matrix the identity, in the order the quads came.
//
// A pending run is a held draw: whatever would change what it sees or leaves behind (an effect
// parameter or technique, a device state, target, texture or draw, a change of view, a present or a
// reset) draws it first, so any drawing may happen inside a scope and the picture stays that of the
// draws one by one. Scopes belong to the drawing thread; a scope opened inside another leaves the
// outer one in charge.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "platform/d3dx9/D3DXMatrix.h"

#include <vector>

class CTextureHandle;

// Quads one batched draw takes at most (their 16-bit indices stay within range).
inline constexpr unsigned kQuadBatchCapacity = 4096;

class CQuadBatch final : private CHeldDraws
{
public:
    // What the quads of one run share.
    struct TKey
    {
        CBaseEffect* pEffect = nullptr;
        D3DXHANDLE technique = nullptr;
        CTextureHandle* pTexture = nullptr;
        bool operator==(const TKey&) const = default;
    };

    CQuadBatch() = default;
    CQuadBatch(const CQuadBatch&) = delete;
    CQuadBatch& operator=(const CQuadBatch&) = delete;
    ~CQuadBatch();

    bool IsEmpty() const { return m_Vertices.empty(); }
    // Whether a quad of that key joins the pending run without a flush.
    bool Continues(const TKey& key) const { return !IsEmpty() && key == m_Key && !IsFull(); }
    // Starts a run, holding a reference to its effect and texture until the flush: the effect already
    // holds every shared parameter; worldViewProjection is the parameter the flush sets to the identity.
    // The run is this thread's held draw until it is drawn.
    void Start(const TKey& key, D3DXHANDLE worldViewProjection);
    // The quad's corners placed by the matrix; false (nothing added) when the matrix is not affine.
    bool Add(const TRenderVertex (&corners)[4], const D3DXMATRIX& worldViewProjection);
    // Draws the pending run, if any, with every pass of its technique.
    void Flush();

    // The scope open on this thread's drawing, or null.
    static CQuadBatch* Open();

private:
    void DrawHeld() override { Flush(); }
    bool IsFull() const { return m_Vertices.size() >= kQuadBatchCapacity * 4; }
    void LetGoOfKey();

    TKey m_Key;
    D3DXHANDLE m_hWorldViewProj = nullptr;
    std::vector<TRenderVertex> m_Vertices;

    friend class CQuadBatchScope;
};

// Opens a batch for the drawing between its making and its end, which draws what is pending.
class CQuadBatchScope
{
public:
    CQuadBatchScope();
    ~CQuadBatchScope();
    CQuadBatchScope(const CQuadBatchScope&) = delete;
    CQuadBatchScope& operator=(const CQuadBatchScope&) = delete;

private:
    CQuadBatch m_Batch;
    bool m_bOwnsOpen = false;
};

// Whether the matrix keeps w at 1 for a point with w 1 (no perspective), so clip positions fit three
// components.
bool IsAffineMatrix(const D3DXMATRIX& matrix);
