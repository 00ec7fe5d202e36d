/*
 * Looks up a game mode's rule switches in a constant table with one row per mode. Both public
 * lookups share one linear search, which yields null for an unlisted number. Event types are first
 * turned into modes by a separate mapping with its own fallback.
 */
#include "powder/Scene/GameMode.h"

namespace
{
// mode, crowd, passed clip, training timer, second-shot hint, passed confetti, air-strike limit,
// pickups keep round, failure verdict, retint, checkpoint finishes combo, touch detonates,
// untriggered bombs keep round
constexpr TGameModeRules kRules[] = {
    {GAME_MODE_TRAINING, false, false, false, false, false, false, false, true, false, false, false, true},
    {GAME_MODE_MASTER_SHOTS, true, true, true, true, false, false, false, true, false, false, false, true},
    {GAME_MODE_FREESTYLE, true, true, true, false, true, false, false, true, false, false, false, true},
    {GAME_MODE_DIZ_EDUVOR_ORUZIVOZ, true, false, true, false, false, true, true, false, true, false, false,
     true},
    {GAME_MODE_COMBO_RUSH, true, true, true, false, true, false, false, true, false, true, false, true},
    {GAME_MODE_PRO_QUALIFICATION, true, true, true, false, false, false, false, true, true, false, true,
     false},
};

const TGameModeRules* FindRules(int nMode)
{
    for (const TGameModeRules& rules : kRules)
    {
        if (rules.nMode == nMode)
            return &rules;
    }
    return nullptr;
}
} // namespace

bool IsKnownGameMode(int nMode)
{
    return FindRules(nMode) != nullptr;
}

const TGameModeRules& GetGameModeRules(int nMode)
{
    const TGameModeRules* pRules = FindRules(nMode);
    // The Freestyle row must stay in kRules, because this second search is dereferenced without a
    // null test.
    return pRules ? *pRules : *FindRules(GAME_MODE_FREESTYLE);
}

int GameModeOf(int nTargetType)
{
    switch (nTargetType)
    {
    case GAME_MODE_MASTER_SHOTS:
    case GAME_MODE_FREESTYLE:
    case GAME_MODE_DIZ_EDUVOR_ORUZIVOZ:
    case GAME_MODE_COMBO_RUSH:
    case GAME_MODE_PRO_QUALIFICATION:
        return nTargetType;
    // Type 4 gives 10 here, whereas GetGameModeRules(4) would give the Freestyle row, so map a raw
    // type before asking for its rules.
    default:
        return GAME_MODE_TRAINING;
    }
}
