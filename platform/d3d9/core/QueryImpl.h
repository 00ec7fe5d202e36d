/*
 * A reference-counted query object that owns one backend object for its whole life and takes its
 * device link and counting from DeviceChild. Its result is a single BOOL, which is why GetDataSize
 * and the size checks in GetData must agree.
 */
#pragma once

// Event queries: Issue(D3DISSUE_END) marks a point in the command stream, GetData reports whether
// the GPU has passed it.

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/core/DeviceChild.h"

#include <memory>

namespace d3d9core
{

class QueryImpl final : public IDirect3DQuery9, public DeviceChild
{
public:
    QueryImpl(DeviceImpl& device, D3DQUERYTYPE type, std::unique_ptr<BackendObject> query);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return AddPublicRef(); }
    ULONG Release() override { return ReleasePublicRef(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DQUERYTYPE GetType() override { return type_; }
    DWORD GetDataSize() override { return sizeof(BOOL); }
    HRESULT Issue(DWORD dwIssueFlags) override;
    HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

private:
    // The object deletes itself, so it must be created with new.
    void DestroySelf() override { delete this; }

    D3DQUERYTYPE type_;
    std::unique_ptr<BackendObject> query_;
    // Set by the first successful Issue and not cleared again; while false, GetData does not
    // consult the backend.
    bool issued_ = false;
};

} // namespace d3d9core
