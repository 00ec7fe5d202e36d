/*
 * Declares the wrapper through which engine code drives a D3DX effect. The int methods answer 1 or
 * 0 rather than an HRESULT. Between Begin and End each pass is bracketed by BeginPass and EndPass;
 * a parameter changed inside a pass needs CommitChanges before the next draw.
 */
#pragma once

#include "coreengine/Graphics/GraphicsEffectResource.h"

// The D3DX effect behind CWGraphicsEffect.
class CD3DEffect final : public CWGraphicsEffect
{
public:
    // Takes over the caller's reference: the creators release the effect themselves only when no
    // wrapper is kept.
    explicit CD3DEffect(ID3DXEffect* effect);

    ULONG AddRef() override;
    ULONG Release() override;
    int Begin(UINT* pPasses, DWORD flags) override;
    int BeginPass(UINT pass) override;
    int EndPass() override;
    int End() override;
    int CommitChanges() override;
    int CloneEffect(CWGraphicsEffect** ppClone) override;
    int OnLostDevice() override;
    int OnResetDevice() override;
    int SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    int SetTechniqueByName(const char* name) override;
    D3DXHANDLE GetTechniqueByName(const char* name) override;
    D3DXHANDLE GetParameterByName(const char* name) override;
    int IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    int SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, UINT count) override;
    int SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count) override;
    int SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) override;
    int SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector) override;
    int SetInt(D3DXHANDLE parameter, int value) override;
    int SetFloat(D3DXHANDLE parameter, float value) override;
    int SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture) override;

private:
    // The cast holds because the constructor accepts nothing but an ID3DXEffect for the pointer
    // the base keeps.
    ID3DXEffect* Effect() const { return static_cast<ID3DXEffect*>(m_pD3DObject); }
};
