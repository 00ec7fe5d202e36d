#pragma once

// The render-object tests: a graphics device (null backend unless a test asks for OpenGL) with the
// game's "BasicEffect.fx" and "ablur.fx" in its shader folder, and helpers to read what it drew.

#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "platform/d3d9/D3D9TestHooks.h"

#include <cstdint>
#include <string>
#include <vector>

namespace graphics_test
{

class RenderTest : public GraphicsDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    IDirect3DDevice9* D3DDevice() const { return m_Device->GetDeviceWrapper()->GetD3DDevice(); }
    // The null device's log of draws since the last ClearDraws.
    std::vector<D3D9DrawRecord> Draws(D3D9LogKind kind) const;
    void ClearDraws() const;
    // Writes a 32-bit DDS texture (pixels 0xAARRGGBB, top row first) under the working folder.
    void WriteTexture(const std::string& relative, unsigned width, unsigned height,
                      const std::vector<std::uint32_t>& pixels);
    // The same with a mip level for each list of pixels, top level first, each half the size of the last.
    void WriteTexture(const std::string& relative, unsigned width, unsigned height,
                      const std::vector<std::vector<std::uint32_t>>& levels);
    // A uniform texture of that size.
    void WriteTexture(const std::string& relative, unsigned width, unsigned height, std::uint32_t colour);
};

// The bytes of a buffer (the null device keeps them readable), from vertex `first` on.
std::vector<TRenderVertex> ReadVertices(CWGraphicsVertexBuffer* pBuffer, unsigned count, unsigned first = 0);
// The first `count` vertices of the object's place in its vertex buffer.
std::vector<TRenderVertex> ReadUploadedVertices(const CRenderObject& object, unsigned count);
std::vector<std::uint16_t> ReadIndices(CWGraphicsIndexBuffer* pBuffer, unsigned count);

} // namespace graphics_test
