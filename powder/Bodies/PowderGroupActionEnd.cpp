#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

int CPowderGroup::CanLaunch() const
{
    NOT_BUILT_YET("CPowderGroup::CanLaunch");
    return 0;
}

int CPowderGroup::CanUseTalent9() const
{
    NOT_BUILT_YET("CPowderGroup::CanUseTalent9");
    return 0;
}

int CPowderGroup::CanUseTalent10() const
{
    NOT_BUILT_YET("CPowderGroup::CanUseTalent10");
    return 0;
}

int CPowderGroup::CanUseTalent11() const
{
    NOT_BUILT_YET("CPowderGroup::CanUseTalent11");
    return 0;
}

void CPowderGroup::CheckActionSpent()
{
    NOT_BUILT_YET("CPowderGroup::CheckActionSpent");
}

void CPowderGroup::EndAction(int)
{
    NOT_BUILT_YET("CPowderGroup::EndAction");
}

void CPowderGroup::CheckLongShot()
{
    NOT_BUILT_YET("CPowderGroup::CheckLongShot");
}

void CPowderGroup::ReportSlideStunt()
{
    NOT_BUILT_YET("CPowderGroup::ReportSlideStunt");
}
