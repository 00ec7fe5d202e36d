#pragma once

// Everything a device's Set calls change, with Direct3D's defaults. The objects here are bound: the
// device holds an internal reference on each (see DeviceChild).

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9RenderTargets.h"

#include <array>

namespace d3d9core
{

class IndexBufferImpl;
class ShaderProgramImpl;
class SurfaceImpl;
class TextureResource;
class VertexBufferImpl;
class VertexDeclarationImpl;

struct StreamSource
{
    VertexBufferImpl* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    UINT frequency = 1;
};

class DeviceState
{
public:
    // Every state to the API's default; bindings are cleared without releasing (the device does that).
    void ResetToDefaults(bool automaticDepth);

    std::array<DWORD, D3D9_RENDER_STATE_COUNT> renderStates{};
    std::array<std::array<DWORD, D3D9_SAMPLER_STATE_COUNT>, D3D9_SAMPLER_COUNT> samplerStates{};
    std::array<std::array<DWORD, D3D9_TEXTURE_STAGE_STATE_COUNT>, D3D9_TEXTURE_STAGE_COUNT> stageStates{};
    std::array<IDirect3DBaseTexture9*, D3D9_SAMPLER_COUNT> textures{};
    std::array<TextureResource*, D3D9_SAMPLER_COUNT> textureResources{};
    std::array<StreamSource, D3D9_STREAM_COUNT> streams{};
    IndexBufferImpl* indices = nullptr;
    VertexDeclarationImpl* declaration = nullptr;
    ShaderProgramImpl* program = nullptr;
    SurfaceImpl* renderTarget = nullptr;
    // Render targets 1 to 3 at [0] to [2]; null where none is bound.
    std::array<SurfaceImpl*, D3D9_RENDER_TARGET_COUNT - 1> extraTargets{};
    SurfaceImpl* depthStencil = nullptr;
    D3DVIEWPORT9 viewport{};
    RECT scissorRect{};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    std::array<D3DMATRIX, D3D9_TEXTURE_STAGE_COUNT> textureTransforms{};
};

// Whether a render state number is one the API defines.
bool IsKnownRenderState(DWORD state);

D3DMATRIX IdentityMatrix();

} // namespace d3d9core
