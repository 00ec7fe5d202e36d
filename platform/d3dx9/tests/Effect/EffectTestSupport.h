#pragma once

// What the effect tests share: a small effect using every parameter type, effect creation with its
// messages, devices, quads drawn the way the screen-space utilities draw them, and textures.

#include "platform/d3d9/tests/D3D9TestSupport.h"
#include "platform/d3dx9/Effect/D3DXEffect.h"

#include <string>
#include <vector>

namespace fxtest
{

using d3d9test::Ref;

// "Tint.fx": parameters of every type, a sampler, a shared GLSL block, one technique of one pass
// and one of two passes, with render states.
extern const char* const kTintEffect;

std::string AblurPath();
std::string ReadFileText(const std::string& path);
std::string BufferText(ID3DXBuffer* buffer);

struct Created
{
    HRESULT result = E_FAIL;
    Ref<ID3DXEffect> effect;
    std::string messages;
};

Created CreateEffect(IDirect3DDevice9* device, const std::string& text, const D3DXMACRO* defines = nullptr);

// A device of 64 x 64 pixels with a depth buffer, on the given backend.
d3d9test::DeviceSetup DeviceOf(D3D9Backend backend);

// The quad vertex of the screen-space utilities: clip-space x, y, z, w, then u, v.
struct QuadVertex
{
    float x, y, z, w, u, v;
};
Ref<IDirect3DVertexDeclaration9> QuadDeclaration(IDirect3DDevice9* device);

// Draws the pixel rectangle of a targetWidth x targetHeight target as the utilities do (half-pixel
// shift, texture coordinates 0..1 over the rectangle), with the current declaration and program.
HRESULT DrawPixelRect(IDirect3DDevice9* device, float left, float top, float right, float bottom,
                      UINT targetWidth, UINT targetHeight);

// Every pass of the effect's current technique over the whole target.
HRESULT DrawFullTarget(ID3DXEffect* effect, IDirect3DDevice9* device, UINT width, UINT height,
                       DWORD flags = 0);

// An A8R8G8B8 texture of the managed pool, one level, rows top first.
Ref<IDirect3DTexture9> MakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                   const std::vector<D3DCOLOR>& pixels);

} // namespace fxtest
