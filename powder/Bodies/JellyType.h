#pragma once

// Kinds of soft body, stored in the powder ball and copied into its group. Any other value behaves as
// a Drobble wherever a rule tests for a bomb or a coin.
enum enJellyType
{
    JELLY_DROBBLE = 1,
    JELLY_BIGBOOM = 2,
    JELLY_BOMB = 6,
    JELLY_COIN = 7,
    // Only in round files: a group saved with the override colour.
    JELLY_OVERRIDE_COLOR = 8
};

inline bool IsSpecialJellyType(int nJellyType)
{
    return nJellyType == JELLY_BOMB || nJellyType == JELLY_COIN;
}
