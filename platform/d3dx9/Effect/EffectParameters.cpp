/*
 * Holds the current value of each effect parameter, in the order of the description, so one index
 * serves both. Booleans and integers live in an integer array, other numeric types in a float
 * array, and textures as counted references. Setters convert to the stored form and write in
 * place, getters convert back, and UniformData exposes the stored array directly for upload.
 * Numeric calls refuse texture parameters, and texture calls refuse everything else.
 */
#include "platform/d3dx9/Effect/EffectParameters.h"

#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace d3dxfx
{
namespace
{
INT ToInt(float number)
{
    // Out-of-range and NaN values would be undefined to convert; they clamp (NaN gives 0).
    if (std::isnan(number))
        return 0;
    // The constant rounds to 2147483648 as a float, so this catches everything the cast could not
    // hold; the next lower float, 2147483520, still converts.
    if (number >= 2147483647.0f)
        return std::numeric_limits<INT>::max();
    if (number <= -2147483648.0f)
        return std::numeric_limits<INT>::min();
    return static_cast<INT>(number);
}

D3DPOOL PoolOf(IDirect3DBaseTexture9* texture)
{
    // The base interface offers no pool query, so the pool is read from the description of level 0
    // after the type has confirmed the cast.
    if (texture->GetType() == D3DRTYPE_TEXTURE)
    {
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(0, &desc)))
            return desc.Pool;
    }
    else if (texture->GetType() == D3DRTYPE_VOLUMETEXTURE)
    {
        D3DVOLUME_DESC desc{};
        if (SUCCEEDED(static_cast<IDirect3DVolumeTexture9*>(texture)->GetLevelDesc(0, &desc)))
            return desc.Pool;
    }
    return D3DPOOL_MANAGED;
}
} // namespace

EffectParameters::EffectParameters(const EffectDescription& description)
{
    values_.reserve(description.parameters.size());
    for (const ParameterDesc& p : description.parameters)
        values_.push_back(Value{p.type, ComponentsOf(p.type), p.floats, p.ints, nullptr});
}

EffectParameters::EffectParameters(const EffectParameters& other) : values_(other.values_)
{
    // Copying the vector duplicated the raw texture pointers, so each copy needs its own reference
    // to match the Release in the destructor.
    for (Value& value : values_)
    {
        if (value.texture)
            value.texture->AddRef();
    }
}

EffectParameters::~EffectParameters()
{
    for (Value& value : values_)
    {
        if (value.texture)
            value.texture->Release();
    }
}

bool EffectParameters::IsTexture(UINT index) const
{
    // Also false for an index out of range, which lets the texture methods use it as their whole
    // check.
    return index < values_.size() && values_[index].type == ParameterType::Texture;
}

// Writes one component in the parameter's stored form: booleans become 0 or 1, integers are
// truncated and clamped, other types keep the float. The caller must keep the position inside the
// array.
void EffectParameters::Store(Value& value, size_t at, float number)
{
    if (value.type == ParameterType::Bool)
        value.ints[at] = number != 0.0f ? 1 : 0;
    else if (value.type == ParameterType::Int)
        value.ints[at] = ToInt(number);
    else
        value.floats[at] = number;
}

HRESULT EffectParameters::SetFloats(UINT index, const float* values, UINT count)
{
    if (index >= values_.size() || IsTexture(index) || (!values && count != 0))
        return D3DERR_INVALIDCALL;
    Value& value = values_[index];
    const size_t total = IsIntegerType(value.type) ? value.ints.size() : value.floats.size();
    // Surplus numbers are ignored and missing ones leave the old components alone: six numbers for
    // a parameter of four store the first four, and two numbers change the first two.
    for (size_t i = 0; i < std::min<size_t>(count, total); ++i)
        Store(value, i, values[i]);
    return D3D_OK;
}

HRESULT EffectParameters::SetInt(UINT index, INT number)
{
    if (index >= values_.size() || IsTexture(index))
        return D3DERR_INVALIDCALL;
    Value& value = values_[index];
    // Integers are stored directly and not through Store, because a float cannot hold them all:
    // 16777217 would come back as 16777216.
    if (value.type == ParameterType::Int)
        value.ints[0] = number;
    else if (value.type == ParameterType::Bool)
        value.ints[0] = number != 0 ? 1 : 0;
    else
        value.floats[0] = static_cast<float>(number);
    return D3D_OK;
}

HRESULT EffectParameters::SetVectors(UINT index, const D3DXVECTOR4* vectors, UINT count)
{
    if (index >= values_.size() || IsTexture(index) || (!vectors && count != 0))
        return D3DERR_INVALIDCALL;
    Value& value = values_[index];
    const size_t total = IsIntegerType(value.type) ? value.ints.size() : value.floats.size();
    const size_t perVector = std::min<size_t>(value.components, 4);
    // For an array of two three-component elements, total is 6. Five vectors are cut to 6 / 3 = 2
    // elements, the w of each is dropped, and the second vector lands at positions 3 to 5.
    const size_t elements = std::min<size_t>(count, total / value.components);
    for (size_t e = 0; e < elements; ++e)
    {
        const float v[4] = {vectors[e].x, vectors[e].y, vectors[e].z, vectors[e].w};
        for (size_t c = 0; c < perVector; ++c)
            Store(value, e * value.components + c, v[c]);
    }
    return D3D_OK;
}

HRESULT EffectParameters::SetMatrix(UINT index, const D3DMATRIX& matrix)
{
    if (index >= values_.size() || values_[index].type != ParameterType::Float4x4)
        return D3DERR_INVALIDCALL;
    // The 16 floats are copied row by row as they lie in memory, without a transpose.
    std::copy(&matrix.m[0][0], &matrix.m[0][0] + 16, values_[index].floats.begin());
    return D3D_OK;
}

HRESULT EffectParameters::SetTexture(UINT index, IDirect3DBaseTexture9* texture)
{
    if (!IsTexture(index))
        return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9*& held = values_[index].texture;
    // The new reference is taken before the old one is dropped; if the same texture is set again,
    // releasing first could destroy it.
    if (texture)
        texture->AddRef();
    if (held)
        held->Release();
    held = texture;
    return D3D_OK;
}

HRESULT EffectParameters::GetFloats(UINT index, float* values, UINT count) const
{
    if (index >= values_.size() || IsTexture(index) || (!values && count != 0))
        return D3DERR_INVALIDCALL;
    const Value& value = values_[index];
    const bool integer = IsIntegerType(value.type);
    const size_t total = integer ? value.ints.size() : value.floats.size();
    // Integers and booleans are converted to float, and entries of the caller's array past the
    // stored total are not written.
    for (size_t i = 0; i < std::min<size_t>(count, total); ++i)
        values[i] = integer ? static_cast<float>(value.ints[i]) : value.floats[i];
    return D3D_OK;
}

HRESULT EffectParameters::GetInt(UINT index, INT& number) const
{
    if (index >= values_.size() || IsTexture(index))
        return D3DERR_INVALIDCALL;
    const Value& value = values_[index];
    // Reads the first component; a float of 2.7 gives 2, and values out of range are clamped by
    // ToInt.
    number = IsIntegerType(value.type) ? value.ints[0] : ToInt(value.floats[0]);
    return D3D_OK;
}

HRESULT EffectParameters::GetTexture(UINT index, IDirect3DBaseTexture9*& texture) const
{
    if (!IsTexture(index))
        return D3DERR_INVALIDCALL;
    texture = values_[index].texture;
    // The caller gets its own reference to release. With no texture set the call still succeeds
    // and gives null.
    if (texture)
        texture->AddRef();
    return D3D_OK;
}

// The index is not checked, so it must come from the description. The pointer refers to the stored
// values themselves and is good for as long as this object lives.
const void* EffectParameters::UniformData(UINT index) const
{
    const Value& value = values_[index];
    return IsIntegerType(value.type) ? static_cast<const void*>(value.ints.data())
                                     : static_cast<const void*>(value.floats.data());
}

void EffectParameters::ReleaseDefaultPoolTextures()
{
    for (Value& value : values_)
    {
        // Textures in other pools survive a device reset and stay set; default-pool ones must be
        // let go before it can succeed.
        if (value.texture && PoolOf(value.texture) == D3DPOOL_DEFAULT)
            ReleaseAndClear(value.texture);
    }
}

} // namespace d3dxfx
