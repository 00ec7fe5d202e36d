/*
 * Loads an engine effect by name and forwards its use to the device's effect wrapper. With source
 * text present, a cached compiled copy is used only if it matches that text; otherwise the text is
 * compiled and the result cached. Without source, a cached or shipped compiled copy is taken as it
 * is. Until creation succeeds there is no wrapper, and calls that need one answer 0, false or
 * null. An effect is added to the graphics device once made and removed from it in the destructor.
 */
#include "coreengine/Graphics/Effect_DX9.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/EffectCompile.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsEffectResource.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/win32/ReleaseAndClear.h"

#include <new>

namespace
{
constexpr char kCompiledSuffix[] = "obj_w32";

// Reads the first of the compiled copies that exists.
bool LoadCompiledCopy(const String& cached, const String& shipped, CMemoryStream& code)
{
    // The cache comes first; an empty path means that there is no cache folder. The shipped copy
    // is read only when the cached one does not load.
    return (!cached.IsEmpty() && LoadGameFile(cached, code, 1)) || LoadGameFile(shipped, code, 1);
}

// The cached copy when it was compiled from the source as it is now.
bool LoadMatchingCachedCopy(const String& cached, const String& source, CMemoryStream& code)
{
    // The match comes last because it needs the copy loaded and reads the source text again. A
    // mismatch leaves the stale bytes in the stream, so the caller must free them.
    return !cached.IsEmpty() && FileExists(cached) && LoadGameFile(cached, code, 1) &&
           CompiledEffectMatchesSource(source, code);
}
} // namespace

CEffect_DX9::CEffect_DX9(const String& name) : CBaseEffect(name) {}

CEffect_DX9::CEffect_DX9(const String& name, CWGraphicsEffect* pWrapper)
    : CBaseEffect(name), m_pEffect(pWrapper)
{
}

CEffect_DX9::~CEffect_DX9()
{
    ReleaseAndClear(m_pEffect);
    if (CGraphicsDevice* device = GetGraphicsDevice())
        device->RemoveEffect(this);
}

int CEffect_DX9::CreateEffectFromFile(const String& name)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    if (!device || !device->GetDeviceWrapper())
        return 0;
    const String source = device->GetShaderFolder() + name;
    // The suffix goes straight after the full name, with no dot between: sky.fx becomes
    // sky.fxobj_w32.
    const String shipped = source + kCompiledSuffix;
    const String cached = device->GetEffectCacheFolder().IsEmpty()
                              ? String()
                              : device->GetEffectCacheFolder() + name + kCompiledSuffix;

    CMemoryStream code;
    const bool haveSource = FileExists(source) != 0;
    // A matching copy may still fail to become an effect; control then falls through and the text
    // is compiled afresh.
    if (haveSource && LoadMatchingCachedCopy(cached, source, code) &&
        CreateFromCompiledBytes(code.GetData(), static_cast<unsigned>(code.GetSize()), source))
        return 1;
    // Drops the bytes of a cached copy that did not match or could not be used.
    code.Free();
    if (!haveSource)
    {
        const int made =
            LoadCompiledCopy(cached, shipped, code) &&
            CreateFromCompiledBytes(code.GetData(), static_cast<unsigned>(code.GetSize()), source);
        return made;
    }
    if (!CompileEffectSource(source, code))
        return 0;
    // A failed write is not fatal: without a cached copy, the next load compiles the text again.
    if (!cached.IsEmpty())
        WriteCompiledEffect(cached, code);
    return CreateFromCompiledBytes(code.GetData(), static_cast<unsigned>(code.GetSize()), source);
}

int CEffect_DX9::CreateFromCompiledBytes(const void* pData, unsigned size, const String& sourcePath)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    DebugLogAt("CEffect_DX9::CreateEffectFromFile", kEffectLogSource, __LINE__, "Compiling %s",
               sourcePath.c_str());
    CWGraphicsEffect* wrapper = nullptr;
    // No macros or include handler are passed, since the bytes are already compiled.
    if (!device->GetDeviceWrapper()->CreateEffectFromFileInMemory(pData, size, nullptr, nullptr,
                                                                  D3DXSHADER_PARTIALPRECISION, &wrapper))
        return 0;
    // The old wrapper goes only after the new one exists, so a failed reload leaves the effect as
    // it was.
    if (m_pEffect)
        m_pEffect->Release();
    m_pEffect = wrapper;
    device->AddEffect(this);
    return 1;
}

int CEffect_DX9::Clone(CBaseEffect** ppClone)
{
    CWGraphicsEffect* copy = nullptr;
    if (!m_pEffect || !ppClone || !m_pEffect->CloneEffect(&copy))
        return 0;
    // The clone takes over the reference of the copy, which is released here only if the
    // allocation fails. An effect named sky.fx gives sky.fx__Clone__.
    auto* clone = new (std::nothrow) CEffect_DX9(m_sName + "__Clone__", copy);
    if (!clone)
    {
        copy->Release();
        return 0;
    }
    *ppClone = clone;
    if (CGraphicsDevice* device = GetGraphicsDevice())
        device->AddEffect(clone);
    return 1;
}

int CEffect_DX9::Begin(UINT* pPasses, DWORD flags)
{
    // Both no-save bits are forced on, so even with flags 0 nothing is put back at End and the
    // device keeps the states the passes set. Without a wrapper the pass count is not written, so
    // callers must test the result first.
    return m_pEffect ? m_pEffect->Begin(pPasses, flags | D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESHADERSTATE)
                     : 0;
}

int CEffect_DX9::BeginPass(UINT pass)
{
    return m_pEffect ? m_pEffect->BeginPass(pass) : 0;
}

int CEffect_DX9::EndPass()
{
    return m_pEffect ? m_pEffect->EndPass() : 0;
}

int CEffect_DX9::End()
{
    return m_pEffect ? m_pEffect->End() : 0;
}

int CEffect_DX9::CommitChanges()
{
    if (!m_pEffect)
        return 0;
    m_pEffect->CommitChanges();
    // Tells that there was an effect to commit, not how the commit went.
    return 1;
}

void CEffect_DX9::OnLostDevice()
{
    if (m_pEffect)
        m_pEffect->OnLostDevice();
}

void CEffect_DX9::OnResetDevice()
{
    if (m_pEffect)
        m_pEffect->OnResetDevice();
}

D3DXHANDLE CEffect_DX9::GetParameterByName(const char* name)
{
    return m_pEffect ? m_pEffect->GetParameterByName(name) : nullptr;
}

bool CEffect_DX9::IsParameterRead(D3DXHANDLE parameter)
{
    if (!m_pEffect || !parameter)
        return false;
    // Techniques are fetched by index until a null handle comes back. With two techniques, indexes
    // 0 and 1 are tested and index 2 ends the loop.
    for (UINT index = 0; D3DXHANDLE technique = m_pEffect->GetTechnique(index); ++index)
    {
        if (m_pEffect->IsParameterUsed(parameter, technique))
            return true;
    }
    return false;
}

D3DXHANDLE CEffect_DX9::GetCurrentTechnique()
{
    return m_pEffect ? m_pEffect->GetCurrentTechnique() : nullptr;
}

bool CEffect_DX9::IsParameterReadBy(D3DXHANDLE parameter, D3DXHANDLE technique)
{
    return m_pEffect && parameter && technique && m_pEffect->IsParameterUsed(parameter, technique);
}

D3DXHANDLE CEffect_DX9::GetTechnique(UINT index)
{
    return m_pEffect ? m_pEffect->GetTechnique(index) : nullptr;
}

D3DXHANDLE CEffect_DX9::GetTechniqueByName(const char* name)
{
    return m_pEffect ? m_pEffect->GetTechniqueByName(name) : nullptr;
}

int CEffect_DX9::SetTechnique(D3DXHANDLE technique)
{
    // A null handle is refused, which leaves the current technique in place.
    return m_pEffect && technique ? m_pEffect->SetTechnique(technique) : 0;
}

int CEffect_DX9::SetTechniqueByName(const char* name)
{
    if (!m_pEffect || !name)
        return 0;
    D3DXHANDLE technique = GetTechniqueByName(name);
    return technique ? SetTechnique(technique) : 0;
}

int CEffect_DX9::SetInt(D3DXHANDLE parameter, int value)
{
    return m_pEffect ? m_pEffect->SetInt(parameter, value) : 0;
}

int CEffect_DX9::SetFloat(D3DXHANDLE parameter, float value)
{
    return m_pEffect ? m_pEffect->SetFloat(parameter, value) : 0;
}

int CEffect_DX9::SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count)
{
    return m_pEffect ? m_pEffect->SetFloatArray(parameter, pValues, count) : 0;
}

int CEffect_DX9::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* pVector)
{
    return m_pEffect ? m_pEffect->SetVector(parameter, pVector) : 0;
}

int CEffect_DX9::SetFloat3(D3DXHANDLE parameter, const float* pValues)
{
    // An array of 3 reads just three floats; SetVector would need four behind the pointer.
    return SetFloatArray(parameter, pValues, 3);
}

int CEffect_DX9::SetFloat2(D3DXHANDLE parameter, const float* pValues)
{
    return SetFloatArray(parameter, pValues, 2);
}

int CEffect_DX9::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* pVectors, UINT count)
{
    return m_pEffect ? m_pEffect->SetVectorArray(parameter, pVectors, count) : 0;
}

int CEffect_DX9::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix)
{
    return m_pEffect ? m_pEffect->SetMatrix(parameter, pMatrix) : 0;
}

int CEffect_DX9::SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture)
{
    return m_pEffect ? m_pEffect->SetTexture(parameter, pTexture) : 0;
}

int CEffect_DX9::SetTextureHandle(D3DXHANDLE parameter, CTextureHandle* pHandle)
{
    // A null handle is passed on as a null texture rather than skipped.
    return SetTexture(parameter, pHandle ? pHandle->GetTexture() : nullptr);
}
