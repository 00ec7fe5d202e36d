/*
 * Draws a sprite scene through the Direct3D 9 interfaces on the OpenGL backend and waits for each
 * frame to finish. Initialise must succeed first: it creates the device and resources and binds
 * the state that stays the same between frames. RenderFrame then switches just blending, texture
 * and vertex stream, streaming the sprites through one dynamic buffer. The destructor releases
 * whatever was created, also after an initialisation that stopped halfway.
 */
#include "platform/d3d9/bench/D3D9SpriteRenderer.h"

#include "platform/d3d9/bench/SpriteShaders.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cstring>

namespace spritebench
{
namespace
{
// Copies bytes to the start of the buffer, which must be at least that large. A failed lock
// returns before the copy, as there is no memory to write to.
bool Fill(IDirect3DVertexBuffer9* buffer, const void* data, UINT bytes)
{
    void* bits = nullptr;
    if (FAILED(buffer->Lock(0, bytes, &bits, 0)))
        return false;
    std::memcpy(bits, data, bytes);
    return SUCCEEDED(buffer->Unlock());
}
} // namespace

// Releases in reverse order of dependence: resources first, then the device that made them, and
// last the Direct3D object that made the device.
D3D9SpriteRenderer::~D3D9SpriteRenderer()
{
    ReleaseAndClear(query_);
    ReleaseAndClear(indices_);
    ReleaseAndClear(spriteVertices_);
    ReleaseAndClear(backgroundVertices_);
    ReleaseAndClear(sprite_);
    ReleaseAndClear(background_);
    ReleaseAndClear(program_);
    ReleaseAndClear(declaration_);
    ReleaseAndClear(device_);
    ReleaseAndClear(direct3D_);
}

// Makes a square texture with a single level. pixels must hold size * size values of 32 bits; they
// are copied row by row because the locked pitch may exceed size * 4. The caller owns the returned
// reference.
IDirect3DTexture9* D3D9SpriteRenderer::MakeTexture(UINT size, const std::vector<std::uint32_t>& pixels)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < size; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                    &pixels[static_cast<size_t>(y) * size], size * 4);
    texture->UnlockRect(0);
    return texture;
}

// maxSprites fixes the size of the sprite vertex and index buffers, so the draws of a frame may
// not add up to more.
bool D3D9SpriteRenderer::Initialise(UINT maxSprites)
{
    SetD3D9Backend(D3D9Backend::OpenGL);
    direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D_)
        return false;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kScreenWidth;
    parameters.BackBufferHeight = kScreenHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    // Presents do not wait for the display's refresh, which would otherwise cap the frame rate.
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device_)))
        return false;
    // The offsets must match SpriteVertex: two floats of position fill bytes 0 to 7, two of
    // texture coordinates 8 to 15, and the colour starts at 16.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    if (FAILED(device_->CreateVertexDeclaration(elements, &declaration_)) ||
        FAILED(D3D9CreateShaderProgram(device_, kSpriteVertexShader, kSpriteFragmentShader, &program_)))
        return false;
    const float screen[2] = {static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)};
    program_->SetUniform(static_cast<UINT>(program_->GetUniformIndex("screenSize")), 0, 1, screen);
    background_ = MakeTexture(256, SpriteScene::BackgroundPixels());
    sprite_ = MakeTexture(64, SpriteScene::SpritePixels());
    SpriteVertex quad[4];
    SpriteScene::WriteBackground(quad);
    // Indices are 16 bits wide and a sprite takes four vertices, so 16384 sprites use up all 65536
    // values.
    const std::vector<std::uint16_t> indices = SpriteScene::QuadIndices(maxSprites);
    const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(indices[0]));
    // The chain stops at the first failure, and Fill comes last because it needs the background
    // buffer to exist.
    if (!background_ || !sprite_ ||
        FAILED(device_->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                           &backgroundVertices_, nullptr)) ||
        FAILED(device_->CreateVertexBuffer(maxSprites * 4 * sizeof(SpriteVertex),
                                           D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                           &spriteVertices_, nullptr)) ||
        FAILED(device_->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                          &indices_, nullptr)) ||
        FAILED(device_->CreateQuery(D3DQUERYTYPE_EVENT, &query_)) ||
        !Fill(backgroundVertices_, quad, sizeof quad))
        return false;
    void* bits = nullptr;
    indices_->Lock(0, 0, &bits, 0);
    std::memcpy(bits, indices.data(), indexBytes);
    indices_->Unlock();

    // Bound once here; RenderFrame relies on these bindings and does not repeat them.
    device_->SetVertexDeclaration(declaration_);
    D3D9SetShaderProgram(device_, program_);
    device_->SetIndices(indices_);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return true;
}

// Each entry of draws is the number of sprites in one draw call. An empty list renders the
// background alone.
bool D3D9SpriteRenderer::RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame)
{
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // The background covers what lies beneath it without blending; the sprites drawn after it need
    // blending for their transparent edges.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetTexture(0, background_);
    device_->SetStreamSource(0, backgroundVertices_, 0, sizeof(SpriteVertex));
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetTexture(0, sprite_);
    device_->SetStreamSource(0, spriteVertices_, 0, sizeof(SpriteVertex));
    // Counts the sprites already written this frame. With draws of 100 and 50, the second starts
    // at sprite 100, which is vertex 400, and draws 200 vertices as 100 triangles.
    UINT first = 0;
    for (UINT count : draws)
    {
        void* bits = nullptr;
        const UINT bytes = count * 4 * sizeof(SpriteVertex);
        // The frame's first lock discards the old contents, so it need not wait for the previous
        // frame's draws. Later locks promise not to touch vertices already handed to a draw, which
        // holds because first moves past them.
        if (FAILED(spriteVertices_->Lock(first * 4 * sizeof(SpriteVertex), bytes, &bits,
                                         first == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
            return false;
        scene.WriteSprites(frame, first, count, static_cast<SpriteVertex*>(bits));
        spriteVertices_->Unlock();
        // The base vertex shifts the shared indices to this batch, so each draw reads the index
        // buffer from its start.
        if (FAILED(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(first * 4), 0,
                                                 count * 4, 0, count * 2)))
            return false;
        first += count;
    }
    device_->EndScene();
    if (FAILED(device_->Present(nullptr, nullptr, nullptr, nullptr)))
        return false;
    // The event is issued after Present, so its completion covers the whole frame.
    query_->Issue(D3DISSUE_END);
    // Spins until the device has worked through the frame, so that no work carries over into the
    // next one. Any result other than S_FALSE, a failure included, ends the loop.
    while (query_->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
    return true;
}

} // namespace spritebench
