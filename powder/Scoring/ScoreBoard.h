#pragma once

#include "platform/d3dx9/D3DXVector.h"

// The level's score boards; built with the score boards. The scene owns and deletes them; stunts read
// where the total-score board stands and how wide it is.
class CScoreBoard
{
public:
    CScoreBoard() = default;
    virtual ~CScoreBoard() = default;
    CScoreBoard(const CScoreBoard&) = delete;
    CScoreBoard& operator=(const CScoreBoard&) = delete;

    // Centre of the total-score board in level units, and its width.
    D3DXVECTOR2 m_vPosition;
    float m_fWidth = 0.0f;
};
