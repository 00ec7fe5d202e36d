#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::UpdateImpactSounds(float, int, int, float)
{
    NOT_BUILT_YET("CPowderGroup::UpdateImpactSounds");
}

void CPowderGroup::UpdateSlide()
{
    NOT_BUILT_YET("CPowderGroup::UpdateSlide");
}
