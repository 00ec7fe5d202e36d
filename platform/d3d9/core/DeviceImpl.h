/*
 * Declares the one device object behind the Direct3D 9 interface, with its private helpers and
 * fields. Calls are checked against state_, the lost state and the scene flag, and what they need
 * done goes to the backend the device owns. Set calls write to state_, which other code reads
 * through State(). A reset replaces the implicit surfaces and puts state_ back to defaults, and a
 * device that is not operational needs a successful reset to work again. Two fields are atomic,
 * the reference count and the count of objects that block a reset; the rest are plain members.
 */
#pragma once

// The device: validates every call the way Direct3D 9 does, keeps the state and the bindings, and
// hands the work to its backend (OpenGL, or the null device).

#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/LiveObjects.h"

#include <atomic>
#include <memory>

namespace d3d9core
{

// Forward declarations are enough for these, as the class only holds or passes pointers and
// references to them. A source file that uses their members must include the full definitions.
class Direct3D9Impl;
class DrawLog;
class SurfaceResource;
struct DrawCall;
struct StreamSource;

// How far the device is from usable. ResetSwapChain refuses Lost with D3DERR_DEVICELOST, lets
// NotReset through, and sets Operational only at the end of a successful reset. A reset that fails
// on an existing swap chain leaves NotReset, so the caller can try again with other parameters.
enum class LostState
{
    Operational,
    Lost,     // cannot be reset yet
    NotReset, // waiting for Reset
};

// The lifetime is governed by the reference count, so the destructor is private: the device cannot
// live on the stack or in a plain unique_ptr, and outside code cannot delete it.
class DeviceImpl final : public IDirect3DDevice9Ex, public CountedObject
{
public:
    // Takes over the backend through the unique_ptr, but receives the Direct3D object only by
    // reference. The implicit surfaces start out null, so the device has nothing to present or
    // draw to until Initialize has succeeded.
    DeviceImpl(Direct3D9Impl& direct3D, std::unique_ptr<Backend> backend, DWORD behaviorFlags, bool extended);
    // Sets up the swap chain for the (already validated) parameters; fills in the back-buffer size
    // when it is 0.
    HRESULT Initialize(D3DPRESENT_PARAMETERS& parameters);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Device and presentation (DeviceImpl.cpp, DeviceReset.cpp)
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT ResetEx(D3DPRESENT_PARAMETERS* pPresentationParameters,
                    D3DDISPLAYMODEEX* pFullscreenDisplayMode) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;

    // Creation (DeviceCreate.cpp)
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                HANDLE* pSharedHandle) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                               HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

    // Copies (DeviceCopies.cpp)
    HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                          IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                          IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                        D3DTEXTUREFILTERTYPE Filter) override;
    HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;

    // Targets and scenes (DeviceTargets.cpp)
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;

    // States (DeviceStates.cpp)
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;

    // Vertex input (DeviceInput.cpp)
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetStreamSourceFreq(UINT StreamNumber, UINT Setting) override;
    HRESULT GetStreamSourceFreq(UINT StreamNumber, UINT* pSetting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;

    // Drawing (DeviceDraw.cpp)
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    // Programs (DeviceExtras.cpp)
    HRESULT CreateShaderProgram(const char* vertexSource, const char* fragmentSource,
                                ID3D9ShaderProgram** ppProgram, std::string* infoLog);
    HRESULT SetShaderProgram(ID3D9ShaderProgram* program);
    HRESULT GetShaderProgram(ID3D9ShaderProgram** ppProgram);

    // Test hooks (DeviceExtras.cpp)
    void LoseDevice(bool resetPossible);
    // The armed result is used up by the first reset that gets past the scene, backend and Lost
    // checks; D3D_OK stands for nothing armed.
    void FailNextReset(HRESULT result);
    DrawLog* Log() { return backend_->Log(); }

    // For the objects the device makes.
    Backend& GetBackend() { return *backend_; }
    HRESULT GetSelf(IDirect3DDevice9** ppDevice);
    void AdjustResetBlockers(int delta);
    // True for Lost and NotReset alike, so it does not tell whether a reset would be accepted now.
    bool IsLost() const { return lost_ != LostState::Operational; }
    // A reference to the live state, not a snapshot: a later Set call or reset changes what the
    // holder sees, including the bound pointers.
    const DeviceState& State() const { return state_; }

private:
    ~DeviceImpl() override;

    // Shared by Reset and ResetEx. The definition calls the flag keepResources: true skips the
    // test of resetBlockers_, so default-pool objects may outlive the reset.
    HRESULT ResetSwapChain(D3DPRESENT_PARAMETERS& parameters, bool extended);
    // Success must leave backBuffer_ set, because ResetSwapChain dereferences it straight
    // afterwards; automaticDepth_ may stay null.
    HRESULT CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters);
    // Belongs between UnbindAll and CreateImplicitSurfaces, so that the old surfaces are no longer
    // bound when they are given up and the new ones do not overwrite them.
    void AbandonImplicitSurfaces();
    // Has to run before state_.ResetToDefaults, which sets the bound pointers to null without
    // releasing them; in the other order the references would leak.
    void UnbindAll();
    void BindRenderTarget(SurfaceImpl* surface);
    void BindDepthStencil(SurfaceImpl* surface);
    // Render target 1, 2 or 3; null unbinds it.
    void BindExtraTarget(DWORD index, SurfaceImpl* surface);
    // One slot fewer than there are render targets, since target 0 is not an extra one.
    std::array<IDirect3DSurface9*, D3D9_RENDER_TARGET_COUNT - 1> ExtraTargetsForLog() const;
    TargetBinding CurrentTargets() const;
    // The storage comes back through the unique_ptr, so the caller owns it.
    HRESULT MakeStorage(const StorageDesc& desc, std::unique_ptr<Storage>& storage);
    HRESULT CreateAttachmentSurface(const StorageDesc& desc, D3DMULTISAMPLE_TYPE multiSample, UINT formatCaps,
                                    IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle);
    // levels is taken by reference and can be changed by the check, so the caller should create
    // the texture with the value it holds afterwards.
    HRESULT ValidateTexture(UINT width, UINT height, UINT depth, UINT& levels, DWORD usage, D3DFORMAT format,
                            D3DPOOL pool, bool volume);
    HRESULT Draw(const DrawCall& call);
    HRESULT ValidateVertexStreams(const DrawCall& call, INT firstVertex, UINT lastVertex,
                                  bool skipStreamZero);
    bool FlushBuffers(bool indexed);
    UINT InstanceCount() const;
    void RecordDraw(const DrawCall& call, UINT startVertex, UINT minIndex, UINT numVertices);
    void RecordClear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil, const std::vector<RECT>& rects);
    RECT TargetClip() const;

    // Starts at 1, the reference of whoever created the device, so the creator does not call
    // AddRef first. Atomic, so counts from several threads are not lost.
    std::atomic<ULONG> refs_{1};
    // A plain pointer that ResetSwapChain follows to get the adapter, so the Direct3D object has
    // to stay alive as long as the device can be reset.
    Direct3D9Impl* direct3D_;
    // Sole owner of the backend. What GetBackend returns is valid only while the device lives.
    std::unique_ptr<Backend> backend_;
    DWORD behaviorFlags_;
    // Plain Reset passes this on as keepResources, so an extended device keeps its default-pool
    // objects even when the caller does not use ResetEx.
    bool extended_;
    // The checked values of the last successful reset, not the ones the caller passed in; a failed
    // reset leaves them as they were.
    D3DPRESENT_PARAMETERS parameters_{};
    DeviceState state_;
    // Null while there is no swap chain. ResetSwapChain relies on this: a failed configuration
    // marks the device NotReset only when a back buffer exists.
    SurfaceResource* backBuffer_ = nullptr;
    // Null when the swap chain has no automatic depth buffer; a reset then leaves the
    // depth-stencil binding empty.
    SurfaceResource* automaticDepth_ = nullptr;
    // While true, ResetSwapChain returns D3DERR_INVALIDCALL, so a scene must be ended before a
    // reset.
    bool inScene_ = false;
    LostState lost_ = LostState::Operational;
    HRESULT failNextReset_ = D3D_OK;
    // While above zero, a reset that does not keep resources fails with D3DERR_INVALIDCALL. An
    // increase without its matching decrease would block Reset on a non-extended device for good.
    std::atomic<int> resetBlockers_{0};
};

DeviceImpl& DeviceOf(IDirect3DDevice9* device);

} // namespace d3d9core
