/*
 * Creates an effect from its text, reusing a compiled copy kept on disk when one matches. The
 * entry point checks arguments, turns the macros into a prologue and takes the cached path only
 * when it has a folder, a source name and uncompiled data. On that path a key computed from the
 * text and prologue decides whether the stored file is still good; otherwise the text is parsed,
 * built on the device and then written back.
 */
#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/D3DXEffectCache.h"
#include "platform/d3dx9/Effect/EffectCreation.h"
#include "platform/d3dx9/Effect/EffectFiles.h"

#include <new>

namespace
{
using d3dxfx::EffectDescription;

// Keeps only the file name of the source: folder "cache" and source "fx/water.fx" give
// "cache/water.fxobj_w32". Sources of the same name in different directories therefore share one
// cache file, and ReadCache tells them apart by the stored source name.
std::string CachePath(const std::string& folder, const std::string& sourceName)
{
    const size_t slash = sourceName.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? sourceName : sourceName.substr(slash + 1);
    if (folder.empty())
        return file + "obj_w32";
    return folder + (folder.back() == '/' ? "" : "/") + file + "obj_w32";
}

// The cached description when the file holds the compiled form of exactly this text and macros.
std::shared_ptr<const EffectDescription> ReadCache(const std::string& path, std::uint64_t key,
                                                   const std::string& sourceName, const std::string& prologue)
{
    std::vector<BYTE> bytes;
    if (!d3dxfx::ReadWholeFile(path, bytes))
        return nullptr;
    auto description = std::make_shared<EffectDescription>();
    std::uint64_t storedKey = 0;
    std::string ignored;
    // A missing, malformed or mismatched file is a miss, not an error: the caller then compiles
    // the text, so the decoder's message is dropped.
    if (!d3dxfx::DecodeCompiledEffect(bytes.data(), bytes.size(), *description, storedKey, ignored) ||
        storedKey != key || description->sourceName != sourceName || description->prologue != prologue)
        return nullptr;
    return description;
}

HRESULT CreateCached(LPDIRECT3DDEVICE9 device, const void* data, size_t size, const std::string& sourceName,
                     const std::string& folder, const std::string& prologue, DWORD flags,
                     LPD3DXEFFECT* ppEffect, std::string& messages, D3DXEffectCacheUse& use)
{
    const std::uint64_t key = d3dxfx::SourceKey(data, size, prologue);
    const std::string path = CachePath(folder, sourceName);
    if (auto cached = ReadCache(path, key, sourceName, prologue))
    {
        // Set before the build, so a hit is reported even when the device refuses the programs.
        use = D3DXEffectCacheUse::Hit;
        return d3dxfx::MakeEffect(device, std::move(cached), flags, ppEffect, messages);
    }
    std::shared_ptr<const EffectDescription> description;
    HRESULT hr = d3dxfx::DescribeEffect(data, size, sourceName, prologue, description, messages);
    // The description is passed without a move because it is still needed for encoding below.
    if (SUCCEEDED(hr))
        hr = d3dxfx::MakeEffect(device, description, flags, ppEffect, messages);
    // After a failed parse or build nothing is written and the reported use stays NotUsed.
    if (FAILED(hr))
        return hr;
    // Only what built is cached; a failure to write costs a compile next time, nothing more.
    const bool written = d3dxfx::ReplaceFile(path, d3dxfx::EncodeCompiledEffect(*description, key));
    use = written ? D3DXEffectCacheUse::Written : D3DXEffectCacheUse::WriteFailed;
    return D3D_OK;
}
} // namespace

HRESULT D3DXCreateEffectWithCache(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                                  LPCSTR pSourceName, LPCSTR pCacheFolder, const D3DXMACRO* pDefines,
                                  DWORD Flags, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors,
                                  D3DXEffectCacheUse* pCacheUse)
{
    D3DXEffectCacheUse use = D3DXEffectCacheUse::NotUsed;
    if (pCacheUse)
        *pCacheUse = use;
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!pDevice || !pSrcData || SrcDataLen == 0 || !ppEffect)
        return D3DERR_INVALIDCALL;
    const std::string sourceName = pSourceName && *pSourceName ? pSourceName : "memory";
    std::string messages;
    std::string prologue;
    // This result stands when MacroPrologue refuses the macros, as neither branch below then runs.
    HRESULT hr = D3DERR_INVALIDCALL;
    try
    {
        if (d3dxfx::MacroPrologue(pDefines, prologue, messages))
        {
            // Data that is already compiled gains nothing from a cache, and without a real source
            // name there is no file name to store it under; "memory" is only a label for messages.
            if (pCacheFolder && *pCacheFolder && pSourceName && *pSourceName &&
                !d3dxfx::LooksCompiled(pSrcData, SrcDataLen))
                hr = CreateCached(pDevice, pSrcData, SrcDataLen, sourceName, pCacheFolder, prologue, Flags,
                                  ppEffect, messages, use);
            else
            {
                std::shared_ptr<const EffectDescription> description;
                hr =
                    d3dxfx::DescribeEffect(pSrcData, SrcDataLen, sourceName, prologue, description, messages);
                if (SUCCEEDED(hr))
                    hr = d3dxfx::MakeEffect(pDevice, std::move(description), Flags, ppEffect, messages);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        hr = E_OUTOFMEMORY;
    }
    // Messages are passed on whatever the result, after both the cached and the direct path.
    d3dxfx::TextToBuffer(messages, ppCompilationErrors);
    if (pCacheUse)
        *pCacheUse = use;
    return hr;
}
