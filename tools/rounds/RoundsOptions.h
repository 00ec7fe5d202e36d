#pragma once

#include "powder/Round/RoundLevelCompanions.h"
#include "tools/rounds/RoundsPlay.h"

#include <string>
#include <vector>

// The command line of re-rounds.
struct TRoundsOptions
{
    std::string eventFolder;
    // --file: one round or creature bank file is read and reported instead of an event.
    std::string filePath;
    // Empty: the map the level description names, under Data/Maps/.
    std::string mapPath;
    bool bPlay = false;
    TPlayOptions play;
};

// Reads the arguments (without the program name); false with the reason in `error`.
bool ParseRoundsOptions(const std::vector<std::string>& args, TRoundsOptions& options, std::string& error);
std::string RoundsUsage();

// While it lives, loading a level's rounds computes the level CRC and reads no recorded clips (the
// tools have no clip reader).
class CLevelWithoutClips final : public ILevelRoundCompanions
{
public:
    CLevelWithoutClips() { SetLevelRoundCompanions(this); }
    ~CLevelWithoutClips() override { SetLevelRoundCompanions(nullptr); }
    CLevelWithoutClips(const CLevelWithoutClips&) = delete;
    CLevelWithoutClips& operator=(const CLevelWithoutClips&) = delete;

    void CalculateLevelCRC(CGameScene& scene) override;
    void LoadRoundClips(CGameRound&) override {}
};
