#pragma once

// A vertex declaration: its elements as given, and for each the stream, offset, type and the
// attribute location its usage binds to.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DeviceChild.h"

#include <array>
#include <memory>
#include <vector>

namespace d3d9core
{

struct DeclAttribute
{
    UINT stream;
    UINT offset;
    D3DDECLTYPE type;
    int location;
};

// Bytes one element of a declaration type takes.
UINT DeclTypeBytes(D3DDECLTYPE type);

// Reads a declaration up to D3DDECL_END; D3DERR_INVALIDCALL for one the stand-in cannot bind
// (unknown types or methods, usages without an attribute location, repeated usages, misaligned offsets).
HRESULT ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& parsed,
                         std::vector<DeclAttribute>& attributes);

class VertexDeclarationImpl final : public IDirect3DVertexDeclaration9, public DeviceChild
{
public:
    VertexDeclarationImpl(DeviceImpl& device, std::vector<D3DVERTEXELEMENT9> elements,
                          std::vector<DeclAttribute> attributes);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return AddPublicRef(); }
    ULONG Release() override { return ReleasePublicRef(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    const std::vector<DeclAttribute>& Attributes() const { return attributes_; }
    // The bytes each stream's vertex reaches to: the end of its last attribute, 0 for unused streams.
    const std::array<UINT, D3D9_STREAM_COUNT>& StreamEnds() const { return streamEnds_; }
    bool UsesStream(UINT stream) const { return stream < D3D9_STREAM_COUNT && streamEnds_[stream] != 0; }
    bool HasTransformedPosition() const { return transformedPosition_; }
    // The backend's own object for this layout (a vertex array object), made at its first draw.
    std::unique_ptr<BackendObject>& BackendData() { return backendData_; }

private:
    void DestroySelf() override { delete this; }

    std::vector<D3DVERTEXELEMENT9> elements_; // with the end marker
    std::vector<DeclAttribute> attributes_;
    std::array<UINT, D3D9_STREAM_COUNT> streamEnds_{};
    bool transformedPosition_;
    std::unique_ptr<BackendObject> backendData_;
};

VertexDeclarationImpl* DeclarationOf(IDirect3DVertexDeclaration9* declaration, const DeviceImpl& device);

} // namespace d3d9core
