#pragma once

// The QueryInterface answer of objects that expose no interface identifiers beyond IUnknown.

#include "platform/d3d9/D3D9Interfaces.h"

namespace d3d9core
{

inline HRESULT AnswerUnknownOnly(IUnknown* self, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown))
    {
        *ppvObject = self;
        self->AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

} // namespace d3d9core
