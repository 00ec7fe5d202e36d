/*
 * Keeps the currently installed presentation, front end and billboard access in three plain global
 * pointers, each null until its setter is called. The setters share one swap helper, and nothing
 * here deletes an installed object, so whoever installs one must keep it alive until it is
 * replaced or removed. The front end getter falls back to a built-in object and can therefore
 * return a reference.
 */
#include "coreengine/Diagnostics/AbsentHook.h"
#include "powder/Player/ControllerBillboard.h"
#include "powder/Player/ControllerFrontEnd.h"
#include "powder/Player/ControllerPresentation.h"

namespace
{

// Nothing blocks, the mouse turns the cursor at its own speed, and a resting stick dims the cursor.
class CDefaultControllerFrontEnd final : public IControllerFrontEnd
{
public:
    int IsInputBlocked() override { return 0; }
    int IsLaunchLocked() override { return 0; }
    void ClearPlaybackAimHint() override {}
    float GetMouseSpeed() override { return 1.0f; }
    int IsStickReleaseOn() override { return 1; }
};

CDefaultControllerFrontEnd gDefaultFrontEnd;
IControllerFrontEnd* gInstalledFrontEnd = nullptr;
IControllerPresentation* gInstalledPresentation = nullptr;
IControllerBillboard* gInstalledBillboard = nullptr;

// The slot comes by reference so that the global itself changes. Installing B over A returns A,
// and passing A back later restores it.
template <typename T> T* Install(T*& pSlot, T* pNew)
{
    T* pPrevious = pSlot;
    pSlot = pNew;
    return pPrevious;
}

} // namespace

IControllerPresentation* SetControllerPresentation(IControllerPresentation* pPresentation)
{
    return Install(gInstalledPresentation, pPresentation);
}

IControllerPresentation* GetControllerPresentation()
{
    return InstalledOrReported(gInstalledPresentation, "IControllerPresentation");
}

IControllerFrontEnd* SetControllerFrontEnd(IControllerFrontEnd* pFrontEnd)
{
    return Install(gInstalledFrontEnd, pFrontEnd);
}

IControllerFrontEnd& GetControllerFrontEnd()
{
    // The choice is made on each call, so a reference kept across SetControllerFrontEnd may still
    // name the old object.
    return gInstalledFrontEnd ? *gInstalledFrontEnd : gDefaultFrontEnd;
}

IControllerBillboard* SetControllerBillboard(IControllerBillboard* pBillboard)
{
    return Install(gInstalledBillboard, pBillboard);
}

IControllerBillboard* GetControllerBillboard()
{
    return InstalledOrReported(gInstalledBillboard, "IControllerBillboard");
}
