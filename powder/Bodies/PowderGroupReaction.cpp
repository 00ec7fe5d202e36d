#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::UpdateActionReaction()
{
    NOT_BUILT_YET("CPowderGroup::UpdateActionReaction");
}
