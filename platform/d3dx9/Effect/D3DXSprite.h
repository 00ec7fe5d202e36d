#pragma once

// D3DX's sprite object, as far as the game uses it: it is made with the device and told of device
// loss and reset. It holds no device resources, so both are no more than checks.

#include "platform/d3d9/D3D9Interfaces.h"

struct ID3DXSprite : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

typedef ID3DXSprite* LPD3DXSPRITE;

HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite);
