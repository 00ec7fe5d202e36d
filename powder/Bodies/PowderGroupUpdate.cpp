#include "powder/Bodies/PowderGroup.h"

void CPowderGroup::Update()
{
    // Placeholder while the group-life change is written in parallel.
}

void CPowderGroup::UpdateAfterAction()
{
    // Placeholder while the group-life change is written in parallel.
}
