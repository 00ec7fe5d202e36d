#pragma once

// The vertex and index buffers every quad batch draws from, kept from one frame's scopes to the next
// so that no frame pays for making them: made on the first draw that needs them, let go of at a
// device loss (and made again by the next draw) and when the graphics device shuts down. Used by the
// drawing thread only.

#include "coreengine/Graphics/DeviceLossClient.h"

class CWGraphicsIndexBuffer;
class CWGraphicsVertexBuffer;

class CQuadBatchBuffers final : public CDeviceLossClient
{
public:
    static CQuadBatchBuffers& Get();

    // Makes whichever buffer is missing: false when either cannot be had (no device, a failed make).
    bool Ready();
    CWGraphicsVertexBuffer* VertexBuffer() const { return m_pVertexBuffer; }
    CWGraphicsIndexBuffer* IndexBuffer() const { return m_pIndexBuffer; }
    // How many times the vertex buffer was made.
    int GetBuildCount() const { return m_nBuildCount; }

    void OnLostDevice() override { Release(); }
    void OnResetDevice() override {}
    void Release();

private:
    CQuadBatchBuffers() = default;

    CWGraphicsVertexBuffer* m_pVertexBuffer = nullptr;
    CWGraphicsIndexBuffer* m_pIndexBuffer = nullptr;
    int m_nBuildCount = 0;
};
