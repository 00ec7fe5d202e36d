#pragma once

// What effects and their compiler share: handles, macros, flags, and the interfaces that are only
// ever passed as null.

#include "platform/d3d9/D3D9Interfaces.h"

// Names a technique or parameter of one effect. Every call that takes a handle also takes the
// name itself in its place, as D3DX does; a handle from another effect names nothing.
typedef LPCSTR D3DXHANDLE;
typedef D3DXHANDLE* LPD3DXHANDLE;

// A preprocessor definition put before every GLSL stage of the effect. An array of them ends with
// an entry whose Name is null.
struct D3DXMACRO
{
    LPCSTR Name;
    LPCSTR Definition;
};
typedef D3DXMACRO* LPD3DXMACRO;

// Include handlers and effect pools cannot be given here: effect files have no includes and every
// effect keeps its own parameters. Passing one fails with D3DERR_INVALIDCALL.
struct ID3DXInclude;
typedef ID3DXInclude* LPD3DXINCLUDE;
struct ID3DXEffectPool;
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

// ID3DXEffect::Begin: what End does not put back. Without the first flag End restores every render
// state, sampler state, texture and the program that the technique's passes set.
inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 1u << 0;
inline constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 1u << 1;
inline constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 1u << 2; // sampler states and textures

// Creation: the effect refuses CloneEffect.
inline constexpr DWORD D3DXFX_NOT_CLONEABLE = 1u << 11;

// Compilation: accepted and ignored (GLSL chooses its own precision).
inline constexpr DWORD D3DXSHADER_PARTIALPRECISION = 1u << 5;
