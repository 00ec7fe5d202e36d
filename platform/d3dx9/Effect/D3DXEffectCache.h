#pragma once

// Effects with their compiled form kept in a cache folder of the user's (an extra of ours, not a
// D3DX call). The game reads effect texts from its read-only data; this keeps the compiled form
// where it may write, keyed by the text and macros, so a changed text is compiled again. The cache
// is only a saving: a cache file that is missing, stale or damaged is replaced, and one that cannot
// be written leaves the effect loaded all the same.

#include "platform/d3dx9/Effect/D3DXEffect.h"

enum class D3DXEffectCacheUse
{
    NotUsed,    // no folder or name was given, or the data was a compiled form already
    Hit,        // the cached compiled form was loaded
    Written,    // the text was compiled and the cache file written
    WriteFailed // the text was compiled; the cache file could not be written
};

// D3DXCreateEffect for the text (or compiled form) of the effect named pSourceName, whose compiled
// form is kept as pCacheFolder/<file name of pSourceName>obj_w32 (the folder is made when missing;
// without a folder or name nothing is cached). Messages name pSourceName.
HRESULT D3DXCreateEffectWithCache(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                                  LPCSTR pSourceName, LPCSTR pCacheFolder, const D3DXMACRO* pDefines,
                                  DWORD Flags, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors,
                                  D3DXEffectCacheUse* pCacheUse = nullptr);
