#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::StartEntryFlight(const D3DXVECTOR2&)
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::UpdateEntryFlight()
{
    // Placeholder while the group-life change is written in parallel.
}
