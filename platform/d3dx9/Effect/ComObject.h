#pragma once

// The reference counting every D3DX object shares: it starts with one reference, answers only
// IID_IUnknown, and deletes itself when the last reference goes. A release past zero (a caller's
// bug) returns 0 and frees nothing twice.

#include "platform/d3d9/D3D9Interfaces.h"

#include <atomic>

namespace d3dxfx
{

template <typename Interface> class ComObject : public Interface
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown))
            return E_NOINTERFACE;
        AddRef();
        *ppvObject = static_cast<IUnknown*>(this);
        return S_OK;
    }

    ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override
    {
        ULONG count = references_.load(std::memory_order_acquire);
        do
        {
            if (count == 0)
                return 0;
        } while (!references_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
        if (count == 1)
            delete this;
        return count - 1;
    }

protected:
    ComObject() = default;
    ~ComObject() override = default;

private:
    std::atomic<ULONG> references_{1};
};

} // namespace d3dxfx
