/*
 * Puts a D3DX effect behind the engine's effect interface, turning its results into 1 or 0. Calls
 * that begin, end or commit passes, set parameters or handle a device loss first run
 * DrawHeldDraws, so that draws held back earlier still go out with the values they were issued
 * under. Queries and cloning skip that step because they change nothing in this effect. The
 * reference count is that of the D3DX object itself, and clones are registered with the global
 * device just as newly created effects are.
 */
#include "coreengine/Graphics/D3DEffect.h"

#include "coreengine/Graphics/D3DDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/HeldDraws.h"

#include <new>

namespace
{
int Succeeded(HRESULT result)
{
    // Stricter than the SUCCEEDED macro: a success code such as S_FALSE, which is 1, gives 0.
    return result == S_OK ? 1 : 0;
}
} // namespace

CD3DEffect::CD3DEffect(ID3DXEffect* effect) : CWGraphicsEffect(effect) {}

ULONG CD3DEffect::AddRef()
{
    // The object's own count is the one that matters: ReleaseOrphan decides by the number returned
    // here.
    return m_pD3DObject->AddRef();
}

ULONG CD3DEffect::Release()
{
    return ReleaseGraphicsResource(this);
}

int CD3DEffect::Begin(UINT* pPasses, DWORD flags)
{
    DrawHeldDraws();
    return Succeeded(Effect()->Begin(pPasses, flags));
}

int CD3DEffect::BeginPass(UINT pass)
{
    DrawHeldDraws();
    return Succeeded(Effect()->BeginPass(pass));
}

int CD3DEffect::EndPass()
{
    DrawHeldDraws();
    return Succeeded(Effect()->EndPass());
}

int CD3DEffect::End()
{
    DrawHeldDraws();
    return Succeeded(Effect()->End());
}

int CD3DEffect::CommitChanges()
{
    DrawHeldDraws();
    return Succeeded(Effect()->CommitChanges());
}

int CD3DEffect::CloneEffect(CWGraphicsEffect** ppClone)
{
    if (!ppClone || !gGlobalD3DDevice)
        return 0;
    ID3DXEffect* clone = nullptr;
    if (Effect()->CloneEffect(gGlobalD3DDevice->Device(), &clone) != S_OK || !clone)
        return 0;
    auto* wrapper = new (std::nothrow) CD3DEffect(clone);
    if (!wrapper)
    {
        clone->Release();
        return 0;
    }
    *ppClone = wrapper;
    // The clone arrives with one reference, which goes to the caller, and the registry takes the
    // second, so ReleaseOrphan leaves it alone until the caller lets go.
    gGlobalD3DDevice->AddResource(wrapper, 1);
    return 1;
}

int CD3DEffect::OnLostDevice()
{
    DrawHeldDraws();
    return Succeeded(Effect()->OnLostDevice());
}

int CD3DEffect::OnResetDevice()
{
    DrawHeldDraws();
    return Succeeded(Effect()->OnResetDevice());
}

int CD3DEffect::SetTechnique(D3DXHANDLE technique)
{
    // Layer loops choose the technique before every layer: choosing the one in use changes nothing.
    if (technique != Effect()->GetCurrentTechnique())
        DrawHeldDraws();
    // Called even for the technique in use, so the caller still gets the effect's own answer.
    return Succeeded(Effect()->SetTechnique(technique));
}

D3DXHANDLE CD3DEffect::GetTechnique(UINT index)
{
    return Effect()->GetTechnique(index);
}

int CD3DEffect::SetTechniqueByName(const char* name)
{
    // Goes through SetTechnique so that its check for held draws applies here too.
    return SetTechnique(GetTechniqueByName(name));
}

D3DXHANDLE CD3DEffect::GetTechniqueByName(const char* name)
{
    return Effect()->GetTechniqueByName(name);
}

D3DXHANDLE CD3DEffect::GetParameterByName(const char* name)
{
    // A null parent makes the search cover the top-level parameters.
    return Effect()->GetParameterByName(nullptr, name);
}

D3DXHANDLE CD3DEffect::GetCurrentTechnique()
{
    return Effect()->GetCurrentTechnique();
}

int CD3DEffect::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique)
{
    return Effect()->IsParameterUsed(parameter, technique) ? 1 : 0;
}

int CD3DEffect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, UINT count)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetVectorArray(parameter, pVectors, count));
}

int CD3DEffect::SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetFloatArray(parameter, pValues, count));
}

int CD3DEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetMatrix(parameter, pMatrix));
}

int CD3DEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetVector(parameter, pVector));
}

int CD3DEffect::SetInt(D3DXHANDLE parameter, int value)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetInt(parameter, value));
}

int CD3DEffect::SetFloat(D3DXHANDLE parameter, float value)
{
    DrawHeldDraws();
    return Succeeded(Effect()->SetFloat(parameter, value));
}

int CD3DEffect::SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture)
{
    DrawHeldDraws();
    // The effect takes the Direct3D texture, not the engine's wrapper around it.
    return Succeeded(Effect()->SetTexture(parameter, D3DPtrOf<IDirect3DBaseTexture9>(pTexture)));
}
