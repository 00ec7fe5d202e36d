#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::StartEntryFlight(const D3DXVECTOR2&)
{
    NOT_BUILT_YET("CPowderGroup::StartEntryFlight");
}

void CPowderGroup::UpdateEntryFlight()
{
    NOT_BUILT_YET("CPowderGroup::UpdateEntryFlight");
}
