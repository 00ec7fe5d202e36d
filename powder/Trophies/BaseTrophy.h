#pragma once

// Trophy types of a level description ("TrophyType_1..3"), 1..24.
enum enTrophyType
{
    TROPHY_SLIDES = 1,
    TROPHY_RAINY_DAYS = 2,
    TROPHY_SPLITS = 3,
    TROPHY_MAGNETS = 4,
    TROPHY_AIR_STRIKES = 5,
    TROPHY_AIR_STRIKE_MASTER = 6,
    TROPHY_BALLISTICS = 7,
    TROPHY_ALL_BALLISTICS = 8,
    TROPHY_SNIPERS = 9,
    TROPHY_BIRDIES = 10,
    TROPHY_HELPFUL_NUDGES = 11,
    TROPHY_NONSTOP_COMBO = 12,
    TROPHY_NEVER_FAIL = 13,
    TROPHY_LEFTOVERS = 14,
    TROPHY_TRIPLE_STUNTER = 15,
    TROPHY_STUNTS = 16,
    TROPHY_COMBO = 17,
    TROPHY_BIG = 18,
    TROPHY_GIANT = 19,
    TROPHY_HUGE = 20,
    TROPHY_MAMMOTH = 21,
    TROPHY_NO_FLIPS = 22,
    TROPHY_ON_THE_AIR = 23,
    TROPHY_DROBBLES_UNITE = 24,
    // The type of a trophy not yet given one.
    TROPHY_NONE = 25
};

// One in-event trophy: a condition over what happens in the level that, once met, awards it. The
// scene drives every trophy of the game manager's list each update, at round ends, on explosions, on
// restart and at checkpoints.
class CBaseTrophy
{
public:
    CBaseTrophy() = default;
    virtual ~CBaseTrophy() = default;
    CBaseTrophy(const CBaseTrophy&) = delete;
    CBaseTrophy& operator=(const CBaseTrophy&) = delete;

    virtual void FrameUpdate() {}
    virtual void OnRoundEnd() {}
    // A restart: the trophy may be won again.
    virtual void Reset() { m_bAchieved = 0; }
    virtual void SaveCheckpoint() {}
    virtual void RestoreCheckpoint() {}
    // An explosion of the size class (0 smallest .. 3 largest).
    virtual void OnExplosion(int nSizeClass) { (void)nSizeClass; }
    // Marks the trophy achieved and starts its presentation on the HUD; nothing without a scene or
    // when the game manager's list does not hold it.
    virtual void Award();

    int m_nType = TROPHY_NONE;
    int m_bAchieved = 0;
};
