#pragma once

// The engine's interface of a D3DX effect; each operation forwards to the effect method of the same
// meaning.

#include "coreengine/Graphics/GraphicsResource.h"
#include "platform/d3dx9/Effect/D3DXEffect.h"

class CWGraphicsEffect : public CWGraphicsResource
{
public:
    using CWGraphicsResource::CWGraphicsResource;
    int GetResourceType() override { return kGraphicsResourceEffect; }

    virtual int Begin(UINT*, DWORD) { return 0; }
    virtual int BeginPass(UINT) { return 0; }
    virtual int EndPass() { return 0; }
    virtual int End() { return 0; }
    virtual int CommitChanges() { return 0; }
    // A registered copy with its own parameter values.
    virtual int CloneEffect(CWGraphicsEffect**) { return 0; }
    virtual int OnLostDevice() { return 0; }
    virtual int OnResetDevice() { return 0; }
    virtual int SetTechnique(D3DXHANDLE) { return 0; }
    virtual D3DXHANDLE GetTechnique(UINT) { return nullptr; }
    virtual D3DXHANDLE GetCurrentTechnique() { return nullptr; }
    virtual int SetTechniqueByName(const char*) { return 0; }
    virtual D3DXHANDLE GetTechniqueByName(const char*) { return nullptr; }
    virtual D3DXHANDLE GetParameterByName(const char*) { return nullptr; }
    virtual int IsParameterUsed(D3DXHANDLE, D3DXHANDLE) { return 0; }
    virtual int SetVectorArray(D3DXHANDLE, const D3DXVECTOR4*, UINT) { return 0; }
    virtual int SetFloatArray(D3DXHANDLE, const float*, UINT) { return 0; }
    virtual int SetMatrix(D3DXHANDLE, const D3DXMATRIX*) { return 0; }
    virtual int SetVector(D3DXHANDLE, const D3DXVECTOR4*) { return 0; }
    virtual int SetInt(D3DXHANDLE, int) { return 0; }
    virtual int SetFloat(D3DXHANDLE, float) { return 0; }
    // The texture's Direct3D object, null for a null texture.
    virtual int SetTexture(D3DXHANDLE, CWGraphicsTexture*) { return 0; }
};
