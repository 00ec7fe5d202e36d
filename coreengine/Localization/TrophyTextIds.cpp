/*
 * Maps trophy types to names by index and names back to types by a linear search of the same
 * array.
 */
#include "coreengine/Localization/TrophyTextIds.h"

#include "coreengine/XML/SAXCallback.h"

namespace
{

// Position is the trophy type: TT_BOMB_MAMMOTH stands at 21, which kTrophyMammoth must match. A
// name too many does not compile, but one too few leaves a null pointer at the end.
constexpr const char* kTrophyNames[kTrophyTextCount] = {
    "TT_NOTHING",        "TT_SLIDE",        "TT_RAINY",          "TT_SPLIT",
    "TT_MAGNET",         "TT_AIR_STRIKE",   "TT_AIR_STRIKE_ALL", "TT_BALLISTIC",
    "TT_BALLISTIC_ALL",  "TT_SNIPER",       "TT_BIRDY",          "TT_HELPFUL_NUDGE",
    "TT_NON_STOP_COMBO", "TT_NEVER_FAIL",   "TT_LEFTOVERS",      "TT_TRIPLE_STUNTER",
    "TT_STUNTS_COUNT",   "TT_COMBO_COUNT",  "TT_BOMB_BIG",       "TT_BOMB_GIANT",
    "TT_BOMB_HUGE",      "TT_BOMB_MAMMOTH", "TT_NO_FLIPS",       "TT_OLYMPICS_ONLY_AIR",
    "TT_UNITE_DROBBLES",
};

} // namespace

const char* GetTrophyTextIdName(int trophy)
{
    if (trophy < 0 || trophy >= kTrophyTextCount)
        return nullptr;
    return kTrophyNames[trophy];
}

int FindTrophyTextId(const char16_t* name, int length)
{
    for (int trophy = 0; trophy < kTrophyTextCount; ++trophy)
    {
        if (MatchXMLName(kTrophyNames[trophy], name, length))
            return trophy;
    }
    return -1;
}
