/*
 * Compiles effects from a disk file or from memory through D3DX and hands them out as registered
 * wrappers. Both creation methods leave the outcome to one helper, which takes over the effect and
 * the message buffer, so neither may touch them afterwards. Success gives 1 and a wrapper; failure
 * gives 0, leaves the caller's pointer as it was and releases whatever was made.
 */
#include "coreengine/Graphics/D3DDevice.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/D3DEffect.h"
#include "coreengine/Graphics/GraphicsLog.h"

#include <new>

namespace
{
// Logs a failed creation with the compiler's messages, and gives the message buffer back.
void LogCompilationError(const char* function, LPD3DXBUFFER errors)
{
    DebugLogAt(function, kWrapperLogSource, __LINE__, "EFFECT COMPILATION ERROR\n");
    // A failure may come without messages, so the headline above is logged on its own.
    if (!errors)
        return;
    DebugLogAt(function, kWrapperLogSource, __LINE__, "%s\n",
               static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
}

int WrapNewEffect(const char* function, HRESULT result, ID3DXEffect* effect, LPD3DXBUFFER errors,
                  CWGraphicsEffect** ppEffect)
{
    // Success codes other than S_OK count as failures too, so there may be an effect to release.
    if (result != S_OK || !effect)
    {
        if (effect)
            effect->Release();
        LogCompilationError(function, errors);
        return 0;
    }
    if (errors)
        errors->Release();
    auto* wrapper = new (std::nothrow) CD3DEffect(effect);
    if (!wrapper || !gGlobalD3DDevice)
    {
        delete wrapper;
        effect->Release();
        return 0;
    }
    // Creation gave one reference, which passes to the caller; the registry adds its own, so the
    // count goes from 1 to 2. Back at 1, only the registry is left and ReleaseOrphan can pick the
    // effect up.
    gGlobalD3DDevice->AddResource(wrapper, 1);
    *ppEffect = wrapper;
    return 1;
}
} // namespace

int CD3DDevice::CreateEffectFromFile(const char* file, const D3DXMACRO* pDefines, ID3DXInclude* pInclude,
                                     DWORD flags, CWGraphicsEffect** ppEffect)
{
    ID3DXEffect* effect = nullptr;
    LPD3DXBUFFER errors = nullptr;
    const HRESULT result =
        D3DXCreateEffectFromFileA(Device(), file, pDefines, pInclude, flags, nullptr, &effect, &errors);
    return WrapNewEffect("CD3DDevice::CreateEffectFromFile", result, effect, errors, ppEffect);
}

int CD3DDevice::CreateEffectFromFileInMemory(const void* pData, UINT size, const D3DXMACRO* pDefines,
                                             ID3DXInclude* pInclude, DWORD flags, CWGraphicsEffect** ppEffect)
{
    ID3DXEffect* effect = nullptr;
    LPD3DXBUFFER errors = nullptr;
    const HRESULT result =
        D3DXCreateEffect(Device(), pData, size, pDefines, pInclude, flags, nullptr, &effect, &errors);
    return WrapNewEffect("CD3DDevice::CreateEffectFromFileInMemory", result, effect, errors, ppEffect);
}
