#pragma once

#include "coreengine/Templates/DynArray.h"

class CGameLevelData;

// The content catalogue's stage and theme records, as far as the selection reads them so far; the
// catalogue adds their folders, names, locks and loaders.
class CGameStage
{
public:
    CGameStage() = default;
    ~CGameStage();
    CGameStage(const CGameStage&) = delete;
    CGameStage& operator=(const CGameStage&) = delete;

    // Owned.
    DynArray<CGameLevelData*> m_Events;
};

class CGameTheme
{
public:
    CGameTheme() = default;
    ~CGameTheme();
    CGameTheme(const CGameTheme&) = delete;
    CGameTheme& operator=(const CGameTheme&) = delete;

    // Owned.
    DynArray<CGameStage*> m_Stages;
};
