/*
 * Chooses the eight-lane marker when the build has AVX2 lanes, the lane code reports itself
 * shiftable and the processor has AVX2; otherwise null.
 */
#include "powder/Physics/NeighbourFilterWide.h"

#include "powder/Physics/NeighbourFilterLanes8.h"

#if defined(RE_HAVE_AVX2_LANES)

namespace
{

TInlineCellMarker ChooseMarker()
{
    return lanes8::kShiftable && ProcessorHasAvx2() ? &lanes8::MarkInlineCell8 : nullptr;
}

} // namespace

TInlineCellMarker CWideNeighbourMarker::Supported()
{
    static const TInlineCellMarker s_pfnSupported = ChooseMarker();
    return s_pfnSupported;
}
#else
TInlineCellMarker CWideNeighbourMarker::Supported()
{
    return nullptr;
}
#endif

// Filled during static initialisation; Get returns null before that, which selects the baseline.
TInlineCellMarker CWideNeighbourMarker::s_pfnMarker = CWideNeighbourMarker::Supported();
