#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::Update()
{
    NOT_BUILT_YET("CPowderGroup::Update");
}

void CPowderGroup::UpdateAfterAction()
{
    NOT_BUILT_YET("CPowderGroup::UpdateAfterAction");
}
