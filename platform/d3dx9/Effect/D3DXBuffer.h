#pragma once

// A block of bytes handed out by D3DX: compiled effects and the text of error messages (which
// always ends in a NUL byte counted in the size).

#include "platform/d3d9/D3D9Interfaces.h"

struct ID3DXBuffer : IUnknown
{
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

typedef ID3DXBuffer* LPD3DXBUFFER;

// A zero-filled buffer of NumBytes bytes.
HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);
