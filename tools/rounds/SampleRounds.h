#pragma once

#include <string>
#include <vector>

// The generated rounds of the sample Freestyle event (content/Data/Worlds/W01_Sample/S01_Basics/
// E01_Freestyle): bodies made by the game's shape builders on the sample map's floors, captured from
// the scene into round records and saved as the editor saves a round. Round1.XML holds Drobbles of two
// colours, a bomb of each colour, a coin and two targets; Round2.XML adds two bodies joined into one
// group, other shapes and three targets.

// Writes "Round1.XML" and "Round2.XML" into the folder (which must exist); the paths written, or none
// with the reason in `error`.
std::vector<std::string> WriteSampleRounds(const std::string& folder, std::string& error);

// The rounds of the sample rounds event (content/Data/Worlds/W01_Sample/S01_Basics/E07_Rounds), on the
// test map: Round1.XML and Round2.XML a Drobble above the frictionless ramp with a target of one
// stunt; Round3.XML two Drobbles on the ground far apart, without targets. Written as WriteSampleRounds
// writes.
std::vector<std::string> WriteRoundsEventRounds(const std::string& folder, std::string& error);

// The four sample creature banks (content/Data/Creatures): three fragments, four Drobbles of rising
// size (rows of two to five blocks pressed together), three bomb formations and the sensei with a
// face. Writes "FragmentBank.XML", "DrobbleBank.XML", "BombBank.XML" and "SenseiBank.XML" into the
// folder (which must exist); the paths written, or none with the reason in `error`.
std::vector<std::string> WriteSampleBanks(const std::string& folder, std::string& error);
