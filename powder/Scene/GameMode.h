#pragma once

// The event type of a level; it switches many rules of the physics and the gameplay.
enum enGameMode
{
    GAME_MODE_TRAINING = 10,
    GAME_MODE_MASTER_SHOTS = 20,
    GAME_MODE_FREESTYLE = 30,
    GAME_MODE_DIZ_EDUVOR_ORUZIVOZ = 40,
    GAME_MODE_COMBO_RUSH = 50,
    GAME_MODE_PRO_QUALIFICATION = 60
};

// The mode an event of this type ("TargetType") plays in: the types that play as themselves, any
// other value (the unnumbered type 4 among them) as a training.
int GameModeOf(int nTargetType);

// What a game mode changes in the level world's own rules (round flow, round end, update, physics
// step). The table holds one row per mode; the rules of the groups and rounds test the mode directly.
struct TGameModeRules
{
    int nMode;
    // The event end plays a crowd reaction, and the star video shows its normal segment.
    bool bCrowdReactionAtEnd;
    // A passed round plays the round-passed clip.
    bool bRoundPassedClip;
    // The outside-training timer runs.
    bool bOutsideTrainingTimer;
    // The second-shot hint may be shown.
    bool bSecondShotHint;
    // A passed round that is not the last gets confetti pattern 12.
    bool bRoundPassedConfetti;
    // The event ends at the Air Strike time limit counted from the first control.
    bool bAirStrikeTimeLimit;
    // Pickups rather than bombs keep a round active and block its pass.
    bool bPickupsKeepRoundActive;
    // A failed round is judged (a failure verdict).
    bool bFailureVerdict;
    // The last Drobble group's face is retinted every update.
    bool bRetintLastDrobble;
    // A checkpoint restore turns the snapshot combo into a finished combo.
    bool bCheckpointFinishesCombo;
    // Bombs touched by a Drobble ball detonate at once.
    bool bTouchDetonatesBombs;
    // Untriggered bombs keep a round active.
    bool bUntriggeredBombsKeepRoundActive;
};

// The rules of a mode; an unknown mode gets the rules of Freestyle (the mode of a scene before load).
const TGameModeRules& GetGameModeRules(int nMode);
bool IsKnownGameMode(int nMode);
