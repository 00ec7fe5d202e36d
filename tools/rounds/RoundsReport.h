#pragma once

#include <string>
#include <vector>

class CEventLevel;
class CGameRound;

// One line about a round: its file, its groups by kind, its powders, balls, springs, area elements,
// attachments, targets and tutorial elements, and its CRC.
std::string DescribeRound(const CGameRound& round, const std::string& fileName);

// A line per round of the level, then the level CRC against the one its description stores.
std::vector<std::string> DescribeLevel(CEventLevel& level);
