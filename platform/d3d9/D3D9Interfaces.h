/*
 * Declares the contract through which the game drives a Direct3D 9 implementation. Control starts
 * at IDirect3D9, which describes the adapters and creates a device; the device then creates
 * resources, binds them as state and draws from whatever is bound at that moment. New objects come
 * back through pointer-to-pointer parameters, while the HRESULT tells whether the call worked.
 * Because just a subset of the API's methods is declared, the virtual table slots differ from
 * those of the system's own runtime, so objects of the two cannot be mixed.
 */
#pragma once

// The Direct3D 9 interfaces as abstract classes, with the API's names and only the methods the game
// calls. Objects are reference counted as COM objects are: AddRef and Release return the new count,
// and the object is freed when the count reaches zero and the device no longer uses it.

#include "platform/d3d9/D3D9Color.h"
#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3d9/D3D9Matrix.h"
#include "platform/d3d9/D3D9RenderStates.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/D3D9SamplerStates.h"
#include "platform/d3d9/D3D9Structs.h"
#include "platform/win32/Unknown.h"
#include "platform/win32/WinTypes.h"

// Declared ahead because the interfaces refer to one another in a circle: a resource returns its
// device, and the device creates resources. Pointers to incomplete types are enough for that.
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;

// Interface identifiers carry the API's values, so a comparison against an IID from other Direct3D
// code still matches.
inline constexpr IID IID_IDirect3D9 = {
    0x81BDCBCA, 0x64D4, 0x426D, {0xAE, 0x8D, 0xAD, 0x01, 0x47, 0xF4, 0x27, 0x5C}};
inline constexpr IID IID_IDirect3DDevice9 = {
    0xD0223B96, 0xBF7A, 0x43FD, {0x92, 0xBD, 0xA4, 0x3B, 0x0D, 0x82, 0xB9, 0xEB}};

// Common base of textures, surfaces and buffers. Code that holds just this base can ask GetType
// which derived interface it may cast to.
struct IDirect3DResource9 : IUnknown
{
    // By COM convention the returned pointer carries its own reference. A caller that forgets to
    // release it keeps the device's count from reaching zero.
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// The type that SetTexture and UpdateTexture accept, so flat and volume textures share one binding
// path.
struct IDirect3DBaseTexture9 : IDirect3DResource9
{
    // Level arguments elsewhere run from 0, the largest level, to this count minus one.
    virtual DWORD GetLevelCount() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // The surface is a view of the level's own storage, not a copy, and it comes with a reference
    // the caller must release.
    virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
    // A null pRect locks the whole level. Rows lie Pitch bytes apart, which can be more than width
    // times texel size, so copy row by row. Each lock needs an UnlockRect of the same level before
    // the device uses the texture.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
    // Marks a region as changed so that a later UpdateTexture copies it; null marks the whole
    // texture.
    virtual HRESULT AddDirtyRect(const RECT* pDirtyRect) = 0;
};

struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) = 0;
    // Returns two strides, one between rows and one between depth slices, and both have to be
    // honoured when walking the box.
    virtual HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) = 0;
    virtual HRESULT UnlockBox(UINT Level) = 0;
    virtual HRESULT AddDirtyBox(const D3DBOX* pDirtyBox) = 0;
};

// One two-dimensional image: a texture level, a back buffer, a render target, a depth buffer or a
// plain surface in memory.
struct IDirect3DSurface9 : IDirect3DResource9
{
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9
{
    // Offset and size are in bytes, and zero for both locks the whole buffer. The returned pointer
    // addresses the first locked byte, not the start of the buffer. On dynamic buffers,
    // D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE avoid waiting for draws still in progress.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9
{
    // Follows the same rules as the vertex buffer's Lock. Offsets are bytes, not indices: index 6
    // of a 16-bit buffer starts at byte 12.
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DVertexDeclaration9 : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    // Passing null for pElement asks for the element count alone, so a caller can size its array
    // before a second call.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
};

// An asynchronous question to the device: Issue marks the point in the command stream, and GetData
// is polled until the answer is there.
struct IDirect3DQuery9 : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual D3DQUERYTYPE GetType() = 0;
    virtual DWORD GetDataSize() = 0;
    virtual HRESULT Issue(DWORD dwIssueFlags) = 0;
    // S_FALSE means the result is not ready yet. It is a success code, so SUCCEEDED cannot tell
    // waiting from finished; compare with S_OK or S_FALSE. D3DGETDATA_FLUSH submits queued
    // commands, without which a polling loop might wait on work that was not sent.
    virtual HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) = 0;
};

// A state machine: what the Set methods bind stays in force across draws and frames until it is
// replaced or the device is reset. A draw call therefore depends on every earlier state call that
// touches it.
struct IDirect3DDevice9 : IUnknown
{
    // Device and presentation.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** ppD3D9) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
    virtual HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) = 0;
    // Resources in D3DPOOL_DEFAULT, including references to back buffers, must be released first
    // or the call fails. Device state returns to its defaults afterwards, so callers have to bind
    // everything again.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // Null rectangles present the whole back buffer. On D3DERR_DEVICELOST the caller polls
    // TestCooperativeLevel until it reports D3DERR_DEVICENOTRESET, then calls Reset.
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer) = 0;

    // Resource creation.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    // Zero for Levels asks for the full mip chain, which the largest dimension decides: 64 x 64 x
    // 16 gives 7 levels, ending at 1 x 1 x 1.
    virtual HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                        D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) = 0;
    // Length is in bytes. FVF stays 0 when the layout comes from a vertex declaration.
    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                       BOOL Lockable, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                              BOOL Discard, IDirect3DSurface9** ppSurface,
                                              HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
    // No count is passed; the array is read up to its D3DDECL_END element, so leaving that out
    // runs past the end.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) = 0;

    // Copies between surfaces and textures.
    virtual HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                  IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) = 0;
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                  IDirect3DBaseTexture9* pDestinationTexture) = 0;
    // Reads a render target back into a system memory surface of the same size and format. The
    // device must finish its pending drawing first, which makes this costly within a frame.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                        IDirect3DSurface9* pDestSurface) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                                D3DTEXTUREFILTERTYPE Filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) = 0;

    // Targets and scenes.
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
    // Null unbinds the depth buffer, after which draws go without depth and stencil tests.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;
    // Draws belong between BeginScene and EndScene, and the pairs do not nest.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // A Count of 0 with null pRects clears the whole viewport. Flags select which of colour, depth
    // and stencil are written; the values for the others are ignored.
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;

    // State.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    // Each value travels as a DWORD. States that hold a float expect its bit pattern, not a
    // converted integer.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    // Null unbinds the stage. GetTexture hands out a reference that the caller must release.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    // The rectangle takes effect while D3DRS_SCISSORTESTENABLE is on; setting it alone clips
    // nothing.
    virtual HRESULT SetScissorRect(const RECT* pRect) = 0;
    virtual HRESULT GetScissorRect(RECT* pRect) = 0;

    // Vertex input.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
    // OffsetInBytes moves the start of vertex 0, and Stride is the distance between vertices. Both
    // are bytes and must agree with the bound declaration.
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData,
                                    UINT OffsetInBytes, UINT Stride) = 0;
    virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData,
                                    UINT* pOffsetInBytes, UINT* pStride) = 0;
    virtual HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) = 0;
    virtual HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;

    // Drawing.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    // BaseVertexIndex is added to each index read: with a base of 400, index 3 fetches vertex 403.
    // MinVertexIndex and NumVertices bound the indices before that addition. primCount counts
    // primitives, so a triangle list reads three times as many indices.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                         UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                         UINT primCount) = 0;
    // Takes vertices straight from the caller's memory. Stream 0 is left unbound afterwards, so a
    // following buffered draw must set its stream source again.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    // Besides stream 0, this also leaves the index buffer unbound.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) = 0;
};

struct IDirect3DDevice9Ex : IDirect3DDevice9
{
    // Like Reset, but resources of the default pool survive it.
    virtual HRESULT ResetEx(D3DPRESENT_PARAMETERS* pPresentationParameters,
                            D3DDISPLAYMODEEX* pFullscreenDisplayMode) = 0;
};

// The entry point: it answers what an adapter supports before any device exists, then creates the
// device.
struct IDirect3D9 : IUnknown
{
    virtual UINT GetAdapterCount() = 0;
    virtual UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) = 0;
    // Mode runs from 0 to GetAdapterModeCount minus one for the same adapter and format.
    virtual HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL bWindowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                      DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    // The presentation parameters are written back as well as read: a zero back buffer size in
    // windowed mode is replaced by the window's size.
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

struct IDirect3D9Ex : IDirect3D9
{
    // pFullscreenDisplayMode must be null for a windowed device and filled in for a fullscreen
    // one.
    virtual HRESULT CreateDeviceEx(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                   DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                   D3DDISPLAYMODEEX* pFullscreenDisplayMode,
                                   IDirect3DDevice9Ex** ppReturnedDeviceInterface) = 0;
};

// Plain pointer aliases under the API's names. They manage no references, so AddRef and Release
// remain the holder's task.
typedef IDirect3D9* LPDIRECT3D9;
typedef IDirect3D9Ex* LPDIRECT3D9EX;
typedef IDirect3DDevice9* LPDIRECT3DDEVICE9;
typedef IDirect3DDevice9Ex* LPDIRECT3DDEVICE9EX;
typedef IDirect3DResource9* LPDIRECT3DRESOURCE9;
typedef IDirect3DBaseTexture9* LPDIRECT3DBASETEXTURE9;
typedef IDirect3DTexture9* LPDIRECT3DTEXTURE9;
typedef IDirect3DVolumeTexture9* LPDIRECT3DVOLUMETEXTURE9;
typedef IDirect3DSurface9* LPDIRECT3DSURFACE9;
typedef IDirect3DVertexBuffer9* LPDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9* LPDIRECT3DINDEXBUFFER9;
typedef IDirect3DVertexDeclaration9* LPDIRECT3DVERTEXDECLARATION9;
typedef IDirect3DQuery9* LPDIRECT3DQUERY9;
