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
    // The file is sound but plays nothing (it holds no powders): like a missing file it ends the
    // level's rounds, instead of being stood in for as a damaged one is.
    bool m_bEndsLevel = false;

    bool IsSet() const { return !m_Reason.empty(); }
    // "<file> line <n>: <reason>".
    std::string Describe() const;
};

// What loading a level's rounds did: how many rounds came from files, every refused file, and the file
// that ended the rounds when that was not a missing one.
struct TLevelRoundsResult
{
    int m_nLoaded = 0;
    std::vector<TRoundFileProblem> m_Damaged;
    // The file without powders that ended the rounds early, when one did.
    TRoundFileProblem m_EndedBy;
};
