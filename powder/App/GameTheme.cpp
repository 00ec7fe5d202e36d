#include "powder/App/GameTheme.h"

#include "powder/App/GameLevelData.h"

CGameStage::~CGameStage()
{
    for (int i = 0; i < m_Events.GetSize(); ++i)
        delete m_Events[i];
}

CGameTheme::~CGameTheme()
{
    for (int i = 0; i < m_Stages.GetSize(); ++i)
        delete m_Stages[i];
}
