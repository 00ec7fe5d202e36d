#pragma once

// D3DX's triangle mesh, as far as the renderer reads meshes: vertex and index data kept in system
// memory, described by a flexible vertex format, with 16-bit indices unless D3DXMESH_32BIT is asked.

#include "platform/d3d9/D3D9Interfaces.h"

// Flexible vertex format bits of the meshes (positions, normals, colours, texture coordinate sets).
inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;

// Mesh options: 32-bit indices; the pool flags are accepted and change nothing here.
inline constexpr DWORD D3DXMESH_32BIT = 0x001;
inline constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
inline constexpr DWORD D3DXMESH_MANAGED = 0x220;

struct ID3DXMesh : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    // The whole vertex (or index) data; the pointer stays valid until the mesh is released.
    virtual HRESULT LockVertexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD Flags, LPVOID* ppData) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
};

typedef ID3DXMesh* LPD3DXMESH;

enum D3DXMESHDATATYPE
{
    D3DXMESHTYPE_MESH = 0x001,
    D3DXMESHTYPE_PMESH = 0x002,
    D3DXMESHTYPE_PATCHMESH = 0x003
};

// The holder of one mesh, as mesh containers carry it. Only plain meshes exist here.
struct D3DXMESHDATA
{
    D3DXMESHDATATYPE Type;
    LPD3DXMESH pMesh;
};

// Bytes of one vertex of the format, or 0 for a format without a position or with bits this
// implementation does not know.
UINT D3DXGetFVFVertexSize(DWORD FVF);

// A zero-filled mesh. D3DERR_INVALIDCALL without a device or output, with no faces or vertices, an
// unknown format, or more vertices than 16-bit indices reach; E_OUTOFMEMORY when it does not fit.
HRESULT D3DXCreateMeshFVF(DWORD NumFaces, DWORD NumVertices, DWORD Options, DWORD FVF,
                          LPDIRECT3DDEVICE9 pD3DDevice, LPD3DXMESH* ppMesh);
