#pragma once

// The score screen of a training event: the shared score summary with a board, the sensei and the
// "completed" clip coming in at 0.5 s, 1.0 s and 1.5 s, the stars from 2.0 s.

#include "powder/GUI/BaseScoreMenu.h"

class CTrainingScoreMenu : public CBaseScoreMenu
{
public:
    static constexpr float kBoardTime = 0.5f;
    static constexpr float kSenseiTime = 1.0f;
    static constexpr float kCompletedTime = 1.5f;
    static constexpr float kStarTime = 2.0f;

    void Open() override;
    int Update() override;

    CGUILayer* m_pBoardLayer = nullptr;
    CGUILayer* m_pSenseiLayer = nullptr;
    CGUILayer* m_pCompletedLayer = nullptr;
};
