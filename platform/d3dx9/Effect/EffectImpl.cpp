/*
 * Runs an effect on a Direct3D 9 device: setters store values in the effect's own parameters, and
 * BeginPass or CommitChanges carries them to the shader program and texture stages. Calls nest as
 * Begin, BeginPass, EndPass, End, tracked by begun_ and inPass_; Begin saves the device state the
 * technique touches and End puts it back. Handles are resolved to indices first, and those indices
 * address the description, the parameter values and the programs alike. On a lost device the open
 * Begin is abandoned instead of restored.
 */
#include "platform/d3dx9/Effect/EffectImpl.h"

#include <new>

namespace d3dxfx
{

EffectImpl::EffectImpl(std::shared_ptr<const EffectPrograms> programs, DWORD flags)
    : programs_(std::move(programs)), parameters_(programs_->Description()),
      handles_(static_cast<UINT>(programs_->Description().parameters.size()),
               static_cast<UINT>(programs_->Description().techniques.size())),
      creationFlags_(flags)
{
}

// The clone copies the parameter values, flags and current technique but builds its own handle
// block, so handles of the original are not recognised by address in the clone. The begin and pass
// flags keep their defaults: a clone made between Begin and End starts out not begun.
EffectImpl::EffectImpl(const EffectImpl& original, std::shared_ptr<const EffectPrograms> programs)
    : programs_(std::move(programs)), parameters_(original.parameters_),
      handles_(static_cast<UINT>(programs_->Description().parameters.size()),
               static_cast<UINT>(programs_->Description().techniques.size())),
      creationFlags_(original.creationFlags_), technique_(original.technique_)
{
}

HRESULT EffectImpl::Create(std::shared_ptr<const EffectPrograms> programs, DWORD flags,
                           ID3DXEffect** ppEffect)
{
    if (!programs || !ppEffect)
        return D3DERR_INVALIDCALL;
    auto* effect = new (std::nothrow) EffectImpl(std::move(programs), flags);
    if (!effect)
        return E_OUTOFMEMORY;
    *ppEffect = effect;
    return D3D_OK;
}

HRESULT EffectImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    *ppDevice = Device();
    // The caller receives its own reference and must release it.
    Device()->AddRef();
    return D3D_OK;
}

D3DXHANDLE EffectImpl::GetTechnique(UINT Index)
{
    // An index past the end gives null, so GetCurrentTechnique returns null for an effect without
    // techniques, where technique_ is still 0.
    return Index < Description().techniques.size() ? handles_.Technique(Index) : nullptr;
}

D3DXHANDLE EffectImpl::GetTechniqueByName(LPCSTR pName)
{
    // The lookup accepts a handle as well as a name, so passing one of this effect's technique
    // handles gives the same handle back.
    const int index = pName ? handles_.TechniqueIndex(pName, Description()) : -1;
    return index >= 0 ? handles_.Technique(static_cast<UINT>(index)) : nullptr;
}

HRESULT EffectImpl::SetTechnique(D3DXHANDLE hTechnique)
{
    const int index = handles_.TechniqueIndex(hTechnique, Description());
    // The technique is fixed between Begin and End. BeginPass and CommitChanges index the programs
    // with technique_, and the state saved at Begin covers the footprint of the technique that was
    // current then.
    if (index < 0 || begun_)
        return D3DERR_INVALIDCALL;
    technique_ = static_cast<UINT>(index);
    return D3D_OK;
}

D3DXHANDLE EffectImpl::GetCurrentTechnique()
{
    return GetTechnique(technique_);
}

D3DXHANDLE EffectImpl::GetParameterByName(D3DXHANDLE hParent, LPCSTR pName)
{
    // Parameters have no members, so nothing is found under a parent.
    if (hParent || !pName)
        return nullptr;
    const int index = handles_.ParameterIndex(pName, Description());
    return index >= 0 ? handles_.Parameter(static_cast<UINT>(index)) : nullptr;
}

BOOL EffectImpl::IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique)
{
    const int parameter = ParameterOf(hParameter);
    const int technique = handles_.TechniqueIndex(hTechnique, Description());
    if (parameter < 0 || technique < 0)
        return FALSE;
    const auto passes =
        static_cast<UINT>(Description().techniques[static_cast<UINT>(technique)].passes.size());
    // One pass that reads the parameter is enough; the parameter counts as unused once all passes
    // of the technique have been checked.
    for (UINT pass = 0; pass < passes; ++pass)
    {
        if (PassReads(programs_->Pass(static_cast<UINT>(technique), pass), static_cast<UINT>(parameter)))
            return TRUE;
    }
    return FALSE;
}

HRESULT EffectImpl::SetInt(D3DXHANDLE hParameter, INT n)
{
    const int index = ParameterOf(hParameter);
    return index < 0 ? D3DERR_INVALIDCALL : parameters_.SetInt(static_cast<UINT>(index), n);
}

HRESULT EffectImpl::GetInt(D3DXHANDLE hParameter, INT* pn)
{
    const int index = ParameterOf(hParameter);
    return index < 0 || !pn ? D3DERR_INVALIDCALL : parameters_.GetInt(static_cast<UINT>(index), *pn);
}

HRESULT EffectImpl::SetFloat(D3DXHANDLE hParameter, float f)
{
    return SetFloatArray(hParameter, &f, 1);
}

HRESULT EffectImpl::SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count)
{
    const int index = ParameterOf(hParameter);
    return index < 0 ? D3DERR_INVALIDCALL : parameters_.SetFloats(static_cast<UINT>(index), pf, Count);
}

HRESULT EffectImpl::GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count)
{
    const int index = ParameterOf(hParameter);
    return index < 0 ? D3DERR_INVALIDCALL : parameters_.GetFloats(static_cast<UINT>(index), pf, Count);
}

HRESULT EffectImpl::SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector)
{
    // The null check is needed here because a count of 1 is passed on; SetVectorArray itself
    // allows a null array when the count is 0.
    return pVector ? SetVectorArray(hParameter, pVector, 1) : D3DERR_INVALIDCALL;
}

HRESULT EffectImpl::SetVectorArray(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector, UINT Count)
{
    const int index = ParameterOf(hParameter);
    return index < 0 ? D3DERR_INVALIDCALL : parameters_.SetVectors(static_cast<UINT>(index), pVector, Count);
}

HRESULT EffectImpl::SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix)
{
    const int index = ParameterOf(hParameter);
    return index < 0 || !pMatrix ? D3DERR_INVALIDCALL
                                 : parameters_.SetMatrix(static_cast<UINT>(index), *pMatrix);
}

HRESULT EffectImpl::SetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture)
{
    const int index = ParameterOf(hParameter);
    return index < 0 ? D3DERR_INVALIDCALL : parameters_.SetTexture(static_cast<UINT>(index), pTexture);
}

HRESULT EffectImpl::GetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9* ppTexture)
{
    const int index = ParameterOf(hParameter);
    return index < 0 || !ppTexture ? D3DERR_INVALIDCALL
                                   : parameters_.GetTexture(static_cast<UINT>(index), *ppTexture);
}

// Saves the device state the technique will change, then opens the effect. D3DXFX_DONOTSAVESTATE
// turns off all saving; the sampler and shader flags matter when it is absent, and each drops its
// own part while render states are still saved. A second Begin before End is refused, since it
// would capture the effect's own state in place of the application's.
HRESULT EffectImpl::Begin(UINT* pPasses, DWORD Flags)
{
    if (begun_ || technique_ >= Description().techniques.size())
        return D3DERR_INVALIDCALL;
    const TechniqueFootprint& footprint = programs_->Footprint(technique_);
    if (!(Flags & D3DXFX_DONOTSAVESTATE))
    {
        saved_.CaptureRenderStates(Device(), footprint.renderStates);
        if (!(Flags & D3DXFX_DONOTSAVESAMPLERSTATE))
            saved_.CaptureStages(Device(), footprint.stages);
        if (!(Flags & D3DXFX_DONOTSAVESHADERSTATE))
            saved_.CaptureProgram(Device());
    }
    begun_ = true;
    // The pass count is optional; a caller that already knows it may pass null.
    if (pPasses)
        *pPasses = static_cast<UINT>(Description().techniques[technique_].passes.size());
    return D3D_OK;
}

HRESULT EffectImpl::BeginPass(UINT Pass)
{
    if (!begun_ || inPass_ || Pass >= Description().techniques[technique_].passes.size())
        return D3DERR_INVALIDCALL;
    const PassProgram& program = programs_->Pass(technique_, Pass);
    // The program is set first, so a failure returns before any render state, uniform or texture
    // of this pass is touched, and inPass_ stays false.
    const HRESULT hr = D3D9SetShaderProgram(Device(), program.program);
    if (FAILED(hr))
        return hr;
    for (const RenderStateValue& state : Description().techniques[technique_].passes[Pass].states)
        Device()->SetRenderState(state.state, state.value);
    WriteUniforms(program);
    // Sampler states are applied once per pass here; CommitChanges rebinds the textures without
    // them.
    BindTextures(program, true);
    // The pass is recorded as open last, so CommitChanges and EndPass see it after all its state
    // has been handed over.
    inPass_ = true;
    pass_ = Pass;
    return D3D_OK;
}

// Sends parameter values changed inside a pass to the device, as the setters themselves store them
// and do not touch it. Outside a pass there is nothing to update and the call succeeds, because
// the next BeginPass writes the pass's full set of values.
HRESULT EffectImpl::CommitChanges()
{
    if (!inPass_)
        return D3D_OK;
    const PassProgram& program = programs_->Pass(technique_, pass_);
    WriteUniforms(program);
    BindTextures(program, false);
    return D3D_OK;
}

HRESULT EffectImpl::EndPass()
{
    if (!inPass_)
        return D3DERR_INVALIDCALL;
    // Device state stays as the pass left it; restoring waits for End.
    inPass_ = false;
    return D3D_OK;
}

HRESULT EffectImpl::End()
{
    if (!begun_)
        return D3DERR_INVALIDCALL;
    // A pass still open is closed along with the effect, so End also works without a preceding
    // EndPass.
    inPass_ = false;
    begun_ = false;
    saved_.Restore();
    return D3D_OK;
}

HRESULT EffectImpl::OnLostDevice()
{
    // A Begin left open cannot be finished across a reset; its saved state would hold textures
    // that keep the reset from succeeding.
    saved_.Discard();
    // With the flags cleared, a late End is refused and a new Begin is accepted after the reset.
    begun_ = false;
    inPass_ = false;
    // The parameters drop their references to default-pool textures, so the application has to set
    // those textures again after the reset.
    parameters_.ReleaseDefaultPoolTextures();
    return D3D_OK;
}

HRESULT EffectImpl::OnResetDevice()
{
    return D3D_OK;
}

HRESULT EffectImpl::CloneEffect(LPDIRECT3DDEVICE9 pDevice, LPD3DXEFFECT* ppEffect)
{
    if (!pDevice || !ppEffect || (creationFlags_ & D3DXFX_NOT_CLONEABLE))
        return D3DERR_INVALIDCALL;
    // On the same device the programs are shared. Another device needs its own, which are built
    // from the same description, so the technique and parameter indices copied from the original
    // still fit.
    std::shared_ptr<const EffectPrograms> programs = programs_;
    if (pDevice != Device())
    {
        // Build's messages are dropped here; the caller learns of a failure through the result,
        // and *ppEffect is left as it was.
        std::string messages;
        const HRESULT hr = EffectPrograms::Build(pDevice, programs_->SharedDescription(), programs, messages);
        if (FAILED(hr))
            return hr;
    }
    auto* clone = new (std::nothrow) EffectImpl(*this, std::move(programs));
    if (!clone)
        return E_OUTOFMEMORY;
    *ppEffect = clone;
    return D3D_OK;
}

void EffectImpl::WriteUniforms(const PassProgram& pass)
{
    // Clones share programs, so each pass writes all of its values; the program keeps the device
    // from uploading those it already holds.
    for (const UniformBinding& binding : pass.uniforms)
        pass.program->SetUniform(binding.uniform, 0, binding.elements,
                                 parameters_.UniformData(binding.parameter));
}

// What WriteUniforms and BindTextures hand over is all a pass's programs see of the parameters.
bool EffectImpl::PassReads(const PassProgram& pass, UINT parameter) const
{
    for (const UniformBinding& binding : pass.uniforms)
    {
        if (binding.parameter == parameter)
            return true;
    }
    for (const SamplerBinding& binding : pass.samplers)
    {
        if (Description().samplers[binding.sampler].texture == parameter)
            return true;
    }
    return false;
}

// Resolves a texture in two steps: the binding names a sampler, and the sampler names the
// parameter that holds the texture. A parameter with no texture set binds null, which clears the
// stage.
void EffectImpl::BindTextures(const PassProgram& pass, bool withSamplerStates)
{
    for (const SamplerBinding& binding : pass.samplers)
    {
        const SamplerDesc& sampler = Description().samplers[binding.sampler];
        Device()->SetTexture(binding.stage, parameters_.Texture(sampler.texture));
        if (!withSamplerStates)
            continue;
        for (const SamplerStateValue& state : sampler.states)
            Device()->SetSamplerState(binding.stage, state.type, state.value);
    }
}

} // namespace d3dxfx
