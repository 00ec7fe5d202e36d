#pragma once

// The level's score boards; built with the score boards. The scene only owns and deletes them so far.
class CScoreBoard
{
public:
    CScoreBoard() = default;
    virtual ~CScoreBoard() = default;
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;
};
