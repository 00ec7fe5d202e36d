/*
 * Keeps the uniform values of a shader program in one byte block, addressed by each uniform's
 * offset, so that setting a uniform is a range check, a compare and a copy without a backend call.
 * A write that changes something raises the uniform's version and the overall sum, which tell a
 * reader of the values what is new. Callers turn a name into an index with GetUniformIndex and use
 * that index for the other calls.
 */
#include "platform/d3d9/core/ShaderProgramImpl.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

#include <cstring>

namespace d3d9core
{

// versions_ is sized from uniforms_ because the parameter has already been moved from; this relies
// on uniforms_ being declared before versions_.
ShaderProgramImpl::ShaderProgramImpl(DeviceImpl& device, std::vector<UniformInfo> uniforms,
                                     std::unique_ptr<BackendObject> program)
    : DeviceChild(device, Ownership::Program, false), uniforms_(std::move(uniforms)),
      versions_(uniforms_.size(), 0), program_(std::move(program))
{
    // The uniforms lie back to back in offset order, so the end of the last one is the size of the
    // block: a last uniform at offset 64 with 16 bytes needs 80. An empty list has no back() to
    // ask.
    const UINT bytes = uniforms_.empty() ? 0 : uniforms_.back().offset + uniforms_.back().Bytes();
    values_.assign(bytes, 0);
}

HRESULT ShaderProgramImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(this, riid, ppvObject);
}

HRESULT ShaderProgramImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

INT ShaderProgramImpl::GetUniformIndex(const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < uniforms_.size(); ++i)
    {
        if (uniforms_[i].name == name)
            return static_cast<INT>(i);
    }
    return -1;
}

HRESULT ShaderProgramImpl::GetUniformDesc(UINT index, D3D9UniformDesc* pDesc)
{
    if (!pDesc || index >= uniforms_.size())
        return D3DERR_INVALIDCALL;
    // The name in the description points into this program's own string, so it is valid only while
    // the program lives.
    const UniformInfo& uniform = uniforms_[index];
    *pDesc = D3D9UniformDesc{uniform.name.c_str(), uniform.type, uniform.elements, uniform.ElementBytes()};
    return D3D_OK;
}

// The count is compared with what remains after firstElement, because a sum could wrap: with 4
// elements, first 3 and count 0xFFFFFFFF the sum would be 2 and pass, while 4 - 3 = 1 rejects it.
bool ShaderProgramImpl::RangeFits(UINT index, UINT firstElement, UINT elementCount) const
{
    return index < uniforms_.size() && firstElement <= uniforms_[index].elements &&
           elementCount <= uniforms_[index].elements - firstElement;
}

HRESULT ShaderProgramImpl::SetUniform(UINT index, UINT firstElement, UINT elementCount, const void* pData)
{
    if (!RangeFits(index, firstElement, elementCount) || (!pData && elementCount != 0))
        return D3DERR_INVALIDCALL;
    const UniformInfo& uniform = uniforms_[index];
    if (elementCount == 0)
        return D3D_OK;
    BYTE* values = values_.data() + uniform.offset + firstElement * uniform.ElementBytes();
    const size_t bytes = static_cast<size_t>(elementCount) * uniform.ElementBytes();
    // A value the program already holds is not uploaded again; the first write always is, so
    // it wins over whatever the program was linked with.
    if (versions_[index] != 0 && std::memcmp(values, pData, bytes) == 0)
        return D3D_OK;
    std::memcpy(values, pData, bytes);
    // Writing a few elements still marks the whole uniform as changed, since versions are kept per
    // uniform and not per element.
    ++versions_[index];
    ++versionSum_;
    return D3D_OK;
}

HRESULT ShaderProgramImpl::GetUniform(UINT index, UINT firstElement, UINT elementCount, void* pData)
{
    if (!RangeFits(index, firstElement, elementCount) || (!pData && elementCount != 0))
        return D3DERR_INVALIDCALL;
    const UniformInfo& uniform = uniforms_[index];
    if (elementCount != 0)
        std::memcpy(pData, values_.data() + uniform.offset + firstElement * uniform.ElementBytes(),
                    static_cast<size_t>(elementCount) * uniform.ElementBytes());
    return D3D_OK;
}

// The cast checks nothing, so the pointer must come from this implementation; null and programs of
// another device both give null.
ShaderProgramImpl* ProgramOf(ID3D9ShaderProgram* program, const DeviceImpl& device)
{
    auto* impl = static_cast<ShaderProgramImpl*>(program);
    return impl && &impl->Device() == &device ? impl : nullptr;
}

} // namespace d3d9core
