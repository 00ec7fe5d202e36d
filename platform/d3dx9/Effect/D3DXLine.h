#pragma once

// D3DX's line object: polylines in pixels of the current viewport (pixel centres on whole
// coordinates, y downwards) as quads of the set width, optionally with a soft edge one pixel wide.
// Between Begin and End every Draw draws at once; Begin saves the render states, program and
// vertex input it changes and End puts them back. A Draw outside Begin does both itself.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXVector.h"

struct ID3DXLine : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT Begin() = 0;
    // At least two points; a segment whose ends coincide draws nothing.
    virtual HRESULT Draw(const D3DXVECTOR2* pVertexList, DWORD dwVertexListCount, D3DCOLOR Color) = 0;
    virtual HRESULT End() = 0;
    // A width in pixels above 0 (1 at creation).
    virtual HRESULT SetWidth(float fWidth) = 0;
    virtual float GetWidth() = 0;
    virtual HRESULT SetAntialias(BOOL bAntialias) = 0;
    virtual BOOL GetAntialias() = 0;
    // A Begin still open at a device loss is ended.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

typedef ID3DXLine* LPD3DXLINE;

HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, LPD3DXLINE* ppLine);
