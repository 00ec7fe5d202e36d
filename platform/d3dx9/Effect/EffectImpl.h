/*
 * Declares the effect object and the state that its calls share. The public methods override the
 * ID3DXEffect interface, and the small private accessors reach the description and device through
 * the shared programs. Objects come from Create or CloneEffect, since the constructors are
 * private. The begin and pass fields decide which of the pass calls are accepted at a given
 * moment.
 */
#pragma once

// ID3DXEffect over an effect's programs: its own parameter values, handles, current technique and
// the device state it saved at Begin. Clones on the same device share the programs and nothing else.

#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Effect/D3DXEffect.h"
#include "platform/d3dx9/Effect/DeviceStateSnapshot.h"
#include "platform/d3dx9/Effect/EffectHandles.h"
#include "platform/d3dx9/Effect/EffectParameters.h"
#include "platform/d3dx9/Effect/EffectPrograms.h"

#include <memory>
#include <vector>

namespace d3dxfx
{

class EffectImpl final : public ComObject<ID3DXEffect>
{
public:
    // Makes a new effect and stores it in ppEffect; on failure ppEffect is not written.
    static HRESULT Create(std::shared_ptr<const EffectPrograms> programs, DWORD flags,
                          ID3DXEffect** ppEffect);

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;

    D3DXHANDLE GetTechnique(UINT Index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR pName) override;
    HRESULT SetTechnique(D3DXHANDLE hTechnique) override;
    D3DXHANDLE GetCurrentTechnique() override;

    D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) override;
    BOOL IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) override;
    HRESULT SetInt(D3DXHANDLE hParameter, INT n) override;
    HRESULT GetInt(D3DXHANDLE hParameter, INT* pn) override;
    HRESULT SetFloat(D3DXHANDLE hParameter, float f) override;
    HRESULT SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count) override;
    HRESULT GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count) override;
    HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override;
    HRESULT SetVectorArray(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector, UINT Count) override;
    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override;
    HRESULT SetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) override;
    HRESULT GetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9* ppTexture) override;

    HRESULT Begin(UINT* pPasses, DWORD Flags) override;
    HRESULT BeginPass(UINT Pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;

    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;
    HRESULT CloneEffect(LPDIRECT3DDEVICE9 pDevice, LPD3DXEFFECT* ppEffect) override;

private:
    EffectImpl(std::shared_ptr<const EffectPrograms> programs, DWORD flags);
    EffectImpl(const EffectImpl& original, std::shared_ptr<const EffectPrograms> programs);
    // Private, so outside code can neither delete an effect directly nor place one on the stack.
    ~EffectImpl() override = default;

    const EffectDescription& Description() const { return programs_->Description(); }
    IDirect3DDevice9* Device() const { return programs_->Device(); }
    // Every parameter setter and getter resolves its handle here; -1 means that neither a handle
    // nor a name matched.
    int ParameterOf(D3DXHANDLE handle) const { return handles_.ParameterIndex(handle, Description()); }
    void WriteUniforms(const PassProgram& pass);
    void BindTextures(const PassProgram& pass, bool withSamplerStates);
    bool PassReads(const PassProgram& pass, UINT parameter) const;

    // Must stay the first member: the constructors initialise parameters_ and handles_ from the
    // description reached through it.
    std::shared_ptr<const EffectPrograms> programs_;
    EffectParameters parameters_;
    EffectHandles handles_;
    // Fixed at creation and copied to clones; CloneEffect tests it for D3DXFX_NOT_CLONEABLE.
    DWORD creationFlags_;
    // Index into the description's techniques; the first one is current until SetTechnique changes
    // it.
    UINT technique_ = 0;
    bool begun_ = false;
    // True implies begun_: BeginPass requires it, and End and OnLostDevice clear both.
    bool inPass_ = false;
    // Meaningful while inPass_ is true; CommitChanges uses it to find the open pass's program.
    UINT pass_ = 0;
    // Filled by Begin, put back by End and thrown away by OnLostDevice.
    DeviceStateSnapshot saved_;
};

} // namespace d3dxfx
