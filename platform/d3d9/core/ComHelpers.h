#pragma once

// Reference counting and QueryInterface answers shared by the stand-in's COM objects.

#include "platform/d3d9/D3D9Interfaces.h"

#include <atomic>

namespace d3d9core
{

// Answers IUnknown and the object's own interface `own`; `self` is the object as that interface.
inline HRESULT AnswerInterface(IUnknown* self, REFIID own, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, own))
    {
        *ppvObject = self;
        self->AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// For objects that expose no interface identifiers beyond IUnknown.
inline HRESULT AnswerUnknownOnly(IUnknown* self, REFIID riid, void** ppvObject)
{
    return AnswerInterface(self, IID_IUnknown, riid, ppvObject);
}

// Drops one reference and returns the count it had before. A release past zero is a caller's bug:
// it leaves the count at 0 (and returns 0) so the object is never freed twice.
inline ULONG DropReference(std::atomic<ULONG>& refs)
{
    ULONG count = refs.load(std::memory_order_acquire);
    do
    {
        if (count == 0)
            return 0;
    } while (!refs.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
    return count;
}

} // namespace d3d9core
