/*
 * Adds what Direct3D 9 itself lacks: shader programs built from source text, and hooks that let
 * tests fake a lost device, steer the backend and read the draw log. The free functions only turn
 * the device pointer into a DeviceImpl through DeviceOf and forward the call. The bound program
 * lives in the shared state_, where the draw code reads it.
 */
#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/DrawLog.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/UniformScanner.h"

#include <cstring>

namespace d3d9core
{

HRESULT DeviceImpl::CreateShaderProgram(const char* vertexSource, const char* fragmentSource,
                                        ID3D9ShaderProgram** ppProgram, std::string* infoLog)
{
    if (!ppProgram || !vertexSource || !fragmentSource || !*vertexSource || !*fragmentSource)
        return D3DERR_INVALIDCALL;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    std::vector<UniformInfo> uniforms;
    // Both sources add to one list, vertex shader first, which the backend uses to create the
    // program and the program object then keeps.
    ScanUniforms(vertexSource, uniforms);
    ScanUniforms(fragmentSource, uniforms);
    std::unique_ptr<BackendObject> program;
    std::string log;
    HRESULT hr = backend_->CreateProgram(vertexSource, fragmentSource, uniforms, program, log);
    // Copied before the result is tested, because the log matters most when the build fails. Calls
    // refused earlier leave infoLog untouched.
    if (infoLog)
        *infoLog = log;
    if (FAILED(hr))
        return hr;
    *ppProgram = new ShaderProgramImpl(*this, std::move(uniforms), std::move(program));
    return D3D_OK;
}

HRESULT DeviceImpl::SetShaderProgram(ID3D9ShaderProgram* program)
{
    ShaderProgramImpl* impl = ProgramOf(program, *this);
    // Null unbinds the current program. A non-null program that ProgramOf does not accept for this
    // device is refused, as it would otherwise unbind silently.
    if (program && !impl)
        return D3DERR_INVALIDCALL;
    Rebind(state_.program, impl);
    return D3D_OK;
}

HRESULT DeviceImpl::GetShaderProgram(ID3D9ShaderProgram** ppProgram)
{
    if (!ppProgram)
        return D3DERR_INVALIDCALL;
    *ppProgram = state_.program;
    // The caller owns the added reference and must release it. With no program bound the result is
    // null and still a success.
    if (*ppProgram)
        (*ppProgram)->AddRef();
    return D3D_OK;
}

// Changes only the flag. Draws then succeed without drawing, and TestCooperativeLevel reports
// DEVICENOTRESET if a reset is possible, otherwise DEVICELOST.
void DeviceImpl::LoseDevice(bool resetPossible)
{
    lost_ = resetPossible ? LostState::NotReset : LostState::Lost;
}

void DeviceImpl::FailNextReset(HRESULT result)
{
    failNextReset_ = result;
}

} // namespace d3d9core

using d3d9core::DeviceOf;

HRESULT D3D9CreateShaderProgram(IDirect3DDevice9* device, const char* vertexSource,
                                const char* fragmentSource, ID3D9ShaderProgram** ppProgram,
                                std::string* infoLog)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    return DeviceOf(device).CreateShaderProgram(vertexSource, fragmentSource, ppProgram, infoLog);
}

HRESULT D3D9SetShaderProgram(IDirect3DDevice9* device, ID3D9ShaderProgram* program)
{
    return device ? DeviceOf(device).SetShaderProgram(program) : D3DERR_INVALIDCALL;
}

HRESULT D3D9GetShaderProgram(IDirect3DDevice9* device, ID3D9ShaderProgram** ppProgram)
{
    return device ? DeviceOf(device).GetShaderProgram(ppProgram) : D3DERR_INVALIDCALL;
}

// Like the other hooks without a null test, this needs a valid device.
void D3D9TestLoseDevice(IDirect3DDevice9* device, BOOL resetPossible)
{
    DeviceOf(device).LoseDevice(resetPossible != FALSE);
}

void D3D9TestFailNextReset(IDirect3DDevice9* device, HRESULT result)
{
    DeviceOf(device).FailNextReset(result);
}

void D3D9TestExpandInstances(IDirect3DDevice9* device, BOOL expand)
{
    DeviceOf(device).GetBackend().SetInstanceExpansion(expand != FALSE);
}

std::uint64_t D3D9TestWorkBatches(IDirect3DDevice9* device)
{
    return device ? DeviceOf(device).GetBackend().WorkBatches() : 0;
}

D3D9PresentPaths D3D9TestPresentPaths(IDirect3DDevice9* device)
{
    return device ? DeviceOf(device).GetBackend().PresentPaths() : D3D9PresentPaths{};
}

UINT D3D9TestDrawLogSize(IDirect3DDevice9* device)
{
    const d3d9core::DrawLog* log = DeviceOf(device).Log();
    // Zero can mean an empty log or a device that keeps none.
    return log ? log->Size() : 0;
}

const D3D9DrawRecord* D3D9TestDrawLogEntry(IDirect3DDevice9* device, UINT index)
{
    const d3d9core::DrawLog* log = DeviceOf(device).Log();
    return log ? log->Entry(index) : nullptr;
}

void D3D9TestClearDrawLog(IDirect3DDevice9* device)
{
    if (d3d9core::DrawLog* log = DeviceOf(device).Log())
        log->Clear();
}

UINT D3D9TestLiveObjectCount()
{
    return d3d9core::LiveObjectCount();
}
