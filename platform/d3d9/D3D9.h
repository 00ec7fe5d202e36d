#pragma once

// Our Direct3D 9: the API's types, constants and interfaces for the subset the game uses, drawn with
// OpenGL 3.3 core through SDL2, or by a null device that keeps every image in memory and logs draws.
// The Direct3D conventions hold on every backend: row-vector matrices, clip-space z from 0 to 1, the
// texture origin at the top left and pixel centres on integer coordinates.

#include "platform/d3d9/D3D9Interfaces.h"

// Which implementation Direct3DCreate9 hands out.
enum class D3D9Backend
{
    OpenGL,
    Null
};

// The backend of the objects that Direct3DCreate9 makes from now on. Until this is called, the
// environment variable RE_D3D9_BACKEND chooses ("null" or "gl"), and OpenGL is the default.
void SetD3D9Backend(D3D9Backend backend);
D3D9Backend GetD3D9Backend();

// The Direct3D object, or null when the SDK version is not D3D_SDK_VERSION or the display cannot be
// opened.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);
HRESULT Direct3DCreate9Ex(UINT SDKVersion, IDirect3D9Ex** ppD3D);
