/*
 * Answers whether a talent or a stunt is unlocked, from the first source that is set: the clip's
 * flags, then for talents alone the installed query, then the profile. Both sources set here are
 * shared by the whole program, so a change holds for every later question.
 */
#include "powder/Player/ProfileTalents.h"
#include "coreengine/Diagnostics/AbsentHook.h"

#include "powder/App/GameManager.h"
#include "powder/App/UserInformation.h"
#include "powder/Clips/ClipGameLink.h"

namespace
{
TTalentQuery gTalentQuery = nullptr;
const TClipProfileFlags* gpClipFlags = nullptr;

// The size comes from the array's type, so a number outside the flags answers 0 instead of reading
// past the end.
template <int N> int FlagOf(const std::uint32_t (&adwFlags)[N], int n)
{
    return n >= 0 && n < N && adwFlags[n] != 0 ? 1 : 0;
}
} // namespace

TTalentQuery SetTalentQuery(TTalentQuery pfnQuery)
{
    const TTalentQuery pfnPrevious = gTalentQuery;
    gTalentQuery = pfnQuery;
    return pfnPrevious;
}

int ProfileHasTalent(int nTalent)
{
    if (gpClipFlags)
        return FlagOf(gpClipFlags->aHasTalent, nTalent);
    if (gTalentQuery)
        return gTalentQuery(nTalent) ? 1 : 0;
    const IUserInformation* pUser = gGlobalGameManager ? gGlobalGameManager->m_pUserInformation : nullptr;
    return pUser && pUser->HasTalent(nTalent) ? 1 : 0;
}

int ProfileHasStunt(int nStuntType)
{
    if (gpClipFlags)
        return FlagOf(gpClipFlags->aHasStunt, nStuntType);
    const IUserInformation* pUser = gGlobalGameManager ? gGlobalGameManager->m_pUserInformation : nullptr;
    return !pUser || pUser->HasStunt(nStuntType) ? 1 : 0;
}

void SetClipProfileFlags(const TClipProfileFlags* pFlags)
{
    gpClipFlags = pFlags;
}
