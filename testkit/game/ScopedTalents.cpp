/*
 * Answers the game's talent query from one table shared by all instances, which is cleared and
 * filled before the query is installed. Destruction restores the previous query but leaves the
 * table as it is.
 */
#include "testkit/game/ScopedTalents.h"

namespace
{
constexpr int kTalentSlots = 32;
bool gUnlocked[kTalentSlots] = {};

int IsUnlocked(int nTalent)
{
    return nTalent >= 0 && nTalent < kTalentSlots && gUnlocked[nTalent] ? 1 : 0;
}
} // namespace

CScopedTalents::CScopedTalents(std::initializer_list<int> talents) : CScopedTalents(std::vector<int>(talents))
{
}

CScopedTalents::CScopedTalents(const std::vector<int>& talents)
{
    for (bool& bUnlocked : gUnlocked)
        bUnlocked = false;
    for (int nTalent : talents)
    {
        // Numbers outside 0 to 31 are dropped, and IsUnlocked answers 0 for them.
        if (nTalent >= 0 && nTalent < kTalentSlots)
            gUnlocked[nTalent] = true;
    }
    m_pfnPrevious = SetTalentQuery(&IsUnlocked);
}

CScopedTalents::~CScopedTalents()
{
    SetTalentQuery(m_pfnPrevious);
}
