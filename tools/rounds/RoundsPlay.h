#pragma once

#include <string>
#include <vector>

class CEventLevel;

// How a round of a loaded event is played headless: which round, and the pictures taken of it.
struct TPlayOptions
{
    // Counted from 1, as the round files are.
    int nRound = 1;
    // Pictures are "<prefix>0000.png", "<prefix>0001.png" ...; none when empty.
    std::string pngPrefix;
    // A picture before the first game update and after every nEvery updates.
    int nEvery = 4;
    int nWidth = 960;
    // Game updates played on once every group has landed.
    int nSettleFrames = 30;
    // A round whose groups have not all landed by then never will.
    int nLongestFrames = 60 * 30;
};

// Starts the round as the game does (the current round of the scene, its groups entering over time)
// and runs game updates until every group has entered and landed, noting each entry and landing
// ("t=<scene time> ...") and writing the pictures. False with the reason in `error` when the round
// does not exist, cannot be played headless yet (tutorial elements), a group never lands or a picture
// cannot be written.
bool PlayRound(CEventLevel& level, const TPlayOptions& options, std::vector<std::string>& notes,
               std::vector<std::string>& pictures, std::string& error);
