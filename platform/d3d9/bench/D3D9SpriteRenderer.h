#pragma once

// The sprite scene drawn through our Direct3D 9 device, as the game would draw it.

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/bench/SpriteScene.h"

#include <vector>

namespace spritebench
{

class D3D9SpriteRenderer
{
public:
    D3D9SpriteRenderer() = default;
    ~D3D9SpriteRenderer();
    D3D9SpriteRenderer(const D3D9SpriteRenderer&) = delete;
    D3D9SpriteRenderer& operator=(const D3D9SpriteRenderer&) = delete;

    bool Initialise(UINT maxSprites);
    // Draws one frame in `draws.size()` sprite draws, presents it and waits for the GPU.
    bool RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame);

private:
    IDirect3DTexture9* MakeTexture(UINT size, const std::vector<std::uint32_t>& pixels);

    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    ID3D9ShaderProgram* program_ = nullptr;
    IDirect3DTexture9* background_ = nullptr;
    IDirect3DTexture9* sprite_ = nullptr;
    IDirect3DVertexBuffer9* backgroundVertices_ = nullptr;
    IDirect3DVertexBuffer9* spriteVertices_ = nullptr;
    IDirect3DIndexBuffer9* indices_ = nullptr;
    IDirect3DQuery9* query_ = nullptr;
};

} // namespace spritebench
