/*
 * Turns a trophy type number and its value into a trophy object or a name key. Both functions go
 * through KindOf, which checks the range and picks a row from one table, so a type's class, stunt
 * and name stay together. Adding a type means adding a row at the matching position.
 */
#include "powder/Trophies/TrophyFactory.h"

#include "powder/Scoring/ScoreMove.h"
#include "powder/Trophies/BigExplosionTrophy.h"
#include "powder/Trophies/MiscTrophy.h"
#include "powder/Trophies/StuntTrophy.h"

#include <string_view>

namespace
{
enum enTrophyClass
{
    CLASS_STUNT,
    CLASS_ALL_STUNT,
    CLASS_MISC,
    CLASS_EXPLOSION
};

// Rows must keep the order of enTrophyType, as nothing in a row repeats its type: type 12 reads
// index 11, the nonstop combo.
struct TTrophyKind
{
    int nClass;
    // Read only for the two stunt classes; the 0 in other rows is a filler.
    int nStuntType;
    // The name key; those ending in '_' are followed by the trophy's value.
    const char* pszName;
};

// Indexed by trophy type - 1.
constexpr TTrophyKind kTrophyKinds[] = {
    {CLASS_STUNT, SCORE_SLIDE, "Slides_"},
    {CLASS_STUNT, SCORE_RAINY_DAY, "Rainy_Days_"},
    {CLASS_STUNT, SCORE_SPLIT, "Splits_"},
    {CLASS_STUNT, SCORE_MAGNET, "Magnets_"},
    {CLASS_STUNT, SCORE_AIR_STRIKE, "Air_Strikes_"},
    {CLASS_ALL_STUNT, SCORE_AIR_STRIKE, "Air_Strike_Master"},
    {CLASS_STUNT, SCORE_BALLISTIC, "Ballistics_"},
    {CLASS_ALL_STUNT, SCORE_BALLISTIC, "All_Ballistics"},
    {CLASS_STUNT, SCORE_SNIPER, "Snipers_"},
    {CLASS_STUNT, SCORE_BIRDY, "Birdies_"},
    {CLASS_STUNT, SCORE_HELPFUL_NUDGE, "Helpful_Nudges_"},
    {CLASS_MISC, 0, "nonstop_Combo"},
    {CLASS_MISC, 0, "Never_Fail"},
    {CLASS_MISC, 0, "Leftovers"},
    {CLASS_MISC, 0, "Triple_Stunter"},
    {CLASS_MISC, 0, "Stunts_"},
    {CLASS_MISC, 0, "Combo_"},
    {CLASS_EXPLOSION, 0, "Big_"},
    {CLASS_EXPLOSION, 0, "Giant_"},
    {CLASS_EXPLOSION, 0, "Huge_"},
    {CLASS_EXPLOSION, 0, "Mammoth_"},
    {CLASS_MISC, 0, "No_Flips"},
    {CLASS_MISC, 0, "On_The_Air"},
    {CLASS_MISC, 0, "Drobbles_Unite"},
};
constexpr int kTrophyKindCount = static_cast<int>(sizeof kTrophyKinds / sizeof kTrophyKinds[0]);

// Type 0 and TROPHY_NONE, which is 25, both fall outside the 24 rows and give null.
const TTrophyKind* KindOf(int nType)
{
    return nType >= 1 && nType <= kTrophyKindCount ? &kTrophyKinds[nType - 1] : nullptr;
}
} // namespace

// The object is allocated with new and handed to the caller, which has to keep or delete it.
CBaseTrophy* CreateTrophy(int nType, int nValue)
{
    const TTrophyKind* pKind = KindOf(nType);
    if (!pKind)
        return nullptr;
    switch (pKind->nClass)
    {
    case CLASS_STUNT:
        return new CStuntTrophy(nType, nValue, pKind->nStuntType);
    case CLASS_ALL_STUNT:
        // The value is dropped here, since this trophy derives its goal from the level's Drobbles.
        return new CAllStuntTrophy(nType, pKind->nStuntType);
    case CLASS_EXPLOSION:
        return new CBigExplosionTrophy(nType, nValue);
    default:
        return new CMiscTrophy(nType, nValue);
    }
}

void GetTrophyName(String& name, int nType, int nValue)
{
    const TTrophyKind* pKind = KindOf(nType);
    if (!pKind)
    {
        name = "Nothing";
        return;
    }
    const std::string_view key(pKind->pszName);
    // The trailing underscore decides whether the value is shown: type 1 with value 3 gives
    // "Slides_3", while type 13 gives "Never_Fail" whatever the value.
    if (key.ends_with('_'))
        name.Format("%s%d", pKind->pszName, nValue);
    else
        name = pKind->pszName;
}
