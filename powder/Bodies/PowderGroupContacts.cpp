#include "powder/Bodies/PowderGroup.h"

#include "powder/NotBuiltYet.h"

void CPowderGroup::AnalyseContacts()
{
    NOT_BUILT_YET("CPowderGroup::AnalyseContacts");
}

void CPowderGroup::CreateEmitter(std::uint32_t)
{
    NOT_BUILT_YET("CPowderGroup::CreateEmitter");
}
