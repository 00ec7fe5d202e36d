#pragma once

#include "coreengine/Graphics/BaseEffect.h"

class CWGraphicsEffect;

// An effect over the engine's effect wrapper. Until a load succeeds it has no wrapper and is inert:
// every operation returns 0 and calls nothing.
class CEffect_DX9 final : public CBaseEffect
{
public:
    explicit CEffect_DX9(const String& name);
    // Releases the wrapper and leaves the graphics device's effect list.
    ~CEffect_DX9() override;

    // Loads "<shader folder><name>": the compiled copy is used while it is newer than the source,
    // otherwise the source is compiled and the copy rewritten in the effect cache folder. The effect
    // is made from the compiled bytes in memory, so a copy that cannot be written changes nothing;
    // without a source, the compiled copy (cache folder, then shader folder or packages) is loaded.
    int CreateEffectFromFile(const String& name) override;
    // A copy named "<name>__Clone__" with its own parameter values, registered for device loss but
    // not cached by name.
    int Clone(CBaseEffect** ppClone) override;
    // Always with D3DXFX_DONOTSAVESTATE and D3DXFX_DONOTSAVESHADERSTATE added.
    int Begin(UINT* pPasses, DWORD flags) override;
    int BeginPass(UINT pass) override;
    int EndPass() override;
    int End() override;
    // 1 whatever the effect reports (0 only when inert).
    int CommitChanges() override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    D3DXHANDLE GetParameterByName(const char* name) override;
    bool IsParameterRead(D3DXHANDLE parameter) override;
    D3DXHANDLE GetCurrentTechnique() override;
    bool IsParameterReadBy(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(const char* name) override;
    int SetTechnique(D3DXHANDLE technique) override;
    int SetTechniqueByName(const char* name) override;
    int SetInt(D3DXHANDLE parameter, int value) override;
    int SetFloat(D3DXHANDLE parameter, float value) override;
    int SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count) override;
    int SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector) override;
    int SetFloat3(D3DXHANDLE parameter, const float* pValues) override;
    int SetFloat2(D3DXHANDLE parameter, const float* pValues) override;
    int SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, UINT count) override;
    int SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) override;
    int SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture) override;
    int SetTextureHandle(D3DXHANDLE parameter, CTextureHandle* pHandle) override;

    CWGraphicsEffect* GetWrapper() const { return m_pEffect; }

private:
    CEffect_DX9(const String& name, CWGraphicsEffect* pWrapper);
    int CreateFromCompiledBytes(const void* pData, unsigned size, const String& sourcePath);

    CWGraphicsEffect* m_pEffect = nullptr;
};
