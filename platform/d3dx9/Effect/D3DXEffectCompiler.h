#pragma once

// Turns the text of an effect file into its compiled form: the checked effect, GLSL included, in a
// binary that D3DXCreateEffect reads without parsing the text again.

#include "platform/d3dx9/Effect/D3DXBuffer.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/d3dx9/Effect/D3DXResults.h"

struct ID3DXEffectCompiler : IUnknown
{
    // The compiled form. The text was checked when the compiler was made, so this only fails for
    // bad arguments or lack of memory.
    virtual HRESULT CompileEffect(DWORD Flags, LPD3DXBUFFER* ppEffect, LPD3DXBUFFER* ppErrorMsgs) = 0;
};

typedef ID3DXEffectCompiler* LPD3DXEFFECTCOMPILER;

// Reads and checks the text; a malformed text fails with D3DXERR_INVALIDDATA and its messages
// ("name(line): error: text") in ppParseErrors.
HRESULT D3DXCreateEffectCompiler(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                                 LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTCOMPILER* ppCompiler,
                                 LPD3DXBUFFER* ppParseErrors);

// Whether a compiled effect was compiled from exactly this text with these macros (it keeps their
// key); a copy made from another text, or of another format version, does not match.
bool D3DXCompiledEffectMatchesSource(LPCVOID pCompiled, UINT CompiledLen, LPCSTR pSrcData, UINT SrcDataLen,
                                     const D3DXMACRO* pDefines);

HRESULT D3DXCreateEffectCompilerFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                          DWORD Flags, LPD3DXEFFECTCOMPILER* ppCompiler,
                                          LPD3DXBUFFER* ppParseErrors);
