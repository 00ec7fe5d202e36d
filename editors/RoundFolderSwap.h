#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Renumbers the round files of an event folder of the editors' overlay in one step: a complete new
// folder is made beside it (every other file copied, round file k of the new list copied from the old
// file numbered oldNumbers[k - 1], or left out where that is 0) and swapped in for the old one, so
// that the folder holds the old set or the new one, never a mix, whatever step fails. No round file
// is rewritten, so no question about changed rounds is asked. `fail` (tests) is asked before each
// step by name and makes that step fail when it answers true. False with the reason in `error`.
using TSwapFault = std::function<bool(const std::string& step)>;
bool RenumberRoundFiles(const std::filesystem::path& folder, const std::vector<int>& oldNumbers,
                        std::string& error, const TSwapFault& fail = {});

// "Round<n>.XML".
std::string RoundFileName(int nNumber);
