/*
 * Creates triangle meshes whose vertices and indices live in two byte arrays in system memory. The
 * creation function checks its arguments, derives the vertex size from the format and builds the
 * object; locking then just hands out a pointer into an array. The arrays are sized once and never
 * resized, which keeps those pointers valid for the life of the mesh.
 */
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Mesh/D3DXMesh.h"

#include <cstdint>
#include <new>
#include <vector>

namespace
{
constexpr DWORD kKnownBits =
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
constexpr DWORD kMaxTextureSets = 8;
// With this many vertices the highest index is 65534, so 0xFFFF never names a vertex in a 16-bit
// mesh.
constexpr DWORD kMax16BitVertices = 65535;
// Keeps a hostile face count from asking for gigabytes.
constexpr DWORD kMaxFaces = 1u << 24;

class MeshImpl final : public d3dxfx::ComObject<ID3DXMesh>
{
public:
    // IndexBytes reads options_ while indices_ is being initialised, so options_ must stay
    // declared before indices_. The vectors zero-fill their bytes.
    MeshImpl(IDirect3DDevice9* device, DWORD faces, DWORD vertices, DWORD options, DWORD fvf, UINT stride)
        : device_(device), faces_(faces), vertexCount_(vertices), options_(options), fvf_(fvf),
          stride_(stride), vertices_(static_cast<std::size_t>(vertices) * stride),
          indices_(static_cast<std::size_t>(faces) * 3 * IndexBytes())
    {
        // Taken after both arrays are allocated: if one throws, the destructor does not run, and
        // no device reference is left behind.
        device_->AddRef();
    }
    ~MeshImpl() override { device_->Release(); }
    MeshImpl(const MeshImpl&) = delete;
    MeshImpl& operator=(const MeshImpl&) = delete;

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (!ppDevice)
            return D3DERR_INVALIDCALL;
        // The caller receives its own reference and has to release it.
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    DWORD GetNumFaces() override { return faces_; }
    DWORD GetNumVertices() override { return vertexCount_; }
    DWORD GetFVF() override { return fvf_; }
    DWORD GetNumBytesPerVertex() override { return stride_; }
    DWORD GetOptions() override { return options_; }
    HRESULT LockVertexBuffer(DWORD, LPVOID* ppData) override { return Lock(vertices_, ppData); }
    HRESULT UnlockVertexBuffer() override { return D3D_OK; }
    HRESULT LockIndexBuffer(DWORD, LPVOID* ppData) override { return Lock(indices_, ppData); }
    HRESULT UnlockIndexBuffer() override { return D3D_OK; }

private:
    std::size_t IndexBytes() const { return (options_ & D3DXMESH_32BIT) ? 4 : 2; }
    static HRESULT Lock(std::vector<std::uint8_t>& data, LPVOID* ppData)
    {
        if (!ppData)
            return D3DERR_INVALIDCALL;
        *ppData = data.data();
        return D3D_OK;
    }

    IDirect3DDevice9* device_;
    DWORD faces_;
    DWORD vertexCount_;
    DWORD options_;
    DWORD fvf_;
    UINT stride_;
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint8_t> indices_;
};
} // namespace

UINT D3DXGetFVFVertexSize(DWORD FVF)
{
    // The count field is four bits wide and can hold up to 15, so the limit of 8 is checked
    // separately.
    const DWORD textureSets = (FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if ((FVF & ~kKnownBits) != 0 || !(FVF & D3DFVF_XYZ) || textureSets > kMaxTextureSets)
        return 0;
    UINT size = 12;
    if (FVF & D3DFVF_NORMAL)
        size += 12;
    if (FVF & D3DFVF_DIFFUSE)
        size += 4;
    if (FVF & D3DFVF_SPECULAR)
        size += 4;
    // Each set is two floats. Position, normal and one set (0x112) give 12 + 12 + 8 = 32 bytes.
    return size + textureSets * 8;
}

HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                          LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh)
{
    // The output is cleared before the other checks, so later failures leave null there rather
    // than a stale pointer.
    if (!ppMesh)
        return D3DERR_INVALIDCALL;
    *ppMesh = nullptr;
    const UINT stride = D3DXGetFVFVertexSize(FVF);
    if (!pD3DDevice || NumFaces == 0 || NumVertices == 0 || stride == 0 || NumFaces > kMaxFaces)
        return D3DERR_INVALIDCALL;
    if (!(Options & D3DXMESH_32BIT) && NumVertices > kMax16BitVertices)
        return D3DERR_INVALIDCALL;
    try
    {
        *ppMesh = new MeshImpl(pD3DDevice, NumFaces, NumVertices, Options, FVF, stride);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
