/*
 * Stores and returns transforms, render states, textures, texture stage states and sampler states.
 * The setters check the slot and the state number, because both index fixed arrays in state_, but
 * they do not judge the value of a state. Nothing here calls the backend; the values wait in
 * state_ until something reads them. The getters apply the same checks and also refuse a null
 * output pointer.
 */
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"

namespace d3d9core
{
namespace
{
// The numbers have gaps, so one range would let undefined ones through: 1 to 11, 22 to 24, 26 to
// 28 and 32 are accepted, while 12, 25 and 30 are not.
bool IsKnownStageState(DWORD type)
{
    return (type >= D3DTSS_COLOROP && type <= D3DTSS_TEXCOORDINDEX) ||
           (type >= D3DTSS_BUMPENVLSCALE && type <= D3DTSS_TEXTURETRANSFORMFLAGS) ||
           (type >= D3DTSS_COLORARG0 && type <= D3DTSS_RESULTARG) || type == D3DTSS_CONSTANT;
}

bool IsKnownSamplerState(DWORD type)
{
    // The first sampler state is 1, so 0 is refused, and the upper bound is the array size, which
    // keeps the index in range.
    return type >= D3DSAMP_ADDRESSU && type < D3D9_SAMPLER_STATE_COUNT;
}
} // namespace

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    // Only the first world matrix is kept; the further ones used for vertex blending are refused.
    // Texture matrices are indexed from D3DTS_TEXTURE0, so D3DTS_TEXTURE3 goes to slot 3.
    if (State == D3DTS_WORLD)
        state_.world = *pMatrix;
    else if (State == D3DTS_VIEW)
        state_.view = *pMatrix;
    else if (State == D3DTS_PROJECTION)
        state_.projection = *pMatrix;
    else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7)
        state_.textureTransforms[State - D3DTS_TEXTURE0] = *pMatrix;
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    if (State == D3DTS_WORLD)
        *pMatrix = state_.world;
    else if (State == D3DTS_VIEW)
        *pMatrix = state_.view;
    else if (State == D3DTS_PROJECTION)
        *pMatrix = state_.projection;
    else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7)
        *pMatrix = state_.textureTransforms[State - D3DTS_TEXTURE0];
    else
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // This check also guards the array index below, so it must come first. The value is stored as
    // given, float states as raw bits.
    if (!IsKnownRenderState(State))
        return D3DERR_INVALIDCALL;
    state_.renderStates[State] = Value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    // The null test comes first, but either failure leaves the output unwritten.
    if (!pValue || !IsKnownRenderState(State))
        return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    if (Stage >= D3D9_SAMPLER_COUNT)
        return D3DERR_INVALIDCALL;
    // Null is allowed and empties the slot; a non-null pointer that gives no texture for this
    // device is refused.
    TextureResource* texture = TextureOf(pTexture, *this);
    if (pTexture && !texture)
        return D3DERR_INVALIDCALL;
    // Textures in memory pools cannot be sampled.
    if (texture && texture->GetStorage().Desc().pool != D3DPOOL_DEFAULT &&
        texture->GetStorage().Desc().pool != D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // The slot keeps two views of one texture: the interface pointer, which GetTexture returns as
    // it was passed in, and the resource, through which the binding is made. They must change
    // together, or GetTexture would report a texture other than the bound one.
    state_.textures[Stage] = pTexture;
    Rebind(state_.textureResources[Stage], texture);
    return D3D_OK;
}

HRESULT DeviceImpl::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (!ppTexture || Stage >= D3D9_SAMPLER_COUNT)
        return D3DERR_INVALIDCALL;
    *ppTexture = state_.textures[Stage];
    // The caller gets its own reference and must release it; an empty slot returns null with
    // D3D_OK.
    if (*ppTexture)
        (*ppTexture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    // Stages and samplers have separate limits: a slot valid for SetTexture or SetSamplerState may
    // be too high here.
    if (Stage >= D3D9_TEXTURE_STAGE_COUNT || !IsKnownStageState(Type))
        return D3DERR_INVALIDCALL;
    state_.stageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Stage >= D3D9_TEXTURE_STAGE_COUNT || !IsKnownStageState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT DeviceImpl::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    if (Sampler >= D3D9_SAMPLER_COUNT || !IsKnownSamplerState(Type))
        return D3DERR_INVALIDCALL;
    state_.samplerStates[Sampler][Type] = Value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Sampler >= D3D9_SAMPLER_COUNT || !IsKnownSamplerState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = state_.samplerStates[Sampler][Type];
    return D3D_OK;
}

} // namespace d3d9core
