#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::UpdateImpactSounds(float, int, int, float)
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::UpdateSlide()
{
    // Placeholder while the group-life change is written in parallel.
}
