#pragma once

// Hooks for tests: device loss on demand, the null device's adapter modes and its log of draws,
// clears and copies, and the count of live objects.

#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9RenderTargets.h"

#include <array>
#include <cstdint>
#include <vector>

// Puts the device into the lost state: Present returns D3DERR_DEVICELOST, and TestCooperativeLevel
// D3DERR_DEVICELOST until the reset is possible, D3DERR_DEVICENOTRESET after. Calling it again with
// resetPossible TRUE lets the device be reset.
void D3D9TestLoseDevice(IDirect3DDevice9* device, BOOL resetPossible);

// The next Reset or ResetEx fails with this result and leaves the device lost.
void D3D9TestFailNextReset(IDirect3DDevice9* device, HRESULT result);

// Whether the OpenGL backend makes instanced draws plain draws whose vertex stage finds its own
// instance (it does so by itself where the driver shades vertices on the calling thread).
void D3D9TestExpandInstances(IDirect3DDevice9* device, BOOL expand);

// How many batches of work the OpenGL backend gave the driver since the device was made: each run of
// draws and clears into one framebuffer, each copy between images, each present. A software
// rasteriser finishes each batch before it takes the next, at a fixed cost per batch. 0 on the null
// device.
std::uint64_t D3D9TestWorkBatches(IDirect3DDevice9* device);

// How the OpenGL backend's presents went since the device was made: by the swap alone (the frame drew
// its picture in the window), or by a copy of the back buffer's image into the window first; and how
// often a picture drawn in the window was copied back into the image (something used the back buffer
// as an image: a draw with depth or other targets, a read, a copy). Zeros on the null device.
struct D3D9PresentPaths
{
    std::uint64_t swaps = 0;
    std::uint64_t copies = 0;
    std::uint64_t takenBack = 0;
};
D3D9PresentPaths D3D9TestPresentPaths(IDirect3DDevice9* device);

// Display modes the null device's adapter lists (X8R8G8B8), and its current mode. Null restores the
// built-in list. Takes effect for Direct3D objects made afterwards.
void D3D9TestSetNullDisplayModes(const D3DDISPLAYMODE* modes, UINT count, const D3DDISPLAYMODE* current);

enum class D3D9LogKind
{
    Clear,
    ColorFill,
    StretchRect,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    Present,
    // A bind or unbind of render target 1, 2 or 3 (RenderTargetIndex, RenderTarget).
    SetRenderTarget
};

// One operation of the null device. Object pointers identify what was bound; they hold no reference.
struct D3D9DrawRecord
{
    D3D9LogKind Kind = D3D9LogKind::Clear;

    // Draws.
    D3DPRIMITIVETYPE PrimitiveType = D3DPT_TRIANGLELIST;
    UINT PrimitiveCount = 0;
    UINT StartVertex = 0;
    INT BaseVertexIndex = 0;
    UINT MinVertexIndex = 0;
    UINT NumVertices = 0;
    UINT StartIndex = 0;
    UINT InstanceCount = 1;
    IDirect3DVertexDeclaration9* Declaration = nullptr;
    std::array<IDirect3DVertexBuffer9*, 2> Streams{};
    std::array<UINT, 2> StreamOffsets{};
    std::array<UINT, 2> StreamStrides{};
    std::array<UINT, 2> StreamFrequencies{};
    IDirect3DIndexBuffer9* Indices = nullptr;
    std::array<IDirect3DBaseTexture9*, 8> Textures{};
    ID3D9ShaderProgram* Program = nullptr;
    std::array<DWORD, D3D9_RENDER_STATE_COUNT> RenderStates{};
    std::vector<BYTE> VertexData; // the user-pointer draws' vertices and indices, copied
    std::vector<BYTE> IndexData;
    UINT VertexStride = 0;
    D3DFORMAT IndexFormat = D3DFMT_UNKNOWN;

    // Draws and clears; the binds of render targets 1 to 3.
    IDirect3DSurface9* RenderTarget = nullptr;
    // Render targets 1 to 3 at [0] to [2] when the record was made.
    std::array<IDirect3DSurface9*, D3D9_RENDER_TARGET_COUNT - 1> ExtraRenderTargets{};
    DWORD RenderTargetIndex = 0;
    IDirect3DSurface9* DepthStencil = nullptr;
    D3DVIEWPORT9 Viewport{};

    // Clears and colour fills: the rectangles after clipping to the viewport (and scissor).
    DWORD ClearFlags = 0;
    D3DCOLOR Color = 0;
    float Z = 0.0f;
    DWORD Stencil = 0;
    std::vector<RECT> Rects;

    // Stretch copies.
    IDirect3DSurface9* Source = nullptr;
    RECT SourceRect{};
    RECT DestRect{};
    D3DTEXTUREFILTERTYPE Filter = D3DTEXF_NONE;
};

// The null device's log (empty for other devices). The oldest half is dropped beyond 65536 entries.
UINT D3D9TestDrawLogSize(IDirect3DDevice9* device);
const D3D9DrawRecord* D3D9TestDrawLogEntry(IDirect3DDevice9* device, UINT index);
void D3D9TestClearDrawLog(IDirect3DDevice9* device);

// How many of our Direct3D objects exist in the process (Direct3D objects, devices, resources,
// declarations, queries and programs).
UINT D3D9TestLiveObjectCount();
