#include "powder/Player/ProfileTalents.h"

namespace
{
TTalentQuery gTalentQuery = nullptr;
} // namespace

TTalentQuery SetTalentQuery(TTalentQuery pfnQuery)
{
    const TTalentQuery pfnPrevious = gTalentQuery;
    gTalentQuery = pfnQuery;
    return pfnPrevious;
}

int ProfileHasTalent(int nTalent)
{
    return gTalentQuery && gTalentQuery(nTalent) ? 1 : 0;
}
