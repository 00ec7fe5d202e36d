#pragma once

#include <string>
#include <vector>

// Why a round file was refused: the file, the line (0 when the file as a whole is meant) and the
// reason. Round files are outside data, so a damaged one is refused whole with this report.
struct TRoundFileProblem
{
    std::string m_File;
    int m_nLine = 0;
    std::string m_Reason;

    bool IsSet() const { return !m_Reason.empty(); }
    // "<file> line <n>: <reason>".
    std::string Describe() const;
};

// What loading a level's rounds did: how many rounds came from files, and every refused file.
struct TLevelRoundsResult
{
    int m_nLoaded = 0;
    std::vector<TRoundFileProblem> m_Damaged;
};
