/*
 * Issue hands the backend an end mark for the query object and remembers that it did; GetData asks
 * the backend whether the mark has been reached and answers S_OK or S_FALSE. Both refuse with
 * D3DERR_INVALIDCALL when the backend is not callable here, and GetData reports a lost device
 * before it gets that far.
 */
#include "platform/d3d9/core/QueryImpl.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

namespace d3d9core
{

QueryImpl::QueryImpl(DeviceImpl& device, D3DQUERYTYPE type, std::unique_ptr<BackendObject> query)
    : DeviceChild(device, Ownership::Program, true), type_(type), query_(std::move(query))
{
}

HRESULT QueryImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    return AnswerUnknownOnly(this, riid, ppvObject);
}

HRESULT QueryImpl::GetDevice(IDirect3DDevice9** ppDevice)
{
    return Device().GetSelf(ppDevice);
}

HRESULT QueryImpl::Issue(DWORD dwIssueFlags)
{
    // An event has no beginning: only its end can be issued.
    if (dwIssueFlags != D3DISSUE_END)
        return D3DERR_INVALIDCALL;
    Backend& backend = Device().GetBackend();
    if (!backend.CallableHere())
        return D3DERR_INVALIDCALL;
    backend.IssueEventQuery(query_.get());
    issued_ = true;
    return D3D_OK;
}

HRESULT QueryImpl::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags)
{
    if (pData && dwSize != 0 && dwSize < sizeof(BOOL))
        return D3DERR_INVALIDCALL;
    if (Device().IsLost())
        return D3DERR_DEVICELOST;
    Backend& backend = Device().GetBackend();
    if (!backend.CallableHere())
        return D3DERR_INVALIDCALL;
    // Until Issue has run there is no mark to wait for, so the query counts as done and the short
    // circuit keeps the backend from being asked.
    const bool done =
        !issued_ || backend.EventQueryDone(query_.get(), (dwGetDataFlags & D3DGETDATA_FLUSH) != 0);
    if (!done)
        return S_FALSE;
    // A null pointer or a size of 0 passes the check at the top and makes the call a pure poll:
    // only the status comes back.
    if (pData && dwSize >= sizeof(BOOL))
        *static_cast<BOOL*>(pData) = TRUE;
    return S_OK;
}

} // namespace d3d9core
