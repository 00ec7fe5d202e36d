/*
 * Turns effect text into its compiled form without needing a device. The create functions collect
 * the text, from memory or a file, and MakeCompiler parses it into a description that the compiler
 * object keeps with its source key. CompileEffect then encodes that pair into a buffer. The match
 * function compares the key stored in compiled bytes with one computed afresh from a text and its
 * macros.
 */
#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/D3DXEffectCompiler.h"
#include "platform/d3dx9/Effect/EffectCreation.h"
#include "platform/d3dx9/Effect/EffectFiles.h"

#include <memory>
#include <new>

namespace
{
using d3dxfx::EffectDescription;

class EffectCompilerImpl final : public d3dxfx::ComObject<ID3DXEffectCompiler>
{
public:
    // `key`: the text's source key, so that a cache can tell the copy from one of another text.
    EffectCompilerImpl(std::shared_ptr<const EffectDescription> description, std::uint64_t key)
        : description_(std::move(description)), key_(key)
    {
    }

    // Encodes the stored description anew on each call and does not change it, so calls can be
    // repeated. Faults in the text were already reported when the compiler was created, hence
    // ppErrorMsgs only ever receives null.
    HRESULT CompileEffect(DWORD /*Flags*/, LPD3DXBUFFER* ppEffect, LPD3DXBUFFER* ppErrorMsgs) override
    {
        if (ppErrorMsgs)
            *ppErrorMsgs = nullptr;
        if (!ppEffect)
            return D3DERR_INVALIDCALL;
        try
        {
            return d3dxfx::BytesToBuffer(d3dxfx::EncodeCompiledEffect(*description_, key_), ppEffect);
        }
        catch (const std::bad_alloc&)
        {
            return E_OUTOFMEMORY;
        }
    }

private:
    ~EffectCompilerImpl() override = default;

    std::shared_ptr<const EffectDescription> description_;
    std::uint64_t key_;
};

// Expects arguments its callers have checked. *ppCompiler is written only on success, while the
// messages are handed over either way.
HRESULT MakeCompiler(const void* data, size_t size, const std::string& sourceName, const D3DXMACRO* defines,
                     LPD3DXEFFECTCOMPILER* ppCompiler, LPD3DXBUFFER* ppParseErrors)
{
    std::string messages;
    std::string prologue;
    std::shared_ptr<const EffectDescription> description;
    HRESULT hr = d3dxfx::MacroPrologue(defines, prologue, messages) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr))
        hr = d3dxfx::DescribeEffect(data, size, sourceName, prologue, description, messages);
    if (SUCCEEDED(hr))
    {
        // The key covers the prologue as well as the text, so the same text with other macros gets
        // another key.
        auto* compiler = new (std::nothrow)
            EffectCompilerImpl(std::move(description), d3dxfx::SourceKey(data, size, prologue));
        hr = compiler ? D3D_OK : E_OUTOFMEMORY;
        if (compiler)
            *ppCompiler = compiler;
    }
    d3dxfx::TextToBuffer(messages, ppParseErrors);
    return hr;
}
} // namespace

HRESULT D3DXCreateEffectCompiler(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                                 LPD3DXINCLUDE pInclude, DWORD /*Flags*/, LPD3DXEFFECTCOMPILER* ppCompiler,
                                 LPD3DXBUFFER* ppParseErrors)
{
    if (ppParseErrors)
        *ppParseErrors = nullptr;
    // Include handlers are refused, not ignored, so a caller that relies on one learns of it at
    // once.
    if (!pSrcData || SrcDataLen == 0 || !ppCompiler || pInclude)
        return D3DERR_INVALIDCALL;
    return MakeCompiler(pSrcData, SrcDataLen, "memory", pDefines, ppCompiler, ppParseErrors);
}

// Answers false, with no reason given, for null pointers, invalid macros or bytes that hold no
// readable key.
bool D3DXCompiledEffectMatchesSource(LPCVOID pCompiled, UINT CompiledLen, LPCSTR pSrcData, UINT SrcDataLen,
                                     const D3DXMACRO* pDefines)
{
    std::string prologue;
    std::string messages;
    std::uint64_t key = 0;
    // The order matters: MacroPrologue fills the prologue that SourceKey reads, and the key is
    // compared only after ReadCompiledKey has succeeded.
    return pCompiled && pSrcData && d3dxfx::MacroPrologue(pDefines, prologue, messages) &&
           d3dxfx::ReadCompiledKey(pCompiled, CompiledLen, key) &&
           key == d3dxfx::SourceKey(pSrcData, SrcDataLen, prologue);
}

HRESULT D3DXCreateEffectCompilerFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                          DWORD /*Flags*/, LPD3DXEFFECTCOMPILER* ppCompiler,
                                          LPD3DXBUFFER* ppParseErrors)
{
    if (ppParseErrors)
        *ppParseErrors = nullptr;
    if (!pSrcFile || !ppCompiler || pInclude)
        return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!d3dxfx::ReadWholeFile(pSrcFile, bytes))
    {
        d3dxfx::TextToBuffer(std::string(pSrcFile) + ": error: the file cannot be read\n", ppParseErrors);
        return D3DERR_NOTFOUND;
    }
    // The path as given becomes the source name, where text from memory is called "memory".
    return MakeCompiler(bytes.data(), bytes.size(), pSrcFile, pDefines, ppCompiler, ppParseErrors);
}
