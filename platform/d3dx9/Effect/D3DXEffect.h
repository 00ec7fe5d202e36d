#pragma once

// Our D3DX effects: techniques of passes read from effect files of our own format (EffectParser.h
// describes it), each pass a GLSL program with its render and sampler states, and parameters set
// by name or handle that reach the programs' uniforms and samplers. They work on the OpenGL device
// and on the null device (which keeps the uniforms without compiling anything).
//
// Parameter values reach the device in BeginPass and CommitChanges, as with D3DX: a value set
// inside a pass takes effect at the next CommitChanges.

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "platform/d3dx9/Effect/D3DXBuffer.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/d3dx9/Effect/D3DXResults.h"

struct ID3DXEffect;
typedef ID3DXEffect* LPD3DXEFFECT;

struct ID3DXEffect : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;

    // Techniques. The first technique is current from creation on. Null for an index or name the
    // effect does not have.
    virtual D3DXHANDLE GetTechnique(UINT Index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    // Parameters. A name the effect lacks gives a null handle, and every Set or Get through a null
    // or foreign handle fails with D3DERR_INVALIDCALL and changes nothing. Values convert between
    // float, int and bool; arrays and vectors take as many values as fit and ignore the rest.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParent, LPCSTR pName) = 0;
    // Whether a pass of the technique hands the parameter to its programs (as a uniform or as a
    // sampler's texture); FALSE for a null or foreign handle.
    virtual BOOL IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) = 0;
    virtual HRESULT SetInt(D3DXHANDLE hParameter, INT n) = 0;
    virtual HRESULT GetInt(D3DXHANDLE hParameter, INT* pn) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE hParameter, float f) = 0;
    virtual HRESULT SetFloatArray(D3DXHANDLE hParameter, const float* pf, UINT Count) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE hParameter, float* pf, UINT Count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetVectorArray(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector, UINT Count) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9* ppTexture) = 0;

    // Drawing with the current technique: Begin, then BeginPass / (draws, CommitChanges) / EndPass
    // for each pass, then End. Calls out of that order, and SetTechnique between Begin and End,
    // fail with D3DERR_INVALIDCALL; CommitChanges outside a pass has nothing to do and succeeds.
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT BeginPass(UINT Pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // Before a device reset: textures of the default pool that parameters hold are let go (and the
    // parameters become null), so the reset can succeed.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

    // A copy with its own parameter values, current technique and state, for pDevice.
    virtual HRESULT CloneEffect(LPDIRECT3DDEVICE9 pDevice, LPD3DXEFFECT* ppEffect) = 0;
};

// Creates an effect from the text of an effect file or from the compiled form that
// ID3DXEffectCompiler::CompileEffect makes (told apart by its first bytes). pDefines are put
// before every GLSL stage of a text; a compiled form carries those it was compiled with. On
// failure the result is D3DXERR_INVALIDDATA (or D3DERR_INVALIDCALL for bad arguments) and
// ppCompilationErrors, when given, receives the messages, each "name(line): error: text".
HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                         LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);

// The same from a file on disk; messages name the file.
HRESULT D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                  LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
