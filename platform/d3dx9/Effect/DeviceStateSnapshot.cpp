/*
 * Reads chosen device state through the Capture methods, then writes it back in Restore or drops
 * it in Discard. A capture records the device without counting a reference, so the device has to
 * stay alive until Restore. Reads that fail leave nothing to restore. Render states and stages are
 * added to lists, while the program and vertex input replace what an earlier capture held.
 */
#include "platform/d3dx9/Effect/DeviceStateSnapshot.h"

#include "platform/win32/ReleaseAndClear.h"

namespace d3dxfx
{
void DeviceStateSnapshot::CaptureRenderStates(IDirect3DDevice9* device,
                                              const std::vector<D3DRENDERSTATETYPE>& states)
{
    device_ = device;
    for (D3DRENDERSTATETYPE state : states)
    {
        DWORD value = 0;
        if (SUCCEEDED(device->GetRenderState(state, &value)))
            renderStates_.emplace_back(state, value);
    }
}

void DeviceStateSnapshot::CaptureStages(
    IDirect3DDevice9* device, const std::vector<std::pair<DWORD, std::vector<D3DSAMPLERSTATETYPE>>>& stages)
{
    device_ = device;
    for (const auto& [stage, types] : stages)
    {
        IDirect3DBaseTexture9* texture = nullptr;
        // GetTexture adds a reference, which Discard gives back; an empty stage is stored as null
        // and restored as empty.
        if (SUCCEEDED(device->GetTexture(stage, &texture)))
            textures_.emplace_back(stage, texture);
        for (D3DSAMPLERSTATETYPE type : types)
        {
            DWORD value = 0;
            if (SUCCEEDED(device->GetSamplerState(stage, type, &value)))
                samplerStates_.push_back(SamplerValue{stage, type, value});
        }
    }
}

void DeviceStateSnapshot::CaptureProgram(IDirect3DDevice9* device)
{
    device_ = device;
    // The getter below overwrites the pointer, so the reference from an earlier capture has to go
    // first.
    ReleaseAndClear(program_);
    hasProgram_ = SUCCEEDED(D3D9GetShaderProgram(device, &program_));
}

void DeviceStateSnapshot::CaptureVertexInput(IDirect3DDevice9* device)
{
    device_ = device;
    ReleaseAndClear(declaration_);
    ReleaseAndClear(stream_);
    // Both reads must succeed; if only the declaration was read, its reference stays held until
    // Discard.
    hasVertexInput_ = SUCCEEDED(device->GetVertexDeclaration(&declaration_)) &&
                      SUCCEEDED(device->GetStreamSource(0, &stream_, &streamOffset_, &streamStride_));
}

void DeviceStateSnapshot::Restore()
{
    if (!device_)
        return;
    for (const auto& [state, value] : renderStates_)
        device_->SetRenderState(state, value);
    for (const SamplerValue& sampler : samplerStates_)
        device_->SetSamplerState(sampler.stage, sampler.type, sampler.value);
    for (const auto& [stage, texture] : textures_)
        device_->SetTexture(stage, texture);
    if (hasProgram_)
        D3D9SetShaderProgram(device_, program_);
    if (hasVertexInput_)
    {
        device_->SetVertexDeclaration(declaration_);
        device_->SetStreamSource(0, stream_, streamOffset_, streamStride_);
    }
    // This comes last because it releases the objects just handed back to the device.
    Discard();
}

void DeviceStateSnapshot::Discard()
{
    for (auto& entry : textures_)
        ReleaseAndClear(entry.second);
    textures_.clear();
    renderStates_.clear();
    samplerStates_.clear();
    ReleaseAndClear(program_);
    ReleaseAndClear(declaration_);
    ReleaseAndClear(stream_);
    hasProgram_ = false;
    hasVertexInput_ = false;
    device_ = nullptr;
}

} // namespace d3dxfx
