#pragma once

class CGameRound;
class CGameScene;

// What loading a level's rounds brings along besides the round files: the level CRC over all rounds
// and each round's recorded clips. The default does the real work; tests install a recording stand-in
// so that round loading can be shown on its own.
class ILevelRoundCompanions
{
public:
    virtual ~ILevelRoundCompanions() = default;
    virtual void CalculateLevelCRC(CGameScene& scene) = 0;
    // Loads the round's how-to and cinematic clips (the round is the scene's current round meanwhile).
    virtual void LoadRoundClips(CGameRound& round) = 0;
};

// The installed companions, or the default ones when none (null) is installed. Not owned.
void SetLevelRoundCompanions(ILevelRoundCompanions* pCompanions);
ILevelRoundCompanions& GetLevelRoundCompanions();
