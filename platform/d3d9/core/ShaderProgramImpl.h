#pragma once

// A GLSL program with its uniform values. Values are written here and uploaded by the backend when
// a draw uses the program, only those whose version changed since the backend last sent them.

#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DeviceChild.h"
#include "platform/d3d9/core/UniformScanner.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace d3d9core
{

class ShaderProgramImpl final : public ID3D9ShaderProgram, public DeviceChild
{
public:
    ShaderProgramImpl(DeviceImpl& device, std::vector<UniformInfo> uniforms,
                      std::unique_ptr<BackendObject> program);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return AddPublicRef(); }
    ULONG Release() override { return ReleasePublicRef(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    UINT GetUniformCount() override { return static_cast<UINT>(uniforms_.size()); }
    INT GetUniformIndex(const char* name) override;
    HRESULT GetUniformDesc(UINT index, D3D9UniformDesc* pDesc) override;
    HRESULT SetUniform(UINT index, UINT firstElement, UINT elementCount, const void* pData) override;
    HRESULT GetUniform(UINT index, UINT firstElement, UINT elementCount, void* pData) override;

    const std::vector<UniformInfo>& Uniforms() const { return uniforms_; }
    const BYTE* Values(const UniformInfo& uniform) const { return values_.data() + uniform.offset; }
    // Raised by every write of a uniform; the sum changes whenever any of them does.
    std::uint32_t Version(size_t index) const { return versions_[index]; }
    std::uint64_t VersionSum() const { return versionSum_; }
    BackendObject* Gpu() const { return program_.get(); }

private:
    void DestroySelf() override { delete this; }
    bool RangeFits(UINT index, UINT firstElement, UINT elementCount) const;

    std::vector<UniformInfo> uniforms_;
    std::vector<BYTE> values_;
    std::vector<std::uint32_t> versions_;
    std::uint64_t versionSum_ = 0;
    std::unique_ptr<BackendObject> program_;
};

ShaderProgramImpl* ProgramOf(ID3D9ShaderProgram* program, const DeviceImpl& device);

} // namespace d3d9core
