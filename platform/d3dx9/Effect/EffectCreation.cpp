/*
 * Takes effect data, as text or compiled form, through three steps to an effect on a device.
 * MacroPrologue turns the macros into "#define" lines, DescribeEffect decodes or parses the bytes
 * into a description, and MakeEffect builds the programs and wraps them in an effect object.
 * CreateFromBytes runs the steps in that order and stops at the first failure. The exported
 * functions add argument checks and file reading in front of it.
 */
#include "platform/d3dx9/Effect/EffectCreation.h"

#include "platform/d3dx9/Effect/CompiledEffect.h"
#include "platform/d3dx9/Effect/EffectFiles.h"
#include "platform/d3dx9/Effect/EffectImpl.h"
#include "platform/d3dx9/Effect/EffectParser.h"
#include "platform/d3dx9/Effect/EffectPrograms.h"

#include <cctype>
#include <new>
#include <string_view>

namespace d3dxfx
{
namespace
{
// Accepts a letter or underscore followed by letters, digits or underscores, so "FOG_2" passes
// while "2FOG" and the empty name fail.
bool IsMacroName(const char* name)
{
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127; hence the casts.
    if (!name || !(std::isalpha(static_cast<unsigned char>(*name)) || *name == '_'))
        return false;
    for (const char* c = name; *c; ++c)
    {
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_'))
            return false;
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    // Neither substr can throw: the first accepts text shorter than three bytes, and the second
    // runs only when all three are present.
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

HRESULT CreateFromBytes(LPDIRECT3DDEVICE9 device, const void* data, size_t size,
                        const std::string& sourceName, const D3DXMACRO* defines, DWORD flags,
                        LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* errors)
{
    std::string messages;
    std::string prologue;
    std::shared_ptr<const EffectDescription> description;
    HRESULT hr = MacroPrologue(defines, prologue, messages) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr))
        hr = DescribeEffect(data, size, sourceName, prologue, description, messages);
    if (SUCCEEDED(hr))
        hr = MakeEffect(device, std::move(description), flags, ppEffect, messages);
    // Runs on success too, so messages gathered by a build that worked still reach the caller.
    TextToBuffer(messages, errors);
    return hr;
}
} // namespace

bool MacroPrologue(const D3DXMACRO* defines, std::string& prologue, std::string& message)
{
    prologue.clear();
    // The array ends at the first entry with a null name, so a caller that leaves out that entry
    // makes the loop run past the end.
    for (const D3DXMACRO* macro = defines; macro && macro->Name; ++macro)
    {
        // A null definition counts as empty: the name FOG alone gives "#define FOG " and a line
        // end.
        const std::string_view value = macro->Definition ? macro->Definition : "";
        // A line break would end the "#define" early and let the rest of the value enter the
        // shader as a line of its own.
        if (!IsMacroName(macro->Name) || value.find_first_of("\r\n") != std::string_view::npos)
        {
            message = "error: the macro '" + std::string(macro->Name) + "' is not a valid definition\n";
            return false;
        }
        prologue += "#define " + std::string(macro->Name) + " " + std::string(value) + "\n";
    }
    return true;
}

// Sets out only on success and appends to messages, where MacroPrologue overwrites its message.
HRESULT DescribeEffect(const void* data, size_t size, const std::string& sourceName,
                       const std::string& prologue, std::shared_ptr<const EffectDescription>& out,
                       std::string& messages)
{
    try
    {
        auto description = std::make_shared<EffectDescription>();
        std::string message;
        bool ok = false;
        // The bytes themselves decide which form they are, so callers pass text and compiled data
        // alike. The prologue is used only for text and does not alter a compiled effect.
        if (LooksCompiled(data, size))
        {
            std::uint64_t key = 0;
            ok = DecodeCompiledEffect(data, size, *description, key, message);
            // The decoder is not given the source name, so it is put in front here; ParseEffect
            // receives the name itself.
            if (!ok)
                message = sourceName + ": error: " + message;
        }
        else
        {
            const std::string_view text(static_cast<const char*>(data), size);
            ok = ParseEffect(WithoutByteOrderMark(text), sourceName, prologue, *description, message);
        }
        if (!ok)
        {
            messages += message + "\n";
            return D3DXERR_INVALIDDATA;
        }
        out = std::move(description);
        return D3D_OK;
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

// Both the program build and the creation of the effect object can fail; the second is tried only
// after the first succeeds. Neither changes the description, which is shared as const.
HRESULT MakeEffect(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description,
                   DWORD flags, ID3DXEffect** ppEffect, std::string& messages)
{
    try
    {
        std::shared_ptr<const EffectPrograms> programs;
        const HRESULT hr = EffectPrograms::Build(device, std::move(description), programs, messages);
        return FAILED(hr) ? hr : EffectImpl::Create(std::move(programs), flags, ppEffect);
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
}

} // namespace d3dxfx

using namespace d3dxfx;

HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                         LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    // Includes and effect pools are not supported, and asking for either fails the call before any
    // work is done.
    if (!pDevice || !pSrcData || SrcDataLen == 0 || !ppEffect || pInclude || pPool)
        return D3DERR_INVALIDCALL;
    return CreateFromBytes(pDevice, pSrcData, SrcDataLen, "memory", pDefines, Flags, ppEffect,
                           ppCompilationErrors);
}

HRESULT D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                  LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!pDevice || !pSrcFile || !ppEffect || pInclude || pPool)
        return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(pSrcFile, bytes))
    {
        // The reason goes out as text beside the result code, in the same buffer that carries
        // parse errors.
        TextToBuffer(std::string(pSrcFile) + ": error: the file cannot be read\n", ppCompilationErrors);
        return D3DERR_NOTFOUND;
    }
    return CreateFromBytes(pDevice, bytes.data(), bytes.size(), pSrcFile, pDefines, Flags, ppEffect,
                           ppCompilationErrors);
}
