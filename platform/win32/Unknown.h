#pragma once

// The COM base: IUnknown, class identifiers and the apartment calls. Every COM-style interface of the
// platform stand-ins (Direct3D, D3DX, XAudio2) derives from this one IUnknown.

#include "platform/win32/WinTypes.h"

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using CLSID = GUID;
using REFCLSID = const CLSID&;

// CoInitializeEx concurrency models and CoCreateInstance class contexts, with the Windows values.
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Counts the calling thread into COM: S_OK the first time on a thread, S_FALSE on each further call;
// every successful call is balanced by one CoUninitialize.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();
// How many CoInitializeEx calls of the calling thread are not balanced yet (for tests).
int CoInitializeCountForThread();
