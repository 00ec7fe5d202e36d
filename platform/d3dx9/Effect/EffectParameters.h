#pragma once

// The values of one effect's parameters, starting from the file's defaults. Setters convert
// between float, int and bool as D3DX does and write as many values as the parameter holds;
// textures are held with a reference.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/d3dx9/Effect/EffectDescription.h"

#include <vector>

namespace d3dxfx
{

class EffectParameters
{
public:
    explicit EffectParameters(const EffectDescription& description);
    EffectParameters(const EffectParameters& other); // the textures gain a reference each
    EffectParameters& operator=(const EffectParameters&) = delete;
    ~EffectParameters();

    UINT Count() const { return static_cast<UINT>(values_.size()); }
    bool IsTexture(UINT index) const;

    // Each fails with D3DERR_INVALIDCALL, changing nothing, for a parameter of the wrong kind
    // (a texture for numbers, numbers for a texture, a non-matrix for SetMatrix).
    HRESULT SetFloats(UINT index, const float* values, UINT count);
    HRESULT SetInt(UINT index, INT value);
    HRESULT SetVectors(UINT index, const D3DXVECTOR4* vectors, UINT count);
    HRESULT SetMatrix(UINT index, const D3DMATRIX& matrix);
    HRESULT SetTexture(UINT index, IDirect3DBaseTexture9* texture);
    HRESULT GetFloats(UINT index, float* values, UINT count) const;
    HRESULT GetInt(UINT index, INT& value) const;
    HRESULT GetTexture(UINT index, IDirect3DBaseTexture9*& texture) const; // with a reference

    // The raw values a uniform of this parameter takes (floats or INTs).
    const void* UniformData(UINT index) const;
    IDirect3DBaseTexture9* Texture(UINT index) const { return values_[index].texture; }

    // Lets go of every texture of the default pool, leaving those parameters null.
    void ReleaseDefaultPoolTextures();

private:
    struct Value
    {
        ParameterType type = ParameterType::Float;
        UINT components = 1;
        std::vector<float> floats;
        std::vector<INT> ints;
        IDirect3DBaseTexture9* texture = nullptr;
    };

    void Store(Value& value, size_t at, float number);

    std::vector<Value> values_;
};

} // namespace d3dxfx
