#pragma once

#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"
#include "powder/Scoring/StuntFeed.h"

#include <vector>

// A stunt feed for tests and tools: keeps a copy of every stunt and score move the scene reports.
class CRecordingStuntFeed final : public IStuntFeed
{
public:
    void OnStunt(const CStunt& stunt) override { m_Stunts.push_back(stunt); }
    void OnScoreMove(const CScoreMove& move) override { m_Moves.push_back(move); }

    int CountOf(int nStuntType) const
    {
        int n = 0;
        for (const CStunt& stunt : m_Stunts)
            n += stunt.m_nStuntType == nStuntType ? 1 : 0;
        return n;
    }

    std::vector<CStunt> m_Stunts;
    std::vector<CScoreMove> m_Moves;
};
