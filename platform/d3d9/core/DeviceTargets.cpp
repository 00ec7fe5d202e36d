/*
 * Binds a device's render targets, depth-stencil surface, viewport and scissor rectangle, and
 * clears the bound surfaces. The setters change state_ only once their argument checks have
 * passed, so a refused call leaves the earlier binding in place. Clear reads that state back:
 * TargetClip reduces it to one rectangle, CurrentTargets gathers the surfaces, and the backend
 * does the work. Render target 0 is held apart from the further targets, which sit in
 * state_.extraTargets. When the backend has a draw log, clears and bindings of further targets are
 * recorded there too.
 */
#include "platform/d3d9/core/Binding.h"
#include "platform/d3d9/core/DeviceImpl.h"
#include "platform/d3d9/core/DrawLog.h"
#include "platform/d3d9/core/SurfaceImpl.h"

#include <algorithm>

namespace d3d9core
{
namespace
{
// Where the rectangles do not overlap, the far edge is pulled to the near one, so the size becomes
// zero rather than negative: 0..10 and 20..30 give left 20 and right 10, which becomes 20..20.
// IsEmpty then recognises the result.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Clear refuses a call that sets any bit outside this mask.
constexpr DWORD kClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
} // namespace

HRESULT DeviceImpl::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    if (RenderTargetIndex >= D3D9_RENDER_TARGET_COUNT)
        return D3DERR_INVALIDCALL;
    // Render target 0 is never unbound; the further ones are unbound by a null surface.
    if (!pRenderTarget && RenderTargetIndex == 0)
        return D3DERR_INVALIDCALL;
    SurfaceImpl* surface = nullptr;
    if (pRenderTarget)
    {
        // A null result must be refused here: passed on, it would look like a request to unbind
        // the target.
        surface = SurfaceOf(pRenderTarget, *this);
        if (!surface || !surface->IsRenderTarget() || surface->Pool() != D3DPOOL_DEFAULT)
            return D3DERR_INVALIDCALL;
    }
    if (RenderTargetIndex == 0)
        BindRenderTarget(surface);
    else
        BindExtraTarget(RenderTargetIndex, surface);
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (!ppRenderTarget || RenderTargetIndex >= D3D9_RENDER_TARGET_COUNT)
        return D3DERR_INVALIDCALL;
    // Target n sits in slot n - 1, so target 1 is slot 0. An unbound target gives the caller both
    // a null pointer and D3DERR_NOTFOUND.
    SurfaceImpl* bound =
        RenderTargetIndex == 0 ? state_.renderTarget : state_.extraTargets[RenderTargetIndex - 1];
    *ppRenderTarget = bound;
    if (!bound)
        return D3DERR_NOTFOUND;
    // The caller receives its own reference and has to release it.
    bound->AddRef();
    return D3D_OK;
}

// The index must be from 1 to D3D9_RENDER_TARGET_COUNT - 1, as SetRenderTarget has checked; 0
// would fall before the first slot. A null surface empties the slot.
void DeviceImpl::BindExtraTarget(DWORD index, SurfaceImpl* surface)
{
    // Unlike target 0, a further target leaves the viewport and the scissor rectangle as they are.
    Rebind(state_.extraTargets[index - 1], surface);
    if (DrawLog* log = backend_->Log())
    {
        D3D9DrawRecord record;
        record.Kind = D3D9LogKind::SetRenderTarget;
        record.RenderTargetIndex = index;
        record.RenderTarget = surface;
        // Taken after the rebinding above, so the record shows the targets as they are now.
        record.ExtraRenderTargets = ExtraTargetsForLog();
        log->Add(std::move(record));
    }
}

// Gives the bound surfaces as plain interface pointers, null for an unbound slot, and takes no
// references on them.
std::array<IDirect3DSurface9*, D3D9_RENDER_TARGET_COUNT - 1> DeviceImpl::ExtraTargetsForLog() const
{
    std::array<IDirect3DSurface9*, D3D9_RENDER_TARGET_COUNT - 1> targets{};
    std::copy(state_.extraTargets.begin(), state_.extraTargets.end(), targets.begin());
    return targets;
}

// Render target 0 must be bound, as it is dereferenced without a test. The depth-stencil surface
// and the further targets may be absent.
TargetBinding DeviceImpl::CurrentTargets() const
{
    TargetBinding target{&state_.renderTarget->GetStorage(), state_.renderTarget->Level(),
                         state_.depthStencil ? &state_.depthStencil->GetStorage() : nullptr};
    for (std::size_t i = 0; i < state_.extraTargets.size(); ++i)
    {
        if (SurfaceImpl* extra = state_.extraTargets[i])
        {
            target.extraColour[i] = &extra->GetStorage();
            target.extraLevel[i] = extra->Level();
        }
    }
    return target;
}

HRESULT DeviceImpl::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    SurfaceImpl* surface = SurfaceOf(pNewZStencil, *this);
    // A null argument skips this check, so unlike a null render target 0 it is not an error.
    if (pNewZStencil && (!surface || !surface->IsDepthStencil()))
        return D3DERR_INVALIDCALL;
    BindDepthStencil(surface);
    return D3D_OK;
}

HRESULT DeviceImpl::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = state_.depthStencil;
    if (!state_.depthStencil)
        return D3DERR_NOTFOUND;
    state_.depthStencil->AddRef();
    return D3D_OK;
}

// inScene_ keeps the calls in strict pairs: a second BeginScene fails until EndScene is called,
// and EndScene fails without a scene.
HRESULT DeviceImpl::BeginScene()
{
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT DeviceImpl::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// The area a clear may touch. On an 800 by 600 target with a full viewport, an enabled scissor of
// 100..200 by 50..900 gives 100..200 by 50..600.
RECT DeviceImpl::TargetClip() const
{
    const D3DVIEWPORT9& vp = state_.viewport;
    RECT clip{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
              static_cast<LONG>(vp.Y + vp.Height)};
    if (state_.renderTarget)
        clip = Intersect(clip, RECT{0, 0, static_cast<LONG>(state_.renderTarget->Width()),
                                    static_cast<LONG>(state_.renderTarget->Height())});
    if (state_.renderStates[D3DRS_SCISSORTESTENABLE])
        clip = Intersect(clip, state_.scissorRect);
    return clip;
}

HRESULT DeviceImpl::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil)
{
    // The range test on Z is written as a negation so that NaN, for which both comparisons are
    // false, is refused as well.
    if (Flags == 0 || (Flags & ~kClearFlags) || (Count != 0 && !pRects) || !(Z >= 0.0f && Z <= 1.0f))
        return D3DERR_INVALIDCALL;
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !state_.depthStencil)
        return D3DERR_INVALIDCALL;
    // The check above has already refused the stencil flag without a depth-stencil surface, so the
    // pointer is not null here.
    if ((Flags & D3DCLEAR_STENCIL) && !(state_.depthStencil->GetStorage().Format().caps & kFormatStencil))
        return D3DERR_INVALIDCALL;
    // A lost device reports success and neither draws nor logs. Bad arguments still fail, because
    // they are checked first.
    if (IsLost())
        return D3D_OK;
    if (!backend_->CallableHere())
        return D3DERR_INVALIDCALL;
    const RECT clip = TargetClip();
    std::vector<RECT> rects;
    if (Count == 0)
        rects.push_back(clip);
    // A rectangle with swapped corners comes out of Intersect with no size, so it is dropped below
    // along with those outside the clip.
    for (DWORD i = 0; i < Count; ++i)
        rects.push_back(Intersect(clip, RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2}));
    rects.erase(std::remove_if(rects.begin(), rects.end(), IsEmpty), rects.end());
    // Logged before the test for an empty list, so a clear that touches no pixel still appears in
    // the log.
    RecordClear(Flags, Color, Z, Stencil, rects);
    if (rects.empty())
        return D3D_OK;
    // Like Direct3D, a clear of the colour reaches every bound render target.
    return backend_->Clear(CurrentTargets(), rects, Flags, Color, Z, Stencil);
}

void DeviceImpl::RecordClear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil,
                             const std::vector<RECT>& rects)
{
    DrawLog* log = backend_->Log();
    if (!log)
        return;
    D3D9DrawRecord record;
    record.Kind = D3D9LogKind::Clear;
    record.RenderTarget = state_.renderTarget;
    record.ExtraRenderTargets = ExtraTargetsForLog();
    record.DepthStencil = state_.depthStencil;
    record.Viewport = state_.viewport;
    record.ClearFlags = flags;
    record.Color = colour;
    record.Z = z;
    record.Stencil = stencil;
    record.Rects = rects;
    log->Add(std::move(record));
}

HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (!pViewport || !state_.renderTarget)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& vp = *pViewport;
    // Added in 64 bits because a 32-bit sum could wrap: X of 0xFFFFFFFF and Width of 2 would give
    // 1 and pass the test.
    const ULONGLONG right = static_cast<ULONGLONG>(vp.X) + vp.Width;
    const ULONGLONG bottom = static_cast<ULONGLONG>(vp.Y) + vp.Height;
    if (right > state_.renderTarget->Width() || bottom > state_.renderTarget->Height())
        return D3DERR_INVALIDCALL;
    // NaN depths fail this negated test too. MinZ may be greater than MaxZ.
    if (!(vp.MinZ >= 0.0f && vp.MinZ <= 1.0f && vp.MaxZ >= 0.0f && vp.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    state_.viewport = vp;
    return D3D_OK;
}

HRESULT DeviceImpl::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return D3D_OK;
}

HRESULT DeviceImpl::SetScissorRect(const RECT* pRect)
{
    // An empty rectangle is allowed and the size of the render target is not considered, since
    // TargetClip cuts the rectangle later.
    if (!pRect || pRect->left > pRect->right || pRect->top > pRect->bottom)
        return D3DERR_INVALIDCALL;
    state_.scissorRect = *pRect;
    return D3D_OK;
}

HRESULT DeviceImpl::GetScissorRect(RECT* pRect)
{
    if (!pRect)
        return D3DERR_INVALIDCALL;
    *pRect = state_.scissorRect;
    return D3D_OK;
}

} // namespace d3d9core
