/*
 * Turns an application's array of vertex elements into checked attributes and keeps them in a
 * reference-counted declaration object. ParseDeclaration walks the array, ParseElement checks and
 * translates one element, and D3D9AttributeLocation picks the attribute slot for its usage. The
 * constructor takes the two resulting lists as they are, without checking them again, and derives
 * the per-stream ends and the transformed-position flag from them.
 */
#include "platform/d3d9/core/VertexDeclarationImpl.h"

#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

#include <algorithm>

namespace d3d9core
{
namespace
{
// Has to be asked before ParseElement, which refuses the end marker because of its type.
bool IsEnd(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED;
}

HRESULT ParseElement(const D3DVERTEXELEMENT9& element, DeclAttribute& attribute)
{
    // D3DDECLTYPE_UNUSED is the highest type value, so this turns away unknown types as well as an
    // unused element that is not the end marker.
    if (element.Stream >= D3D9_STREAM_COUNT || element.Type >= D3DDECLTYPE_UNUSED)
        return D3DERR_INVALIDCALL;
    // Packed 10-bit types and tessellation methods have no OpenGL attribute equivalent.
    if (element.Type == D3DDECLTYPE_UDEC3 || element.Type == D3DDECLTYPE_DEC3N ||
        element.Method != D3DDECLMETHOD_DEFAULT || element.Offset % 4 != 0)
        return D3DERR_INVALIDCALL;
    const int location = D3D9AttributeLocation(element.Usage, element.UsageIndex);
    if (location < 0)
        return D3DERR_INVALIDCALL;
    attribute =
        DeclAttribute{element.Stream, element.Offset, static_cast<D3DDECLTYPE>(element.Type), location};
    return D3D_OK;
}
} // namespace

UINT DeclTypeBytes(D3DDECLTYPE type)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    case D3DDECLTYPE_UNUSED:
        return 0;
    // The remaining types, such as D3DCOLOR, UBYTE4, SHORT2 and FLOAT16_2, all pack into four
    // bytes.
    default:
        return 4;
    }
}

// Both lists are emptied first and filled as the walk goes on, so after a failure they may hold
// the elements before the bad one; use them only on success. The end marker goes into `parsed` but
// not into `attributes`.
HRESULT ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>& parsed,
                         std::vector<DeclAttribute>& attributes)
{
    if (!elements)
        return D3DERR_INVALIDCALL;
    parsed.clear();
    attributes.clear();
    for (UINT i = 0;; ++i)
    {
        // Tested before the read, so an array without an end marker is not followed past
        // MAXD3DDECLLENGTH entries.
        if (i >= MAXD3DDECLLENGTH)
            return D3DERR_INVALIDCALL;
        parsed.push_back(elements[i]);
        if (IsEnd(elements[i]))
            return D3D_OK;
        DeclAttribute attribute{};
        HRESULT hr = ParseElement(elements[i], attribute);
        if (FAILED(hr))
            return hr;
        // Locations are compared rather than usages, so POSITION 0 together with POSITIONT 0
        // counts as a repeat: both bind to D3D9_ATTRIBUTE_POSITION0.
        const bool repeated =
            std::any_of(attributes.begin(), attributes.end(),
                        [&](const DeclAttribute& other) { return other.location == attribute.location; });
        if (repeated)
            return D3DERR_INVALIDCALL;
        attributes.push_back(attribute);
    }
}

// The flag is read from the member elements_, which is declared and so initialised before it; the
// parameter has been moved from by then. A stream with a FLOAT3 at offset 0 and a D3DCOLOR at 12
// ends at max(12, 16) = 16.
VertexDeclarationImpl::VertexDeclarationImpl(DeviceImpl& device, std::vector<D3DVERTEXELEMENT9> elements,
                                             std::vector<DeclAttribute> attributes)
    : DeviceChild(device, Ownership::Program, false), elements_(std::move(elements)),
      attributes_(std::move(attributes)),
      transformedPosition_(std::any_of(elements_.begin(), elements_.end(),
                                       [](const D3DVERTEXELEMENT9& e)
                                       { return !IsEnd(e) && e.Usage == D3DDECLUSAGE_POSITIONT; }))
{
    // Every draw checks its streams against these, so they are worked out once.
    for (const DeclAttribute& attribute : attributes_)
        streamEnds_[attribute.stream] =
            std::max(streamEnds_[attribute.stream], attribute.offset + DeclTypeBytes(attribute.type));
}

HRESULT VertexDeclarationImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(this, riid, ppvObject);
}

HRESULT VertexDeclarationImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

// The count includes the end marker, so two attributes report 3. A null pElement asks for the
// count alone; otherwise *pNumElements is read first as the room in the array, and too small a
// value is refused before anything is written.
HRESULT VertexDeclarationImpl::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (!pNumElements)
        return D3DERR_INVALIDCALL;
    const UINT count = static_cast<UINT>(elements_.size());
    if (pElement)
    {
        if (*pNumElements < count)
            return D3DERR_INVALIDCALL;
        std::copy(elements_.begin(), elements_.end(), pElement);
    }
    *pNumElements = count;
    return D3D_OK;
}

// Gives null for a null pointer and for a declaration of another device alike. The cast is not
// checked at run time, so the pointer must be to a VertexDeclarationImpl.
VertexDeclarationImpl* DeclarationOf(IDirect3DVertexDeclaration9* declaration, const DeviceImpl& device)
{
    auto* impl = static_cast<VertexDeclarationImpl*>(declaration);
    return impl && &impl->Device() == &device ? impl : nullptr;
}

} // namespace d3d9core

// TEXCOORD 3 gives D3D9_ATTRIBUTE_TEXCOORD0 + 3, while TEXCOORD 8 gives -1, which ParseElement
// answers with D3DERR_INVALIDCALL.
int D3D9AttributeLocation(BYTE usage, BYTE usageIndex)
{
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_POSITION0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_BLENDWEIGHT0 : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_BLENDINDICES0 : -1;
    case D3DDECLUSAGE_NORMAL:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_NORMAL0 : -1;
    case D3DDECLUSAGE_COLOR:
        return usageIndex < 2 ? D3D9_ATTRIBUTE_COLOR0 + usageIndex : -1;
    case D3DDECLUSAGE_TANGENT:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_TANGENT0 : -1;
    case D3DDECLUSAGE_BINORMAL:
        return usageIndex == 0 ? D3D9_ATTRIBUTE_BINORMAL0 : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return usageIndex < 8 ? D3D9_ATTRIBUTE_TEXCOORD0 + usageIndex : -1;
    default:
        return -1;
    }
}
