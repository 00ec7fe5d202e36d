#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::UpdateActionReaction()
{
    // Placeholder while the group-life change is written in parallel.
}
