#pragma once

// The effect the renderer talks to: one effect file of the shader folder, loaded once and shared by
// name through the graphics device's effect cache. Techniques and parameters are addressed by handle
// or by name; a name the effect lacks gives a null handle, and setting through it does nothing.

#include "coreengine/Graphics/RefCounted.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/win32/WinTypes.h"

// Names a technique or parameter of one effect (the D3DX handle type).
typedef const char* D3DXHANDLE;

class CTextureHandle;
class CWGraphicsTexture;

class CBaseEffect : public CMyRefCounted
{
public:
    explicit CBaseEffect(const String& name) : m_sName(name) {}

    // Loads the effect file: 1 on success.
    virtual int CreateEffectFromFile(const String& name) = 0;
    virtual int Clone(CBaseEffect** ppClone) = 0;
    virtual int Begin(UINT* pPasses, DWORD flags) = 0;
    virtual int BeginPass(UINT pass) = 0;
    virtual int EndPass() = 0;
    virtual int End() = 0;
    virtual int CommitChanges() = 0;
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    virtual D3DXHANDLE GetParameterByName(const char* name) = 0;
    // Whether a draw with any of the effect's techniques reads the parameter: one none reads need not
    // be set before each draw. Without that knowledge every parameter it has counts as read.
    virtual bool IsParameterRead(D3DXHANDLE parameter) { return parameter != nullptr; }
    // The technique draws use now; null when the effect cannot say.
    virtual D3DXHANDLE GetCurrentTechnique() { return nullptr; }
    // Whether a draw with that technique reads the parameter; without that knowledge, as any technique.
    virtual bool IsParameterReadBy(D3DXHANDLE parameter, D3DXHANDLE) { return IsParameterRead(parameter); }
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual int SetTechnique(D3DXHANDLE technique) = 0;
    virtual int SetTechniqueByName(const char* name) = 0;
    virtual int SetInt(D3DXHANDLE parameter, int value) = 0;
    virtual int SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual int SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count) = 0;
    virtual int SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector) = 0;
    virtual int SetFloat3(D3DXHANDLE parameter, const float* pValues) = 0;
    virtual int SetFloat2(D3DXHANDLE parameter, const float* pValues) = 0;
    virtual int SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, UINT count) = 0;
    virtual int SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) = 0;
    virtual int SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture) = 0;
    virtual int SetTextureHandle(D3DXHANDLE parameter, CTextureHandle* pHandle) = 0;

    const String& GetName() const { return m_sName; }

protected:
    String m_sName;
};
